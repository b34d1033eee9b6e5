/*
 * Checks what open_tournament_db leaves on disk for a new file, a file of an old version, an empty
 * one and one that is no database. A test lays down its starting file, opens it through the
 * function under test, lets that connection go and then reads tables, rows or raw bytes through a
 * RawDb or file_bytes of its own. The column table at the top is the shared yardstick: the new
 * file must match it in order, the migrated one in content. Error cases also check that the file
 * still has its earlier shape or bytes.
 */
#include "store/tournament_db.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "model/file_io.h"
#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using testing::RawDb;
using testing::TempDir;

using Columns = std::vector<std::string>;

// Every table of a current file with its columns in file order.
const std::vector<std::pair<std::string, Columns>>& current_schema() {
    // The order of the tables counts as well as that of the columns: the new-file test compares it
    // with the order in which the tables were created. A table added to the schema goes here at
    // the place its CREATE has in the batch.
    static const std::vector<std::pair<std::string, Columns>> schema = {
        {"tournaments",
         {"id", "name", "event_date", "created_at", "venue", "start_course_male", "start_course_female", "format"}},
        {"athletes",
         {"id", "name", "gender", "team", "pair", "created_at", "age", "sex", "address", "province", "phone", "id_card",
          "match_type", "medical_condition", "tournament_id"}},
        {"practice_rounds", {"id", "athlete_id", "round_number", "score", "created_at", "tournament_id"}},
        {"match_dates", {"id", "tournament_id", "match_date", "created_at"}},
        {"match_results",
         {"id", "athlete_id", "match_date", "course_a_total", "course_b_total", "total", "net_score", "created_at",
          "tournament_id", "event", "team_id"}},
        {"gate_scores", {"id", "match_result_id", "gate_number", "course", "strokes", "gate_in_one"}},
        {"prize_config",
         {"id", "tournament_id", "category", "sponsor_amount", "fee_per_person", "registration_fee_total",
          "athlete_count", "created_at"}},
        {"teams", {"id", "tournament_id", "name", "match_type", "created_at"}},
        {"team_members", {"id", "team_id", "athlete_id"}},
        {"play_groups",
         {"id", "tournament_id", "match_type", "group_number", "start_course", "start_gate", "sex", "created_at",
          "age_division", "name"}},
        {"play_group_members", {"id", "group_id", "athlete_id", "position"}},
        {"sponsors", {"id", "tournament_id", "name", "amount", "position"}},
        {"prizes",
         {"id", "tournament_id", "category", "position", "name", "amount", "source", "rank_group", "rank", "recipient",
          "gates", "sheet"}},
        {"prize_buckets", {"id", "config_id", "label", "percentage", "editable", "removable"}},
    };
    return schema;
}

// Takes its list by value, so the shared schema table keeps its file order.
Columns sorted(Columns c) {
    std::sort(c.begin(), c.end());
    return c;
}

// A file of an old version (testing::kOldVersionTables) with one athlete and one card without
// a tournament, an old bucket label and wrong Gate-in-One marks.
const std::string kOldFile = std::string(testing::kOldVersionTables) + R"sql(
INSERT INTO tournaments (id, name, event_date) VALUES ('t1', 'Old Cup', '2024-05-01');
INSERT INTO athletes (id, name, gender, team, tournament_id) VALUES ('a1', 'Somchai', 'male', '', 't1');
INSERT INTO athletes (id, name, gender, team) VALUES ('a2', 'Orphan', 'female', '');
INSERT INTO match_results (id, athlete_id, match_date, tournament_id) VALUES ('m1', 'a1', '2024-05-01', 't1');
INSERT INTO match_results (id, athlete_id, match_date) VALUES ('m2', 'a2', '2024-05-02');
INSERT INTO gate_scores VALUES ('g1', 'm1', 1, 'A', 1, 0), ('g2', 'm1', 2, 'A', 2, 1);
INSERT INTO prize_config VALUES ('c1', 'Open', 1000, CURRENT_TIMESTAMP);
INSERT INTO prize_buckets (id, config_id, label, percentage) VALUES ('b1', 'c1', 'โบนัส Top 5', 10.0);
)sql";

