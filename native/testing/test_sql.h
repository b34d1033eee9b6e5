#pragma once

// Raw SQLite helpers for tests: build fixtures and look into files without
// going through the code under test.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace tallyrook::testing {

class RawDb {
  public:
    explicit RawDb(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text + " in: " + sql);
        }
    }

    // Every row, its columns joined by "|" (NULL written as "NULL").
    std::vector<std::string> rows(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        std::vector<std::string> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c) row += "|";
                auto* text = sqlite3_column_text(st, c);
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }

    std::string one(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() ? "<none>" : r.front();
    }

    std::vector<std::string> columns(const std::string& table) {
        return rows("SELECT name FROM pragma_table_info('" + table + "')");
    }

  private:
    sqlite3* db_ = nullptr;
};

// Leaves the file as a crash in the middle of a write leaves it: a child process runs `sql` in an
// open transaction with a one-page cache, so uncommitted pages reach the file and the hot
// journal that undoes them stays beside it, and dies without committing.
inline void leave_hot_journal(const std::filesystem::path& path, const std::string& sql) {
    pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(1);
        std::string batch = "PRAGMA cache_size = 1; BEGIN; " + sql;
        _exit(sqlite3_exec(db, batch.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
    }
    if (exit_code_of_child(child, "the crashed write") != 0) throw std::runtime_error("the crashed write did not run");
    std::filesystem::path journal = path;
    journal += "-journal";
    if (!std::filesystem::exists(journal)) throw std::runtime_error("no hot journal was left");
}

// The rows of every table a test looks at, for comparing two files by content.
inline std::vector<std::string> tournament_content(const std::filesystem::path& path) {
    RawDb db(path);
    std::vector<std::string> out;
    for (const char* sql : {"SELECT id, name, start_course_male FROM tournaments ORDER BY id",
                            "SELECT id, name, sex FROM athletes ORDER BY id"})
        for (auto& row : db.rows(sql)) out.push_back(std::move(row));
    return out;
}

inline void write_sql_file(const std::filesystem::path& path, const std::string& sql) { RawDb(path).exec(sql); }

// The tables of a tournament file of a version before 0.6.0: no `event` on score cards (9
// columns), no venue or format, play groups without start courses, the obsolete group_members
// table. Its first open takes the copy of the file before it migrates it.
inline constexpr const char* kOldVersionTables = R"sql(
CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE athletes (id TEXT PRIMARY KEY, name TEXT NOT NULL, gender TEXT NOT NULL, team TEXT NOT NULL, pair TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP, tournament_id TEXT);
CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL REFERENCES athletes(id) ON DELETE CASCADE,
    match_date TEXT NOT NULL, course_a_total INTEGER, course_b_total INTEGER, total INTEGER, net_score INTEGER,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP, tournament_id TEXT);
CREATE TABLE gate_scores (id TEXT PRIMARY KEY, match_result_id TEXT NOT NULL REFERENCES match_results(id)
    ON DELETE CASCADE, gate_number INTEGER NOT NULL, course TEXT NOT NULL, strokes INTEGER NOT NULL,
    gate_in_one BOOLEAN DEFAULT 0);
CREATE TABLE prize_config (id TEXT PRIMARY KEY, category TEXT NOT NULL, sponsor_amount INTEGER NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE prize_buckets (id TEXT PRIMARY KEY, config_id TEXT NOT NULL REFERENCES prize_config(id)
    ON DELETE CASCADE, label TEXT NOT NULL, percentage REAL NOT NULL, editable BOOLEAN DEFAULT 1,
    removable BOOLEAN DEFAULT 1);
CREATE TABLE play_groups (id TEXT PRIMARY KEY, tournament_id TEXT NOT NULL, match_type TEXT NOT NULL,
    group_number INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE group_members (id TEXT PRIMARY KEY);
)sql";

inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tallyrook::testing
