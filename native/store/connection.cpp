/*
 * Wraps SQLite so that handles are released by their owners and failures come back as an Outcome
 * carrying SQLite's message. A Connection opens the database and hands out statements, either
 * owned by the caller or borrowed from a cache keyed by SQL text; both kinds bind, step and read
 * columns through StatementRef. A borrowed statement points into its connection's cache, so it
 * must be gone before the connection is. A Transaction begins when constructed and rolls back when
 * destroyed unless its commit succeeded.
 */
#include "store/connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "core/text.h"

namespace tallyrook {

namespace fs = std::filesystem;

// With a handle, the message is that of the connection's latest failed call, so it must be fetched
// before another call on the connection replaces it.
std::string sql_error_text(sqlite3* db, int code) {
    if (db == nullptr) return "Error code " + std::to_string(code) + ": " + sqlite3_errstr(code);
    return sqlite3_errmsg(db);
}

std::string sql_open_error_text(sqlite3* db, int code, const fs::path& path) {
    std::string text = sql_error_text(db, code);
    // The low byte of an extended code is its primary code: SQLITE_CANTOPEN_ISDIR is 526, or
    // 0x20E, and its low byte 0x0E is 14, SQLITE_CANTOPEN.
    if (db != nullptr && (code & 0xFF) == SQLITE_CANTOPEN) text += ": " + utf8_lossy(path.string());
    return text;
}

namespace {

const char* type_name(int type) {
    switch (type) {
        case SQLITE_NULL:
            return "Null";
        case SQLITE_INTEGER:
            return "Integer";
        case SQLITE_FLOAT:
            return "Real";
        case SQLITE_TEXT:
            return "Text";
        default:
            return "Blob";
    }
}

}  // namespace

// The type is read from the current row, so this must run before the statement is stepped or
// reset.
std::string invalid_column_type_text(sqlite3_stmt* stmt, int column) {
    const char* name = sqlite3_column_name(stmt, column);
    return std::string("Invalid column type ") + type_name(sqlite3_column_type(stmt, column)) +
           " at index: " + std::to_string(column) + ", name: " + (name ? name : "");
}

// ---- StatementRef ----

Outcome<void> StatementRef::bind_at(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so `value` need not outlive
    // it.
    int rc = sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) return fail(sql_error_text(db_, rc));
    return {};
}

Outcome<void> StatementRef::bind_at(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) return fail(sql_error_text(db_, rc));
    return {};
}

Outcome<void> StatementRef::bind_at(int index, double value) {
    int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK) return fail(sql_error_text(db_, rc));
    return {};
}

Outcome<void> StatementRef::bind_at(int index, std::nullptr_t) {
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) return fail(sql_error_text(db_, rc));
    return {};
}

Outcome<bool> StatementRef::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The text is taken before the reset, which is itself a call on the connection and could
    // change the message.
    std::string text = sql_error_text(db_, rc);
    sqlite3_reset(stmt_);
    return fail(std::move(text));
}

// For statements that yield no rows. Success leaves the statement finished but not reset, and
// SQLite refuses new bindings until reset() is called.
Outcome<void> StatementRef::run() {
    auto row = step();
    if (!row) return row.failure();
    if (*row) {
        sqlite3_reset(stmt_);
        return fail(kExecuteReturnedResultsText);
    }
    return {};
}

// Leaves the statement on its row so that the columns can be read; it stays active until it is
// reset or stepped to its end.
Outcome<void> StatementRef::first_row() {
    auto row = step();
    if (!row) return row.failure();
    if (!*row) return fail(kNoRowsText);
    return {};
}

Outcome<void> StatementRef::text(int column, std::string& out) const {
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return fail(invalid_column_type_text(stmt_, column));
    // The text is fetched before its size because fetching may convert the encoding and so change
    // the byte count.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    // Stored text is shown to the page as it is; bytes that are not UTF-8 become U+FFFD. Nearly
    // all stored text is well-formed, so it is checked first and then copied whole.
    std::string_view stored(bytes ? bytes : "", static_cast<std::size_t>(size));
    if (is_utf8(stored))
        out.assign(stored);
    else
        out = utf8_lossy(stored);
    return {};
}

Outcome<void> StatementRef::optional_text(int column, std::optional<std::string>& out) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
        out.reset();
        return {};
    }
    // A string already in `out` is written over, so a caller reading many rows into one variable
    // can reuse its storage.
    if (!out) out.emplace();
    return text(column, *out);
}

Outcome<std::string> StatementRef::text(int column) const {
    std::string value;
    if (auto r = text(column, value); !r) return r.failure();
    return value;
}

Outcome<std::optional<std::string>> StatementRef::optional_text(int column) const {
    std::optional<std::string> value;
    if (auto r = optional_text(column, value); !r) return r.failure();
    return value;
}

Outcome<std::int64_t> StatementRef::integer(int column) const {
    // SQLite would convert other types by itself, reading the text "12" as 12; checking the type
    // first turns such a value into a failure.
    if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return fail(invalid_column_type_text(stmt_, column));
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

Outcome<std::optional<std::int64_t>> StatementRef::optional_integer(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::optional<std::int64_t>{};
    auto value = integer(column);
    if (!value) return value.failure();
    return std::optional<std::int64_t>(*value);
}

Outcome<double> StatementRef::real(int column) const {
    int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_FLOAT) return sqlite3_column_double(stmt_, column);
    // A column of NUMERIC affinity stores 3.0 as the integer 3, so whole numbers have to be
    // accepted here too.
    if (type == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, column));
    return fail(invalid_column_type_text(stmt_, column));
}

