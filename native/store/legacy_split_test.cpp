/*
 * Runs the split against real SQLite files in a temporary data directory and checks what lies on
 * disk afterwards. Each test that needs a combined database writes it from one shared script, runs
 * either the whole program start or the split alone, and then opens the resulting files directly.
 * The cases cover nothing to split, a full split, names already taken, and a failure followed by a
 * second run.
 */
#include "store/legacy_split.h"

#include <gtest/gtest.h>

#include "store/tournament_db.h"
#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using testing::RawDb;
using testing::TempDir;
using Rows = std::vector<std::string>;

// A combined database of an older version: two tournaments with their rows, a third row set
// (athlete, practice round, card) that belongs to no tournament, and a team, a sponsor and a
// prize, which the split leaves behind.
constexpr const char* kCombined = R"sql(
CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, venue TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE athletes (id TEXT PRIMARY KEY, name TEXT NOT NULL, gender TEXT NOT NULL, team TEXT NOT NULL, pair TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP, age INTEGER, sex TEXT, tournament_id TEXT);
CREATE TABLE practice_rounds (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL REFERENCES athletes(id),
    round_number INTEGER NOT NULL, score INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    tournament_id TEXT);
CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL REFERENCES athletes(id),
    match_date TEXT NOT NULL, course_a_total INTEGER, course_b_total INTEGER, total INTEGER, net_score INTEGER,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP, tournament_id TEXT, event TEXT NOT NULL DEFAULT '');
CREATE TABLE gate_scores (id TEXT PRIMARY KEY, match_result_id TEXT NOT NULL REFERENCES match_results(id),
    gate_number INTEGER NOT NULL, course TEXT NOT NULL, strokes INTEGER NOT NULL, gate_in_one BOOLEAN DEFAULT 0);
CREATE TABLE prize_config (id TEXT PRIMARY KEY, tournament_id TEXT, category TEXT NOT NULL,
    sponsor_amount INTEGER NOT NULL, fee_per_person INTEGER, created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE prize_buckets (id TEXT PRIMARY KEY, config_id TEXT NOT NULL REFERENCES prize_config(id),
    label TEXT NOT NULL, percentage REAL NOT NULL, editable BOOLEAN DEFAULT 1, removable BOOLEAN DEFAULT 1);
INSERT INTO tournaments (id, name, event_date, venue) VALUES ('t1', 'Cup One', '2023-01-10', 'Field'),
    ('t2', 'Cup Two', NULL, NULL);
INSERT INTO athletes (id, name, gender, team, tournament_id) VALUES ('a1', 'One', 'male', '', 't1'),
    ('a2', 'Two', 'female', '', 't2'), ('a3', 'Nobody', 'male', '', NULL);
INSERT INTO practice_rounds (id, athlete_id, round_number, score, tournament_id) VALUES ('p1', 'a1', 1, 40, 't1'),
    ('p3', 'a3', 1, 44, NULL);
INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event) VALUES
    ('m1', 'a1', '2023-01-10', 't1', 'ทีม'), ('m2', 'a2', '2023-02-01', 't2', ''), ('m3', 'a3', '2023-03-01', NULL, '');
INSERT INTO gate_scores VALUES ('g1', 'm1', 1, 'A', 3, 0), ('g2', 'm2', 1, 'B', 1, 1), ('g3', 'm3', 1, 'A', 4, 0);
INSERT INTO prize_config (id, tournament_id, category, sponsor_amount) VALUES ('c1', 't1', 'Open', 500);
INSERT INTO prize_buckets (id, config_id, label, percentage) VALUES ('b1', 'c1', 'Top', 50.0);
CREATE TABLE teams (id TEXT PRIMARY KEY, tournament_id TEXT NOT NULL, name TEXT NOT NULL, match_type TEXT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP);
INSERT INTO teams (id, tournament_id, name, match_type) VALUES ('team1', 't1', 'Team', 'ทีม');
CREATE TABLE sponsors (id TEXT PRIMARY KEY, tournament_id TEXT NOT NULL, name TEXT NOT NULL, amount INTEGER NOT NULL,
    position INTEGER NOT NULL);
INSERT INTO sponsors VALUES ('s1', 't1', 'Shop', 100, 0);
)sql";

