/*
 * Runs the tournament commands against real SQLite files in a temporary folder, checking their
 * JSON answers and what is left on disk. Most tests share a fixture that sends each command
 * through the call router and parses the reply; some also write files straight into the
 * tournaments folder, to stand for old, handmade or refused ones. Later tests cover listing beside
 * creation, files with triggers or views, more files than the process may hold open, and cleanup
 * after a failed create.
 */
#include "store/tournaments.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "store/connection_cache.h"
#include "store/tournament_db.h"
#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RawDb;
using testing::TempDir;

// The tournament commands as the page calls them: through the call router, in process.
class TournamentCommands : public ::testing::Test {
  protected:
    // The value is parsed JSON in both outcomes: the command's result when ok, otherwise the
    // error, normally a JSON string.
    struct Answer {
        bool ok;
        json value;
    };

    Answer call(const std::string& name, const json& args = json::object()) {
        auto reply = program.call(name, args);
        return {reply.ok, json::parse(reply.json)};
    }
    json ok(const std::string& name, const json& args = json::object()) {
        auto a = call(name, args);
        // A failed expectation does not stop the test, so the caller then gets the error value in
        // place of a result.
        EXPECT_TRUE(a.ok) << name << ": " << a.value;
        return a.value;
    }
    std::string error(const std::string& name, const json& args) {
        auto a = call(name, args);
        EXPECT_FALSE(a.ok) << name << ": " << a.value;
        // An error that is not a string is dumped, so the comparison in the test fails with its
        // content visible instead of throwing.
        return a.value.is_string() ? a.value.get<std::string>() : a.value.dump();
    }
    // A null date or venue arrives as an absent value, which differs from an empty string. The
    // answer is the new tournament's id, which is also the stem of its file name.
    std::string create(const std::string& name, json date = nullptr, json venue = nullptr) {
        return ok("create_tournament",
                  {{"name", name}, {"eventDate", date}, {"venue", venue}, {"format", "hat"}})["id"];
    }
    std::vector<std::string> listed_names() {
        std::vector<std::string> names;
        for (const auto& t : ok("list_tournaments")) names.push_back(t["name"]);
        return names;
    }
    fs::path tournaments() const { return tmp.path() / "tournaments"; }

    TempDir tmp;
    // Declared after tmp because it is built from its path; it is also destroyed first, while the
    // directory still exists.
    testing::SetUpHost program{tmp.path()};
};

TEST_F(TournamentCommands, listing_orders_by_date_descending_then_name_with_undated_last) {
    EXPECT_EQ(ok("list_tournaments"), json::array());
    create("Zulu", "2025-03-01");
    create("beta");
    create("Empty date", "");
    create("Alpha", nullptr, "Park");
    create("ทัวร์", "2025-12-24");
    create("Bravo", "2025-12-24");
    create("alpha", "2025-03-01");
    // Names compare as bytes: "Bravo" (B is 0x42) precedes the Thai name (0xE0) on the same date,
    // and "Zulu" (0x5A) precedes "alpha" (0x61). An empty date is still a date, lower than the
    // others, so it follows them but precedes the two without a date.
    EXPECT_EQ(listed_names(),
              (std::vector<std::string>{"Bravo", "ทัวร์", "Zulu", "alpha", "Empty date", "Alpha", "beta"}));

    // Files without a tournament row and files of other kinds are passed over.
    RawDb(tournaments() / "norow.db")
        .exec(
            "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
            "event_date TEXT, created_at DATETIME);");
    std::ofstream(tournaments() / "readme.txt") << "text";
    std::ofstream(tournaments() / "x.db.bak") << "text";
    // Still the seven created above: norow.db is opened but yields no row, while the other two end
    // in "txt" and "bak" rather than "db".
    EXPECT_EQ(ok("list_tournaments").size(), 7u);

    // An id refused by the id rule fails the whole listing.
    std::ofstream(tournaments() / "a..b.db").close();
    // The stem is cut at the last dot, so "a..b.db" gives the id "a..b", which holds a double dot.
    EXPECT_EQ(error("list_tournaments", json::object()), "tournament id ไม่ถูกต้อง: a..b");
}