TEST(TournamentDb, a_new_file_gets_every_table_column_and_index_and_nothing_else) {
    TempDir tmp;
    fs::path path = tmp.path() / "new.db";
    {
        auto conn = open_tournament_db(path);
        ASSERT_TRUE(conn.ok()) << conn.error();
    }
    RawDb raw(path);
    Columns tables;
    // A new file gets its columns from CREATE TABLE alone, so they are compared in order here,
    // without sorted().
    for (const auto& [table, columns] : current_schema()) {
        EXPECT_EQ(raw.columns(table), columns) << table;
        tables.push_back(table);
    }
    // The rowid order of sqlite_master is the order of creation here. The lists must be equal, so
    // a surplus table fails too, including sqlite_sequence, which SQLite adds for an AUTOINCREMENT
    // column.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"), tables);
    // The legacy tournament is for rows without an owner; a file with no rows must not get one.
    EXPECT_EQ(raw.one("SELECT COUNT(*) FROM tournaments"), "0");
    EXPECT_FALSE(fs::exists(safety_copy_path(path)));
    // The hot reads find their rows through an index.
    for (const char* query :
         {"SELECT * FROM gate_scores WHERE match_result_id = 'x' ORDER BY course, gate_number",
          "SELECT * FROM match_results WHERE tournament_id = 'x' ORDER BY match_date",
          "DELETE FROM practice_rounds WHERE athlete_id = 'x'", "SELECT * FROM prize_buckets WHERE config_id = 'x'"}) {
        // SQLite gives one plan row for each step, its text in the last column. An ORDER BY that
        // the index does not serve adds a second row for a temporary B-tree, hence the size check
        // below.
        auto plan = raw.rows(std::string("EXPLAIN QUERY PLAN ") + query);
        ASSERT_FALSE(plan.empty());
        EXPECT_NE(plan.front().find("USING INDEX"), std::string::npos) << query << ": " << plan.front();
        EXPECT_EQ(plan.size(), 1u) << query << ": no temporary sort";
    }
}