// Each test gets its own directory and host, so files from one case cannot be seen by another.
class LegacySplit : public ::testing::Test {
  protected:
    // The data directory is the temporary directory itself, so a test places the combined file
    // directly in data().
    void SetUp() override { host.per_user = tmp.path(); }
    fs::path data() const { return tmp.path(); }
    fs::path tournaments() const { return tmp.path() / "tournaments"; }

    TempDir tmp;
    testing::FakeHost host;
};

// The host points at a folder that does not exist yet, so its presence afterwards shows that
// resolving the data directory creates it. The split returns before it asks for the tournaments
// folder, which is why that one must be absent.
TEST_F(LegacySplit, without_a_legacy_file_only_the_data_directory_exists) {
    host.per_user = tmp.path() / "fresh";
    ASSERT_TRUE(split_legacy_database(host).ok());
    EXPECT_TRUE(fs::is_directory(tmp.path() / "fresh"));
    EXPECT_FALSE(fs::exists(tmp.path() / "fresh" / "tournaments"));
}

// Goes through the whole program start, so that list_tournaments can be invoked on the result
// afterwards.
TEST_F(LegacySplit, each_tournament_gets_its_own_file_and_the_combined_file_is_retired) {
    testing::write_sql_file(data() / "tallyrook.db", kCombined);
    ASSERT_TRUE(testing::start_program(host).ok());

    EXPECT_FALSE(fs::exists(data() / "tallyrook.db"));
    ASSERT_TRUE(fs::exists(data() / "tallyrook-old-combined.db"));
    {
        // Teams are not among the copied tables, so the retired file is the only place where this
        // row can still be found.
        RawDb retired(data() / "tallyrook-old-combined.db");
        EXPECT_EQ(retired.one("SELECT COUNT(*) FROM teams"), "1") << "keeps everything";
    }

    RawDb one(tournaments() / "t1.db");
    // The combined table has no start_course_male or format column; the migration adds both, and
    // they stay NULL.
    EXPECT_EQ(one.rows("SELECT id, name, event_date, venue, start_course_male, format FROM tournaments"),
              Rows{"t1|Cup One|2023-01-10|Field|NULL|NULL"});
    EXPECT_EQ(one.rows("SELECT id FROM athletes"), Rows{"a1"});
    EXPECT_EQ(one.rows("SELECT id FROM practice_rounds"), Rows{"p1"});
    // In the combined file m1 has the event 'ทีม'. The copy names neither event nor team_id, so
    // the new row takes the column defaults: an empty event and no team.
    EXPECT_EQ(one.rows("SELECT id, event, team_id FROM match_results"), Rows{"m1||NULL"})
        << "copied as individual cards";
    EXPECT_EQ(one.rows("SELECT id FROM gate_scores"), Rows{"g1"});
    // The script sets no fee and lacks the other two columns. The migration of the combined file
    // adds them and turns each NULL into 0.
    EXPECT_EQ(one.rows("SELECT id, fee_per_person, registration_fee_total, athlete_count FROM prize_config"),
              Rows{"c1|0|0|0"});
    EXPECT_EQ(one.rows("SELECT id FROM prize_buckets"), Rows{"b1"});
    // The script has no match_dates table. Migrating the combined file records a day for each date
    // that has cards, here from m1, and the split then copies that row.
    EXPECT_EQ(one.rows("SELECT match_date FROM match_dates"), Rows{"2023-01-10"});
    // Both counts are strings, so two empty tables join to "00".
    EXPECT_EQ(one.one("SELECT COUNT(*) FROM teams") + one.one("SELECT COUNT(*) FROM sponsors"), "00");

    RawDb two(tournaments() / "t2.db");
    EXPECT_EQ(two.rows("SELECT id FROM athletes"), Rows{"a2"});
    // Gate scores carry no tournament id of their own; g2 comes along because its card m2 belongs
    // to t2.
    EXPECT_EQ(two.rows("SELECT id FROM gate_scores"), Rows{"g2"});

    // The rows without a tournament went to an "ข้อมูลเก่า" tournament of their own.
    auto list = testing::invoke(host, "list_tournaments");
    ASSERT_TRUE(list.ok) << list.json;
    auto parsed = nlohmann::json::parse(list.json);
    ASSERT_EQ(parsed.size(), 3u);
    // The id is generated anew in each run, so the test takes it from the list to find the file.
    std::string legacy_id = parsed[2]["id"];
    EXPECT_EQ(parsed[2]["name"], "ข้อมูลเก่า");
    RawDb old(tournaments() / (legacy_id + ".db"));
    // a3, p3 and m3 had a NULL tournament id and were adopted by the migration; g3 follows through
    // its card m3.
    EXPECT_EQ(old.rows("SELECT id FROM athletes"), Rows{"a3"});
    EXPECT_EQ(old.rows("SELECT id FROM practice_rounds"), Rows{"p3"});
    EXPECT_EQ(old.rows("SELECT id FROM gate_scores"), Rows{"g3"});
    // The extension of "t1.db-split" is ".db-split", so a leftover build file or its journal would
    // fail this check.
    for (const auto& entry : fs::directory_iterator(tournaments()))
        EXPECT_EQ(entry.path().extension(), ".db") << "no temporary file is left: " << entry.path();
}