TEST_F(TournamentCommands, create_answers_the_new_tournament_with_defaults_and_the_name_as_given) {
    json created = ok("create_tournament", {{"name", "  Cup  "}, {"eventDate", "2025-01-02"}, {"format", "open"}});
    std::string id = created["id"];
    // The fixed 4 opening the third group is the UUID version, and the 8, 9, a or b opening the
    // fourth is the variant.
    EXPECT_TRUE(
        std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(created.dump(), json({{"id", id},
                                    {"name", "  Cup  "},
                                    {"eventDate", "2025-01-02"},
                                    {"venue", nullptr},
                                    {"startCourseMale", "A"},
                                    {"startCourseFemale", "A"},
                                    {"format", "open"}})
                                  .dump());
    EXPECT_TRUE(fs::exists(tournaments() / (id + ".db")));
    // The listing reads the row back from the file, so this ties the answer to what was stored,
    // including the start courses, which the INSERT leaves to their defaults.
    EXPECT_EQ(ok("list_tournaments")[0].dump(), created.dump());
}

TEST_F(TournamentCommands, edits_check_their_values_before_the_tournament) {
    std::string id = create("Cup");
    struct Case {
        std::string command;
        json args;
        std::string text;
    };
    // Several cases pair a bad value with the id "a/b", which is itself refused, so the text shows
    // which check came first. Once sex and course are both valid, the same id gives the id error.
    // The id "gone" passes the id rule but has no file.
    std::vector<Case> cases = {
        {"create_tournament", {{"name", "X"}, {"format", "Hat"}}, "รูปแบบการแข่งขันไม่ถูกต้อง: Hat"},
        {"set_tournament_format", {{"tournamentId", "a/b"}, {"format", "mixed"}}, "รูปแบบการแข่งขันไม่ถูกต้อง: mixed"},
        {"update_tournament", {{"tournamentId", "a/b"}, {"name", " \t\u3000"}}, "กรุณาใส่ชื่อทัวร์นาเมนต์"},
        {"set_start_course", {{"tournamentId", "a/b"}, {"sex", "men"}, {"course", "a"}}, "เพศไม่ถูกต้อง: men"},
        {"set_start_course", {{"tournamentId", id}, {"sex", "male"}, {"course", "a"}}, "คอร์สต้องเป็น A หรือ B (ได้ a)"},
        {"set_start_course", {{"tournamentId", "a/b"}, {"sex", "male"}, {"course", "B"}}, "tournament id ไม่ถูกต้อง: a/b"},
        {"update_tournament", {{"tournamentId", "gone"}, {"name", "N"}}, "ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (gone.db)"},
        {"set_tournament_format",
         {{"tournamentId", std::string("x\0y", 3)}, {"format", "open"}},
         std::string("tournament id ไม่ถูกต้อง: x\0y", sizeof("tournament id ไม่ถูกต้อง: x\0y") - 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.command, c.args), c.text) << c.command << " " << c.args;
    // An edit of an unknown tournament must not leave a new database behind, since the listing
    // would pick it up.
    EXPECT_FALSE(fs::exists(tournaments() / "gone.db"));
    // The single entry is the file of "Cup"; the format is checked before a staging file is made.
    EXPECT_EQ(std::distance(fs::directory_iterator(tournaments()), fs::directory_iterator()), 1) << "Hat made no file";
}

TEST_F(TournamentCommands, edits_change_the_row_and_update_trims_the_name) {
    std::string id = create("Cup", "2025-01-01", "Park");
    // Only the name is trimmed: the date keeps its leading space. The venue is left out, and as
    // the update writes all three columns, "Park" becomes null.
    ok("update_tournament", {{"tournamentId", id}, {"name", "  New Cup \n"}, {"eventDate", " 2025-02-02"}});
    ok("set_tournament_format", {{"tournamentId", id}, {"format", "open"}});
    ok("set_start_course", {{"tournamentId", id}, {"sex", "female"}, {"course", "B"}});
    json t = ok("list_tournaments")[0];
    EXPECT_EQ(t.dump(), json({{"id", id},
                              {"name", "New Cup"},
                              {"eventDate", " 2025-02-02"},
                              {"venue", nullptr},
                              {"startCourseMale", "A"},
                              {"startCourseFemale", "B"},
                              {"format", "open"}})
                            .dump());
}

TEST_F(TournamentCommands, a_file_with_several_tournament_rows_is_the_tournament_inserted_first) {
    fs::create_directories(tournaments());
    // The first row inserted has the higher id, so ordering by id would wrongly pick "aa". The
    // table also lacks the venue, start course and format columns that the listing reads, so
    // opening the file has to add them.
    RawDb(tournaments() / "multi.db")
        .exec(
            "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, "
            "created_at DATETIME DEFAULT CURRENT_TIMESTAMP);"
            "INSERT INTO tournaments (id, name) VALUES ('zz', 'First'), ('aa', 'Second');");
    json list = ok("list_tournaments");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], "zz");
    // Restoring the same file adds it under that same id.
    ok("restore_database", {{"srcPath", (tournaments() / "multi.db").string()}});
    // The restored file is named after the id in its row, not after the file it came from.
    EXPECT_TRUE(fs::exists(tournaments() / "zz.db"));
}