TEST(TournamentDb, an_old_file_is_copied_once_then_migrated_to_the_current_schema) {
    TempDir tmp;
    fs::path path = tmp.path() / "t1.db";
    testing::write_sql_file(path, kOldFile);
    {
        auto conn = open_tournament_db(path);
        ASSERT_TRUE(conn.ok()) << conn.error();
    }
    fs::path copy = tmp.path() / "t1.before-0.6.0.db.bak";
    ASSERT_TRUE(fs::exists(copy));
    {
        // Nine columns against eleven in the current table: the copy comes before the migrations.
        // The sponsors query would fail on a missing table, so the copy comes after the CREATE
        // batch.
        RawDb saved(copy);
        EXPECT_EQ(saved.columns("match_results").size(), 9u) << "taken before the migrations";
        EXPECT_EQ(saved.one("SELECT label FROM prize_buckets"), "โบนัส Top 5");
        EXPECT_EQ(saved.one("SELECT COUNT(*) FROM sponsors"), "0") << "already holds the created tables";
    }
    std::string copy_bytes = testing::file_bytes(copy);

    RawDb raw(path);
    // ALTER TABLE ADD COLUMN puts a column last, so a migrated table may hold the right columns in
    // another order than a new one. Sorting both sides compares them as sets.
    for (const auto& [table, columns] : current_schema())
        EXPECT_EQ(sorted(raw.columns(table)), sorted(columns)) << table;
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE name = 'group_members'"), Columns{});
    EXPECT_EQ(raw.one("SELECT label FROM prize_buckets"), "รางวัล");
    // The marks are worked out again from the strokes: g1 has 1 stroke and was marked 0, so it
    // becomes 1; g2 has 2 strokes and was marked 1, so it becomes 0.
    EXPECT_EQ(raw.rows("SELECT id, gate_in_one FROM gate_scores ORDER BY id"), (Columns{"g1|1", "g2|0"}));
    EXPECT_EQ(raw.rows("SELECT id, event FROM match_results ORDER BY id"), (Columns{"m1|", "m2|"}));
    // In SQL, joining with NULL gives NULL, so "000" shows that all three columns are filled with
    // 0 and none was left null.
    EXPECT_EQ(raw.one("SELECT fee_per_person || registration_fee_total || athlete_count FROM prize_config"), "000");

    // One legacy tournament takes in everything without an owner: athlete a2, card m2 and prize
    // config c1 must all point to this same row. Its id has the form of a random (version 4) UUID.
    auto legacy = raw.rows("SELECT id FROM tournaments WHERE name = 'ข้อมูลเก่า'");
    ASSERT_EQ(legacy.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(legacy[0], std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(raw.one("SELECT tournament_id FROM athletes WHERE id = 'a2'"), legacy[0]);
    EXPECT_EQ(raw.one("SELECT tournament_id FROM match_results WHERE id = 'm2'"), legacy[0]);
    EXPECT_EQ(raw.one("SELECT tournament_id FROM prize_config WHERE id = 'c1'"), legacy[0]);
    // The dates are gathered from the cards: m1 gives 2024-05-01 to t1, m2 gives 2024-05-02 to the
    // legacy tournament. The first column is the result of a comparison, so 1 means the row
    // belongs to t1.
    auto dates = raw.rows("SELECT tournament_id = 't1', match_date, id FROM match_dates ORDER BY match_date");
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_TRUE(std::regex_match(dates[0], std::regex("1\\|2024-05-01\\|[0-9a-f]{32}"))) << dates[0];

    // A second open changes nothing: no second copy, no second legacy tournament, no new date rows.
    {
        auto conn = open_tournament_db(path);
        ASSERT_TRUE(conn.ok()) << conn.error();
    }
    EXPECT_EQ(testing::file_bytes(copy), copy_bytes);
    // Two is t1 plus the legacy tournament; a repeated adoption step would make it three.
    EXPECT_EQ(raw.one("SELECT COUNT(*) FROM tournaments"), "2");
    EXPECT_EQ(raw.one("SELECT COUNT(*) FROM match_dates"), "2");
}

TEST(TournamentDb, no_safety_copy_without_cards_or_when_the_name_is_taken) {
    TempDir tmp;
    fs::path empty_cards = tmp.path() / "a.db";
    // The table for cards exists but is empty, so there is nothing whose old state would need a
    // copy.
    testing::write_sql_file(empty_cards,
                            "CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL, "
                            "match_date TEXT NOT NULL);");
    ASSERT_TRUE(open_tournament_db(empty_cards).ok());
    EXPECT_FALSE(fs::exists(safety_copy_path(empty_cards)));

    fs::path taken = tmp.path() / "b.db";
    testing::write_sql_file(taken, kOldFile);
    // A directory already has the name of the copy. Any entry of that name counts as taken, so the
    // open goes on without a copy and puts nothing inside the directory.
    fs::create_directories(safety_copy_path(taken));
    ASSERT_TRUE(open_tournament_db(taken).ok());
    EXPECT_TRUE(fs::is_directory(safety_copy_path(taken)));
    EXPECT_TRUE(fs::is_empty(safety_copy_path(taken)));

    // A copy that cannot be written (its name is too long for the file system) stops the open
    // before any migration.
    fs::path long_name = tmp.path() / (std::string(240, 'x') + ".db");
    // The file's own name has 243 bytes and fits the usual limit of 255, even with "-journal"
    // added (251). The copy's name has 240 + 1 + 19 = 260 and does not.
    testing::write_sql_file(long_name, kOldFile);
    auto failed = open_tournament_db(long_name);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), safety_copy_failed_text(errno_text(ENAMETOOLONG)));
    // Still nine columns, so no migration touched the file that could not be copied first.
    EXPECT_EQ(RawDb(long_name).columns("match_results").size(), 9u);
}

TEST(TournamentDb, a_file_that_is_not_a_database_fails_and_stays_unchanged) {
    TempDir tmp;
    fs::path path = tmp.path() / "notes.db";
    std::ofstream(path) << "these are not the tables you are looking for\n";
    std::string before = testing::file_bytes(path);
    auto conn = open_tournament_db(path);
    ASSERT_FALSE(conn.ok());
    // This is SQLite's own message. SQLite finds out at the first read of the header, not when the
    // file is opened, so an open that runs no statement would not notice.
    EXPECT_EQ(conn.error(), "file is not a database");
    EXPECT_EQ(testing::file_bytes(path), before);

    fs::path zero = tmp.path() / "zero.db";
    std::ofstream(zero).close();
    ASSERT_TRUE(open_tournament_db(zero).ok()) << "an empty file is an empty database";
    EXPECT_EQ(RawDb(zero).columns("prizes").size(), 12u);
}

}  // namespace
}  // namespace tallyrook