// Covers both names the split must not write over: a tournament file that already exists and the
// first retired name.
TEST_F(LegacySplit, an_existing_tournament_file_is_kept_and_a_taken_retired_name_is_not_overwritten) {
    testing::write_sql_file(data() / "tallyrook.db", kCombined);
    fs::create_directories(tournaments());
    // This content is not a tournament schema. Merely opening it through open_tournament_db would
    // add tables, so unchanged bytes show that the split passed over the file entirely.
    testing::write_sql_file(tournaments() / "t2.db", "CREATE TABLE keep (v); INSERT INTO keep VALUES ('mine');");
    std::string kept = testing::file_bytes(tournaments() / "t2.db");
    testing::write_sql_file(data() / "tallyrook-old-combined.db", "CREATE TABLE earlier (v);");
    std::string earlier = testing::file_bytes(data() / "tallyrook-old-combined.db");

    ASSERT_TRUE(split_legacy_database(host).ok());
    EXPECT_EQ(testing::file_bytes(tournaments() / "t2.db"), kept);
    EXPECT_EQ(testing::file_bytes(data() / "tallyrook-old-combined.db"), earlier);
    // The plain retired name is taken, so the search moves on to its first numbered name, 2.
    EXPECT_TRUE(fs::exists(data() / "tallyrook-old-combined-2.db"));
    EXPECT_TRUE(fs::exists(tournaments() / "t1.db"));
}

// Follows one failure through to recovery: the first run stops at t2, the bad row is deleted, and
// a second run finishes from what the first one left.
TEST_F(LegacySplit, a_failed_tournament_leaves_no_partial_file_and_the_next_start_tries_again) {
    testing::write_sql_file(data() / "tallyrook.db", kCombined);
    // A practice round of t2 whose athlete is not in t2: the copy breaks a foreign key.
    RawDb(data() / "tallyrook.db")
        .exec(
            "INSERT INTO practice_rounds (id, athlete_id, round_number, score, "
            "tournament_id) VALUES ('bad', 'a1', 2, 50, 't2');");
    // The added round is valid in the combined file, where a1 exists. In the file for t2 only a2
    // is copied, so the round has no athlete to refer to.
    auto split = testing::start_program(host);
    ASSERT_FALSE(split.ok());
    EXPECT_EQ(split.error(), "FOREIGN KEY constraint failed");
    EXPECT_EQ(host.state(), nullptr) << "start-up stops before the state is registered";
    EXPECT_TRUE(fs::exists(data() / "tallyrook.db"));
    // t1 was renamed into place before t2 failed, and a later failure does not undo it.
    EXPECT_TRUE(fs::exists(tournaments() / "t1.db"));
    EXPECT_FALSE(fs::exists(tournaments() / "t2.db"));
    EXPECT_FALSE(fs::exists(tournaments() / "t2.db-split"));

    // The temporary RawDb is gone at the end of the statement, before the split opens the same
    // file.
    RawDb(data() / "tallyrook.db").exec("DELETE FROM practice_rounds WHERE id = 'bad';");
    // The second run skips t1 because its file exists, builds t2 afresh, and only then retires the
    // combined file.
    ASSERT_TRUE(split_legacy_database(host).ok());
    EXPECT_EQ(RawDb(tournaments() / "t2.db").rows("SELECT id FROM athletes"), Rows{"a2"});
    EXPECT_FALSE(fs::exists(data() / "tallyrook.db"));
}

}  // namespace
}  // namespace tallyrook
