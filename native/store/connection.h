#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json_writer.h"
#include "core/outcome.h"
#include "store/texts.h"

namespace tallyrook {

// The one place where a SQLite failure becomes text: SQLite's message for the connection
// at that moment, unchanged; "Error code <extended code>: <description>" when there is no
// connection to ask.
std::string sql_error_text(sqlite3* db, int code);
// A file SQLite could not open: its message followed by ": " and the path.
std::string sql_open_error_text(sqlite3* db, int code, const std::filesystem::path& path);
// A stored value of another type than the reader expects: "Invalid column type Null at
// index: 0, name: id".
std::string invalid_column_type_text(sqlite3_stmt* stmt, int column);

// The operations on a prepared statement, shared by owned and cached statements. Values are
// bound to ?1, ?2, ... in order; rows are read with strict column readers that refuse a
// stored value of another type.
class StatementRef {
  public:
    sqlite3_stmt* get() const { return stmt_; }

    template <class... V>
    Outcome<void> bind(const V&... values) {
        int index = 0;
        Outcome<void> result;
        ((result.ok() ? (void)(result = bind_at(++index, values)) : (void)0), ...);
        return result;
    }
    Outcome<void> bind_at(int index, std::string_view value);
    Outcome<void> bind_at(int index, const std::string& value) { return bind_at(index, std::string_view(value)); }
    Outcome<void> bind_at(int index, const char* value) { return bind_at(index, std::string_view(value)); }
    Outcome<void> bind_at(int index, std::int64_t value);
    Outcome<void> bind_at(int index, int value) { return bind_at(index, static_cast<std::int64_t>(value)); }
    Outcome<void> bind_at(int index, double value);
    Outcome<void> bind_at(int index, bool value) { return bind_at(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Outcome<void> bind_at(int index, std::nullptr_t);
    template <class T>
    Outcome<void> bind_at(int index, const std::optional<T>& value) {
        if (!value) return bind_at(index, nullptr);
        return bind_at(index, *value);
    }

    // One step: true when a row is ready, false when the statement has finished.
    Outcome<bool> step();
    // Runs a statement for its effect; a statement that yields a row fails.
    Outcome<void> run();
    // Steps to the first row; none fails with kNoRowsText.
    Outcome<void> first_row();
    // Calls `f()` (answering Outcome<void>) for every row; stops at the first failure.
    template <class F>
    Outcome<void> each_row(F&& f) {
        for (;;) {
            auto row = step();
            if (!row) return row.failure();
            if (!*row) return {};
            if (auto r = f(); !r) return r;
        }
    }

    // Readers of the current row.
    Outcome<std::string> text(int column) const;
    Outcome<std::optional<std::string>> optional_text(int column) const;
    // The same, into a field that keeps its memory from an earlier row.
    Outcome<void> text(int column, std::string& out) const;
    Outcome<void> optional_text(int column, std::optional<std::string>& out) const;
    Outcome<std::int64_t> integer(int column) const;
    Outcome<std::optional<std::int64_t>> optional_integer(int column) const;
    Outcome<double> real(int column) const;
    Outcome<bool> boolean(int column) const;

    // Back to the start with every binding cleared.
    void reset();

  protected:
    StatementRef() = default;
    StatementRef(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Reads the current row's columns in order into a record's fields (column 0 first), with the
// strict readers above; the first column that does not read stops the reading, and its failure
// is the result. One reader per record keeps its column order in one place:
//
//   Athlete a;
//   RowReader(row) >> a.id >> a.tournament_id >> ... >> a.medical_condition;
//
// A row that joins several records is read from each record's first column on.
class RowReader {
  public:
    explicit RowReader(const StatementRef& row, int first_column = 0) : row_(row), column_(first_column) {}
    RowReader& operator>>(std::string& out) {
        return into([&] { return row_.text(column_, out); });
    }
    RowReader& operator>>(std::optional<std::string>& out) {
        return into([&] { return row_.optional_text(column_, out); });
    }
    RowReader& operator>>(std::int64_t& out) { return take(row_.integer(column_), out); }
    RowReader& operator>>(std::optional<std::int64_t>& out) { return take(row_.optional_integer(column_), out); }
    RowReader& operator>>(double& out) { return take(row_.real(column_), out); }
    RowReader& operator>>(bool& out) { return take(row_.boolean(column_), out); }
    // Whether every column read, or the first failure.
    Outcome<void> result() const {
        if (failure_) return *failure_;
        return {};
    }

  private:
    template <class T>
    RowReader& take(Outcome<T>&& value, T& out) {
        if (failure_) return *this;
        if (!value)
            failure_ = value.failure();
        else
            out = std::move(value).value();
        ++column_;
        return *this;
    }
    // Texts are read into the field itself, which keeps its memory when it is read again.
    template <class Read>
    RowReader& into(Read&& read) {
        if (!failure_) {
            if (auto r = read(); !r) failure_ = r.failure();
        }
        ++column_;
        return *this;
    }
    const StatementRef& row_;
    int column_;
    std::optional<Failure> failure_;
};

// A statement owned alone; finalized when dropped. Move-only.
class Statement : public StatementRef {
  public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : StatementRef(db, stmt) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();
    // Gives up ownership without finalizing.
    sqlite3_stmt* release() {
        db_ = nullptr;
        return std::exchange(stmt_, nullptr);
    }
};

// A statement borrowed from its connection's cache for one use: prepared once per
// connection, reset and cleared when the borrow ends, so no statement is left stepping
// (which would keep a read transaction open and block COMMIT). Move-only.
class CachedStatement : public StatementRef {
  public:
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement& operator=(CachedStatement&&) = delete;
    CachedStatement(const CachedStatement&) = delete;
    ~CachedStatement();

  private:
    friend class Connection;
    // Borrows a cached statement; `busy` is its in-use mark, `written` the length of the JSON
    // text its rows made last (Connection::write_all).
    CachedStatement(sqlite3* db, sqlite3_stmt* stmt, bool* busy, std::size_t* written)
        : StatementRef(db, stmt), busy_(busy), written_(written) {}
    // The same text is already borrowed (nested use): an owned statement serves this borrow.
    explicit CachedStatement(Statement owned);
    bool* busy_ = nullptr;
    std::size_t* written_ = nullptr;
    Statement owned_;
};

// One open tournament database with its prepared-statement cache. The cache is dropped
// (its statements finalized) before the connection closes; a failure to close is ignored.
class Connection {
  public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file read-write (creating it for its owner alone unless `create` is false) with
    // URI names and SQLite's own mutex off, extended result codes on and a busy timeout of
    // 5,000 ms. Every file is treated as coming from outside: defensive mode on (ordinary SQL
    // cannot corrupt the file) and the schema untrusted (its triggers, views and defaults may
    // call no function that has side effects).
    static Outcome<std::unique_ptr<Connection>> open(const std::filesystem::path& path, bool create = true);

    sqlite3* get() const { return db_.get(); }

    // When the connection cache last handed this connection out: the order in which it closes
    // connections beyond its bound.
    std::uint64_t last_use() const { return last_use_; }
    void mark_used(std::uint64_t tick) { last_use_ = tick; }

    // Runs one or more statements given as text, none of them yielding rows that matter.
    Outcome<void> execute_batch(const std::string& sql);
    // A statement of its own, finalized when dropped (for statements that run once).
    Outcome<Statement> prepare(std::string_view sql);
    // The connection's statement for this text, prepared on first use.
    Outcome<CachedStatement> cached(std::string_view sql);
    // Runs a cached statement for its effect with the values bound to ?1, ?2, ...
    template <class... V>
    Outcome<void> execute(std::string_view sql, const V&... values) {
        auto st = cached(sql);
        if (!st) return st.failure();
        if (auto b = st->bind(values...); !b) return b;
        return st->run();
    }
    // Every row of the cached statement for this text with the values bound to ?1, ?2, ..., each
    // read into a T by `read(row)` (answering Outcome<T>); the first failure is the answer.
    template <class T, class Read, class... V>
    Outcome<std::vector<T>> read_all(std::string_view sql, Read&& read, const V&... values) {
        auto st = cached(sql);
        if (!st) return st.failure();
        if (auto b = st->bind(values...); !b) return b.failure();
        std::vector<T> list;
        auto walked = st->each_row([&]() -> Outcome<void> {
            auto item = read(static_cast<const StatementRef&>(*st));
            if (!item) return item.failure();
            list.push_back(std::move(item).value());
            return {};
        });
        if (!walked) return walked.failure();
        return list;
    }
    // The same rows written as a JSON array, each read into one record by `read(row, record)`
    // (answering Outcome<void>) and written by the record's writer: a long list is answered
    // without holding its records, and the record's fields keep their memory from row to row.
    template <class T, class Read, class... V>
    Outcome<JsonText> write_all(std::string_view sql, Read&& read, const V&... values) {
        T record;
        return write_rows(
            sql,
            [&](const StatementRef& row, JsonWriter& w) -> Outcome<void> {
                if (auto r = read(row, record); !r) return r;
                write_json(w, record);
                return {};
            },
            [](JsonWriter&) {}, values...);
    }
    // The rows of the cached statement for this text written as one JSON array by the caller:
    // `write(row, writer)` (answering Outcome<void>) for every row, then `finish(writer)` before
    // the closing bracket (a list whose items span several rows writes its last one there).
    template <class Write, class Finish, class... V>
    Outcome<JsonText> write_rows(std::string_view sql, Write&& write, Finish&& finish, const V&... values) {
        auto st = cached(sql);
        if (!st) return st.failure();
        if (auto b = st->bind(values...); !b) return b.failure();
        // Room for the text the statement's rows made last time, and some: the same list read
        // again (a display window's reload) is written without growing its buffer on the way.
        JsonText list;
        if (st->written_) list.text.reserve(*st->written_ + *st->written_ / 8);
        JsonWriter w(list.text);
        w.begin_array();
        auto walked = st->each_row([&]() -> Outcome<void> { return write(static_cast<const StatementRef&>(*st), w); });
        if (!walked) return walked.failure();
        finish(w);
        w.end_array();
        if (st->written_) *st->written_ = list.text.size();
        return list;
    }
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const { return sqlite3_changes64(db_.get()); }

  private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct Slot {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
        std::size_t written = 0;
    };
    std::unique_ptr<sqlite3, Closer> db_;
    std::unordered_map<std::string, Slot> statements_;
    std::uint64_t last_use_ = 0;
};

// A deferred transaction: begins ("BEGIN DEFERRED") in its constructor, commits only when
// told, and rolls back in its destructor when it was not committed.
class Transaction {
  public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether BEGIN succeeded, or its failure text.
    const Outcome<void>& begun() const { return begun_; }
    Outcome<void> commit();

  private:
    Connection& conn_;
    Outcome<void> begun_;
    bool open_ = false;
};

}  // namespace tallyrook
