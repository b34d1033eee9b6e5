/*
 * Runs connections against real SQLite files, each in its own temporary folder. A test gets its
 * schema and rows through open_with, then works by way of borrowed statements and transactions
 * whose scopes matter: closing a block is what resets a statement or rolls a transaction back.
 * Failures are compared by their exact text, so a change of wording shows up here.
 */
#include "store/connection.h"

#include <gtest/gtest.h>

#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Checks with EXPECT because gtest's ASSERT macros return without a value and so fit only void
// functions.
std::unique_ptr<Connection> open_with(const fs::path& path, const std::string& sql) {
    auto conn = Connection::open(path);
    EXPECT_TRUE(conn.ok()) << conn.error();
    EXPECT_TRUE((*conn)->execute_batch(sql).ok());
    return std::move(conn).value();
}

TEST(Connection, a_cached_statement_left_mid_rows_is_reset_and_does_not_block_commit) {
    TempDir tmp;
    auto conn = open_with(tmp.path() / "a.db", "CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    const char* read = "SELECT v FROM t ORDER BY v";
    sqlite3_stmt* first = nullptr;
    {
        auto st = conn->cached(read);
        ASSERT_TRUE(st.ok());
        // Kept to compare identity later; the cache still owns the statement once this borrow has
        // ended.
        first = st->get();
        ASSERT_TRUE(*st->step());  // one row read, two left unread
    }
    {
        Transaction tx(*conn);
        ASSERT_TRUE(tx.begun().ok());
        ASSERT_TRUE(conn->execute("INSERT INTO t VALUES (?1)", 4).ok());
        EXPECT_TRUE(tx.commit().ok());
    }
    auto again = conn->cached(read);
    EXPECT_EQ(again->get(), first) << "prepared once per connection";
    ASSERT_TRUE(*again->step());
    // The earlier borrow stopped after row 1, so without the reset this step would give 2. The
    // inserted 4 sorts last and leaves the first row as it was.
    EXPECT_EQ(*again->integer(0), 1) << "starts from the first row again";

    // The same text borrowed while in use gets a statement of its own.
    auto nested = conn->cached(read);
    ASSERT_TRUE(nested.ok());
    // `again` is still borrowed and standing on row 1, so sharing its statement would move its
    // position.
    EXPECT_NE(nested->get(), first);
    ASSERT_TRUE(*nested->step());
    EXPECT_EQ(*nested->integer(0), 1);
}

TEST(Connection, a_transaction_not_committed_rolls_back) {
    TempDir tmp;
    auto conn = open_with(tmp.path() / "a.db", "CREATE TABLE t (v INTEGER);");
    {
        Transaction tx(*conn);
        ASSERT_TRUE(conn->execute("INSERT INTO t VALUES (1)").ok());
    }
    testing::RawDb raw(tmp.path() / "a.db");
    EXPECT_EQ(raw.one("SELECT COUNT(*) FROM t"), "0");
    EXPECT_TRUE(conn->execute("INSERT INTO t VALUES (2)").ok()) << "no transaction is left open";
}

TEST(Connection, failures_become_their_texts) {
    TempDir tmp;
    auto conn =
        open_with(tmp.path() / "a.db",
                  "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER, r REAL); INSERT INTO t VALUES ('x', NULL, 2.5);");
    auto dup = conn->execute("INSERT INTO t (id) VALUES (?1)", "x");
    EXPECT_EQ(dup.error(), "UNIQUE constraint failed: t.id");

    auto st = conn->cached("SELECT id, n, r FROM t");
    ASSERT_TRUE(st->first_row().ok());
    // The row is ('x', NULL, 2.5). A refused read leaves the row current, so the same columns can
    // be tried again below with readers that accept them.
    EXPECT_EQ(st->integer(1).error(), "Invalid column type Null at index: 1, name: n");
    EXPECT_EQ(st->text(2).error(), "Invalid column type Real at index: 2, name: r");
    EXPECT_EQ(*st->optional_integer(1), std::nullopt);
    EXPECT_EQ(*st->real(2), 2.5);

    // The stored row 'x' is what makes this fail: run() refuses a statement that yields a row.
    EXPECT_EQ(conn->execute("SELECT id FROM t").error(), kExecuteReturnedResultsText);
    auto none = conn->cached("SELECT id FROM t WHERE id = 'y'");
    EXPECT_EQ(none->first_row().error(), kNoRowsText);
    EXPECT_EQ(conn->cached("SELEC 1").error(), "near \"SELEC\": syntax error");

    // A folder already sits at the path, so SQLite can neither open nor create a file there.
    fs::create_directories(tmp.path() / "folder.db");
    auto folder = Connection::open(tmp.path() / "folder.db");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "unable to open database file: " + (tmp.path() / "folder.db").string());
    EXPECT_EQ(sql_error_text(nullptr, SQLITE_BUSY), "Error code 5: database is locked");
}

TEST(Connection, stored_text_is_read_as_it_is_and_bytes_that_are_not_utf8_become_replacement_characters) {
    TempDir tmp;
    // Text columns written by other programs: well-formed Thai, a lone continuation byte, a
    // cut-off three-byte sequence at the end.
    auto conn = open_with(tmp.path() / "a.db",
                          "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('ทีม A'), (CAST(X'41804220' AS TEXT)), "
                          "(CAST(X'4243E0B8' AS TEXT));");
    auto st = conn->cached("SELECT v FROM t ORDER BY rowid");
    ASSERT_TRUE(st.ok());
    std::vector<std::string> read;
    ASSERT_TRUE(st->each_row([&]() -> Outcome<void> {
                      auto v = st->text(0);
                      if (!v) return v.failure();
                      read.push_back(std::move(*v));
                      return {};
                  }).ok());
    // E0 B8 lacks its third byte and gives one replacement character, not two. The second literal
    // is split before "B " because a hex escape takes every hex digit after it, and \xBD would
    // swallow the B.
    EXPECT_EQ(read, (std::vector<std::string>{"ทีม A",
                                              "A\xEF\xBF\xBD"
                                              "B ",
                                              "BC\xEF\xBF\xBD"}));
}

}  // namespace
}  // namespace tallyrook