TEST_F(TournamentCommands, listings_running_beside_creates_never_fail_and_list_only_whole_tournaments) {
    std::atomic<int> creators_left = 2;
    std::vector<std::string> failures;
    std::mutex failures_lock;
    // Worker threads only collect failures, under a mutex because they share the vector; the main
    // thread checks them after the joins.
    auto note = [&](const Reply& reply) {
        std::lock_guard hold(failures_lock);
        failures.push_back(reply.json);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 8; ++i)
                if (auto r = program.call("create_tournament", {{"name", "Cup"}, {"format", "hat"}}); !r.ok) note(r);
            // Counted down even when creates failed, so the listing threads are sure to leave
            // their loop.
            --creators_left;
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            while (creators_left > 0) {
                auto r = program.call("list_tournaments");
                if (!r.ok) note(r);
                // An error reply is a JSON string, and looking up "name" in it would throw; an
                // exception leaving a thread ends the whole process. A failed listing is therefore
                // read as an empty one.
                for (const auto& listed : json::parse(r.ok ? r.json : "[]"))
                    if (listed["name"] != "Cup") note(r);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<std::string>{});
    // Two threads with eight creates each.
    EXPECT_EQ(ok("list_tournaments").size(), 16u);
}

// A tournament file whose schema holds a trigger or a view, as the tournaments folder holds it and
// as a file chosen for a restore: refused before any statement of ours can fire it.
TEST_F(TournamentCommands, files_with_triggers_or_views_are_refused_before_anything_fires_them) {
    // The athlete has a gender but no sex, a column that migration would fill by an UPDATE, and
    // that is what the trigger waits for. A row in fired or a filled sex would thus betray that
    // the file was touched before it was refused.
    const std::string base =
        "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, created_at DATETIME);"
        "CREATE TABLE athletes (id TEXT PRIMARY KEY, name TEXT NOT NULL, gender TEXT NOT NULL, team TEXT NOT NULL,"
        " pair TEXT, created_at DATETIME, sex TEXT);"
        "CREATE TABLE fired (what TEXT);"
        "INSERT INTO tournaments (id, name) VALUES ('crafted', 'Crafted');"
        "INSERT INTO athletes (id, name, gender, team) VALUES ('a', 'A', 'male', '');";
    struct Case {
        std::string sql, object;
    };
    const Case cases[] = {
        {"CREATE TRIGGER spy AFTER UPDATE ON athletes BEGIN INSERT INTO fired VALUES ('update'); END;", "trigger spy"},
        {"CREATE VIEW everyone AS SELECT * FROM athletes;", "view everyone"},
    };
    TempDir outside;
    for (const auto& c : cases) {
        fs::path chosen = outside.path() / "crafted.db";
        // Without this the second round would open the first round's file, and its CREATE TABLE
        // statements would fail.
        fs::remove(chosen);
        RawDb(chosen).exec(base + c.sql);
        EXPECT_EQ(error("restore_database", {{"srcPath", chosen.string()}}), untrusted_schema_text(c.object));
        EXPECT_FALSE(fs::exists(tournaments() / "crafted.db"));

        // Copied in directly, past the restore that refused it, so that the listing has to make
        // the check itself.
        fs::copy_file(chosen, tournaments() / "crafted.db", fs::copy_options::overwrite_existing);
        EXPECT_EQ(error("list_tournaments", json::object()), untrusted_schema_text(c.object));
        EXPECT_EQ(RawDb(tournaments() / "crafted.db").one("SELECT COUNT(*) FROM fired"), "0");
        EXPECT_EQ(RawDb(tournaments() / "crafted.db").one("SELECT sex FROM athletes"), "NULL") << "not migrated";
        // The next round expects no crafted.db in the folder after its refused restore.
        fs::remove(tournaments() / "crafted.db");
    }
}