Outcome<bool> StatementRef::boolean(int column) const {
    auto value = integer(column);
    if (!value) return value.failure();
    return *value != 0;
}

// sqlite3_reset keeps the bindings, so they are cleared separately; otherwise a parameter the next
// user leaves unbound would keep its old value.
void StatementRef::reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : StatementRef(std::exchange(other.db_, nullptr), std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this check, assigning a statement to itself would finalize the handle it goes on
    // holding.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

// A moved-from statement holds null, which sqlite3_finalize ignores.
Statement::~Statement() { sqlite3_finalize(stmt_); }

// ---- CachedStatement ----

CachedStatement::CachedStatement(Statement owned) : owned_(std::move(owned)) {
    // These only alias the handle; owned_ keeps it and finalizes it.
    stmt_ = owned_.get();
    db_ = sqlite3_db_handle(stmt_);
}

// Taking busy_ from `other` leaves one object to give the slot back. Otherwise the destructor of
// `other` would reset the statement while this one uses it.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : StatementRef(std::exchange(other.db_, nullptr), std::exchange(other.stmt_, nullptr)),
      busy_(std::exchange(other.busy_, nullptr)),
      written_(std::exchange(other.written_, nullptr)),
      owned_(std::move(other.owned_)) {}

CachedStatement::~CachedStatement() {
    if (busy_ == nullptr) return;  // moved from, or an owned statement (finalized by owned_)
    // The reset comes before the flag is cleared, so the next borrower finds neither a pending row
    // nor old bindings.
    reset();
    *busy_ = false;
}

// ---- Connection ----

Connection::~Connection() {
    // A destructor's body runs before the members are destroyed, so the cached statements are
    // finalized while db_ is still open.
    for (auto& [sql, slot] : statements_) sqlite3_finalize(slot.stmt);
    statements_.clear();
}

Outcome<std::unique_ptr<Connection>> Connection::open(const fs::path& path, bool create) {
    // A new file is made for its owner alone before SQLite opens it (SQLite would make it
    // readable by all); its journals take its bits. Any failure here is SQLite's to report.
    if (create) {
        // O_EXCL makes this fail on an existing file, which keeps its contents and mode; SQLite
        // then opens it as usual. An empty file counts as a new database.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX means that two threads must not use the connection at the same time.
    // Without `create`, a missing file is an error.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = sql_open_error_text(db, rc, path);
        // SQLite usually returns a handle even when opening fails; it supplies the message and
        // still has to be closed.
        sqlite3_close_v2(db);
        return fail(std::move(text));
    }
    // From here `conn` owns the handle, so the early returns below close it.
    auto conn = std::make_unique<Connection>(db);
    sqlite3_extended_result_codes(db, 1);
    if (rc = sqlite3_busy_timeout(db, 5000); rc != SQLITE_OK) return fail(sql_error_text(db, rc));
    // Defensive mode turns off SQL features that can corrupt the file, such as direct writes to
    // the schema table.
    if (rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr); rc != SQLITE_OK)
        return fail(sql_error_text(db, rc));
    if (rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr); rc != SQLITE_OK)
        return fail(sql_error_text(db, rc));
    return conn;
}

// Execution stops at the first statement that fails; those before it keep their effect unless a
// surrounding transaction is rolled back. Rows are discarded.
Outcome<void> Connection::execute_batch(const std::string& sql) {
    int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(sql_error_text(db_.get(), rc));
    return {};
}

Outcome<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so `sql` needs no terminating zero. Just the first statement in it is
    // compiled.
    int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return fail(sql_error_text(db_.get(), rc));
    }
    return Statement(db_.get(), stmt);
}

Outcome<CachedStatement> Connection::cached(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    if (found == statements_.end()) {
        auto st = prepare(sql);
        if (!st) return st.failure();
        Slot slot;
        // The slot takes over the handle, which the connection's destructor finalizes.
        slot.stmt = st->release();
        found = statements_.emplace(std::string(sql), slot).first;
    }
    Slot& slot = found->second;
    if (slot.busy) {
        // Already borrowed further up the call: serve this use with a statement of its own.
        auto st = prepare(sql);
        if (!st) return st.failure();
        return CachedStatement(std::move(st).value());
    }
    slot.busy = true;
    // The borrowed statement keeps pointers into the slot, so the slot must stay at its address
    // until the statement is destroyed.
    return CachedStatement(db_.get(), slot.stmt, &slot.busy, &slot.written);
}

// ---- Transaction ----

Transaction::Transaction(Connection& conn) : conn_(conn), begun_(conn.execute_batch("BEGIN DEFERRED")) {
    open_ = begun_.ok();
}

Transaction::~Transaction() {
    // The result is ignored because SQLite may already have rolled back by itself after a severe
    // error.
    if (open_) sqlite3_exec(conn_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

Outcome<void> Transaction::commit() {
    // If BEGIN failed, its error is returned; if an earlier commit succeeded, the caller is told
    // that the transaction has ended.
    if (!open_) return begun_.ok() ? Outcome<void>(fail(kTransactionEndedText)) : begun_;
    auto done = conn_.execute_batch("COMMIT");
    // A COMMIT that fails (for example SQLITE_BUSY) leaves the transaction open; the
    // destructor then rolls it back.
    if (done) open_ = false;
    return done;
}

}  // namespace tallyrook
