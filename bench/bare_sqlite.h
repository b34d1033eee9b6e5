#pragma once

// The bare SQLite C API side of the benchmarks: the same work as the store, written by hand.
// A failed step throws; the benchmarks stop on it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tallyrook::bench {

// Opens the file as the store does: extended result codes, a busy timeout, foreign keys on.
inline sqlite3* bare_open(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return db;
}

inline void bare_exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

inline sqlite3_stmt* bare_prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return st;
}

inline void bind_text(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Steps a statement that answers no rows to its end and resets it.
inline void bare_run(sqlite3* db, sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

inline std::string column_text(sqlite3_stmt* st, int c) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
}

inline std::optional<std::string> column_optional(sqlite3_stmt* st, int c) {
    if (sqlite3_column_type(st, c) == SQLITE_NULL) return std::nullopt;
    return column_text(st, c);
}

// A read of the bare side as a benchmark: `write(st)` steps the prepared statement and answers the
// reply text, which must be the text the command answered (`expected`) for the figures to count.
template <class Write>
void bare_read_benchmark(benchmark::State& state, const std::filesystem::path& file, const char* sql,
                         const std::string& expected, Write&& write) {
    sqlite3* db = bare_open(file);
    sqlite3_stmt* st = bare_prepare(db, sql);
    if (write(st) != expected) state.SkipWithError("the replies differ");
    for (auto _ : state) {
        std::string text = write(st);
        benchmark::DoNotOptimize(text);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

}  // namespace tallyrook::bench