TEST(TournamentConnections, are_opened_defensive_with_the_schema_untrusted) {
    TempDir tmp;
    auto conn = open_tournament_db(tmp.path() / "t.db");
    ASSERT_TRUE(conn.ok()) << conn.error();
    int defensive = -1;
    // A new value of -1 changes nothing and only reports the current setting. The result variable
    // also starts at -1, so a call that wrote nothing could not pass for 0 or 1.
    sqlite3_db_config((*conn)->get(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(defensive, 1);
    int trusted = -1;
    sqlite3_db_config((*conn)->get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
    EXPECT_EQ(trusted, 0);
}

// The descriptor limit as a machine with a low hard limit has it.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one back without special rights.
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

TEST_F(TournamentCommands, more_tournaments_than_descriptors_all_list_and_stay_usable) {
    std::string first = create("Cup");
    fs::path model = tournaments() / (first + ".db");
    // There are 80 files beyond the cache's limit but only 64 descriptors beyond it, so keeping a
    // connection open for each file would run out. The listing passes only if older connections
    // are closed along the way.
    const int count = static_cast<int>(kMaxOpenConnections) + 80;
    for (int i = 1; i < count; ++i) fs::copy_file(model, tournaments() / ("t" + std::to_string(i) + ".db"));
    // Lowered only after the files are copied, and in force until the test ends.
    DescriptorLimit limit(kMaxOpenConnections + 64);
    EXPECT_EQ(ok("list_tournaments").size(), static_cast<std::size_t>(count));
    EXPECT_EQ(ok("list_tournaments").size(), static_cast<std::size_t>(count)) << "again, with connections reopened";
    ok("set_start_course", {{"tournamentId", first}, {"sex", "male"}, {"course", "B"}});
    // The row in t1.db is a copy and still has the first tournament's id, so this update matches
    // no row. It shows that the file can be opened and used, and the check below reads the first
    // file instead.
    ok("set_start_course", {{"tournamentId", "t1"}, {"sex", "male"}, {"course", "B"}});
    EXPECT_EQ(RawDb(model).one("SELECT start_course_male FROM tournaments"), "B");
}

TEST(TournamentCreate, a_failure_after_the_file_was_made_removes_it) {
    TempDir tmp;
    testing::FakeHost host;
    host.per_user = tmp.path();
    ASSERT_TRUE(testing::start_program(host).ok());
    try {
        // Unwinding releases this lock while an exception is in flight, which marks it poisoned,
        // and later attempts to lock it fail.
        auto held = host.state()->connections.lock();
        throw std::runtime_error("a command ends abnormally while holding the lock");
    } catch (const std::runtime_error&) {
    }
    auto r = testing::invoke(host, "create_tournament", {{"name", "Cup"}, {"format", "hat"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.json, "\"poisoned lock: another task failed inside\"");
    // The create had already written its staging file before it asked for the lock, so an empty
    // folder shows that the file was removed when the lock failed.
    EXPECT_TRUE(fs::is_empty(tmp.path() / "tournaments"));
}

}  // namespace
}  // namespace tallyrook
