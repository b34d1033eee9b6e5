/*
 * Runs delete, backup and restore through the call router against a temporary data folder and
 * checks both the answers and the files left on disk. The fixture sends a command, parses its JSON
 * reply and hands back the value or the error text; the tests then read the tournament's file
 * directly with RawDb, tournament_content or file_bytes. One folder plays the program's data, the
 * other the user's own files, and both are checked for leftovers. The harder cases put a hot
 * journal, a damaged index, a second writer or a stopped rename in the way and look for one
 * committed state and no lock held too long.
 */
#include "store/tournament_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "core/app_state.h"
#include "model/texts.h"
#include "testing/test_replacements.h"
#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::file_bytes;
using testing::leave_hot_journal;
using testing::RawDb;
using testing::TempDir;
using testing::tournament_content;

// Delete, backup and restore as the page calls them: through the call router, in process.
class TournamentFiles : public ::testing::Test {
  protected:
    // Success and failure both carry JSON, so the reply is parsed either way. A command without a
    // result answers null, which the tests compare with nullptr.
    json call(const std::string& name, const json& args, bool expect_ok = true) {
        auto reply = program.call(name, args);
        EXPECT_EQ(reply.ok, expect_ok) << name << " " << args << ": " << reply.json;
        return json::parse(reply.json);
    }
    // Error texts arrive as JSON strings and are returned without their quotes. Another kind of
    // answer is dumped, so that a failed comparison shows what came instead.
    std::string fails(const std::string& name, const json& args) {
        json answer = call(name, args, false);
        return answer.is_string() ? answer.get<std::string>() : answer.dump();
    }
    std::string create(const std::string& name) {
        return call("create_tournament", {{"name", name}, {"format", "hat"}})["id"];
    }
    fs::path file_of(const std::string& id) const { return data.path() / "tournaments" / (id + ".db"); }
    // Athletes written straight into the tournament's file.
    void add_athletes(const fs::path& file, int count) {
        // The recursive query counts from 1 to `count` and names the rows a1, a2 and so on, so a
        // second call on the same file would repeat ids. A count of 0 still adds one row, since
        // the first SELECT has no condition. The file must hold exactly one tournament for the
        // subselect to name the right one.
        RawDb(file).exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                         std::to_string(count) +
                         ") INSERT INTO athletes (id, name, gender, team, sex, tournament_id) "
                         "SELECT 'a' || i, 'name ' || i, 'female', '', 'female', (SELECT id FROM tournaments) FROM c");
    }

    TempDir data;
    TempDir outside;  // the user's own folders
    // Declared after `data` because it is built from that path; members are destroyed in reverse
    // order, so the host goes before its folder is removed.
    testing::SetUpHost program{data.path()};
};

TEST_F(TournamentFiles, delete_backup_restore_round_trip_keeps_the_content) {
    std::string id = create("Cup");
    call("set_start_course", {{"tournamentId", id}, {"sex", "male"}, {"course", "B"}});
    // Written past the program, while its own connection to the file may still be cached; the
    // backup must hold these rows too.
    add_athletes(file_of(id), 20);
    fs::path backup = outside.path() / "cup backup.db";
    std::ofstream(backup) << "an older file that the backup replaces";
    EXPECT_EQ(call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}}), nullptr);
    auto saved = tournament_content(file_of(id));
    EXPECT_EQ(tournament_content(backup), saved);
    EXPECT_EQ(RawDb(backup).one("PRAGMA integrity_check"), "ok");
    std::string backup_bytes = file_bytes(backup);

    EXPECT_EQ(call("delete_tournament", {{"id", id}}), nullptr);
    EXPECT_FALSE(fs::exists(file_of(id)));
    EXPECT_EQ(call("list_tournaments", json::object()), json::array());
    EXPECT_EQ(call("delete_tournament", {{"id", id}}), nullptr) << "no file is no error";

    // The call passes no id: restore takes it from the first tournament row of the backup, which
    // is why the file comes back under the same name.
    EXPECT_EQ(call("restore_database", {{"srcPath", backup.string()}}), nullptr);
    EXPECT_EQ(tournament_content(file_of(id)), saved);
    EXPECT_EQ(file_bytes(backup), backup_bytes) << "the chosen file is never written";
    json list = call("list_tournaments", json::object());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["startCourseMale"], "B");
    // This also catches a journal, a staging file or a safety copy, since each would be an entry
    // with another name.
    for (const auto& entry : fs::directory_iterator(data.path() / "tournaments"))
        EXPECT_EQ(entry.path().filename(), id + ".db") << "no temporary file is left";
    for (const auto& entry : fs::directory_iterator(outside.path()))
        EXPECT_EQ(entry.path().filename(), "cup backup.db") << "no temporary file is left";
}

// A backup holds what the tournament's file holds (phone and ID numbers, medical notes): like that
// file it is its owner's alone, also in place of a file that others could read.
TEST_F(TournamentFiles, a_backup_is_for_its_owner_alone) {
    // With this mask, a file made with the usual mode 0666 would come out as 0644, readable by
    // others. That makes the 600 below the work of the backup and not of the environment. The mask
    // belongs to the whole process, so it is put back at the end.
    const mode_t umask_before = ::umask(022);
    std::string id = create("Cup");
    // The permission bits in octal, as "600".
    auto mode_of = [](const fs::path& p) {
        std::ostringstream octal;
        octal << std::oct << static_cast<unsigned>(fs::status(p).permissions() & fs::perms::all);
        return octal.str();
    };
    const fs::path fresh = outside.path() / "new backup.db";
    const fs::path earlier = outside.path() / "earlier backup.db";
    std::ofstream(earlier) << "a backup of a version that wrote it for everyone to read";
    // These bits add up to 664. The backup is renamed over this file, so the mode that counts is
    // that of the new file, and nothing of 664 may be carried over.
    fs::permissions(earlier, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write | fs::perms::others_read);
    for (const auto& backup : {fresh, earlier}) {
        SCOPED_TRACE(backup.filename().string());
        EXPECT_EQ(call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}}), nullptr);
        EXPECT_EQ(mode_of(backup), "600");
    }
    ::umask(umask_before);
}

// A crash in the middle of an import leaves uncommitted rows in the tournament file and the hot
// journal that undoes them beside it, until SQLite next opens the file.
constexpr const char* kCrashedImport =
    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
    "INSERT INTO athletes (id, name, gender, team, sex, tournament_id) "
    "SELECT 'crashed-' || i, hex(randomblob(100)), 'male', '', 'male', (SELECT id FROM tournaments) FROM c";

TEST_F(TournamentFiles, a_hot_journal_is_honoured_by_backup_and_goes_with_the_deleted_file) {
    std::string id = create("Cup");
    add_athletes(file_of(id), 5);
    auto committed = tournament_content(file_of(id));
    leave_hot_journal(file_of(id), kCrashedImport);

    fs::path backup = outside.path() / "b.db";
    // The tournament's file itself holds the crashed rows at this point. Copying its bytes alone
    // would take them along; reading it through SQLite first rolls them back with the journal.
    EXPECT_EQ(call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}}), nullptr);
    EXPECT_EQ(RawDb(backup).one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(tournament_content(backup), committed) << "the backup holds no uncommitted row";

    // The backup used up the first journal, so a second crash is staged for the delete.
    leave_hot_journal(file_of(id), kCrashedImport);
    EXPECT_EQ(call("delete_tournament", {{"id", id}}), nullptr);
    EXPECT_TRUE(fs::is_empty(data.path() / "tournaments")) << "the journal goes with the file";

    // A journal that outlived the delete would now lie beside a new file of the same name, and
    // SQLite would play its old pages into it.
    EXPECT_EQ(call("restore_database", {{"srcPath", backup.string()}}), nullptr);
    EXPECT_EQ(tournament_content(file_of(id)), committed);
}

TEST_F(TournamentFiles, restore_never_installs_a_file_beside_a_stale_journal) {
    std::string id = create("Cup");
    add_athletes(file_of(id), 5);
    fs::path backup = outside.path() / "b.db";
    call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}});
    auto saved = tournament_content(backup);
    // The order matters: the backup is taken while the file is sound, and the crash comes after
    // it, so the journal belongs to the file that restore is about to replace.
    leave_hot_journal(file_of(id), kCrashedImport);

    EXPECT_EQ(call("restore_database", {{"srcPath", backup.string()}}), nullptr);
    fs::path journal = file_of(id);
    // Appends to the file name itself; the / operator would make a folder entry below it instead.
    journal += "-journal";
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(RawDb(file_of(id)).one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(tournament_content(file_of(id)), saved);
    EXPECT_EQ(call("list_tournaments", json::object()).size(), 1u);
}

TEST_F(TournamentFiles, restore_refuses_a_copy_that_fails_the_integrity_check_and_replaces_nothing) {
    std::string id = create("Cup");
    add_athletes(file_of(id), 50);
    fs::path bad = outside.path() / "bad.db";
    call("backup_database", {{"tournamentId", id}, {"destPath", bad.string()}});
    {
        // An index whose entries no longer match its definition: every read works, the check does not.
        RawDb raw(bad);
        // The entries are built from the names. The schema text is then changed to speak of `sex`,
        // which does not rebuild them, so the index holds "name 1" where its definition now
        // expects "female".
        raw.exec("CREATE INDEX names ON athletes(name)");
        raw.exec("PRAGMA writable_schema = ON");
        raw.exec("UPDATE sqlite_schema SET sql = 'CREATE INDEX names ON athletes(sex)' WHERE name = 'names'");
    }
    // A new connection is needed here: it reads the changed definition from the file. The argument
    // 1 stops the check at the first complaint, the text that the error is expected to quote.
    std::string complaint = RawDb(bad).one("PRAGMA integrity_check(1)");
    ASSERT_NE(complaint, "ok");
    // The live file moves on after the backup, and its content is read after that. This later
    // state must survive the refused restore.
    call("set_start_course", {{"tournamentId", id}, {"sex", "male"}, {"course", "B"}});
    auto live = tournament_content(file_of(id));

    EXPECT_EQ(fails("restore_database", {{"srcPath", bad.string()}}), damaged_file_text(complaint));
    EXPECT_EQ(tournament_content(file_of(id)), live);
    for (const auto& entry : fs::directory_iterator(data.path() / "tournaments"))
        EXPECT_EQ(entry.path().filename(), id + ".db") << "no temporary file is left";
}

TEST_F(TournamentFiles, restore_from_a_file_being_written_installs_one_consistent_state) {
    std::string id = create("Cup");
    // With this many rows one update rewrites many pages, which gives a copy that ignores SQLite's
    // locks a good chance to mix two rounds.
    add_athletes(file_of(id), 20000);
    fs::path source = outside.path() / "live.db";
    call("backup_database", {{"tournamentId", id}, {"destPath", source.string()}});

    // Another program keeps rewriting every athlete of the file, one transaction at a time.
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        sqlite3* db = nullptr;
        sqlite3_open(source.c_str(), &db);
        // Lets the writer wait up to five seconds for a reader instead of failing at once with a
        // busy error.
        sqlite3_busy_timeout(db, 5000);
        for (int round = 0; !stop; ++round) {
            // Each round marks all rows alike, as in "r7-" followed by 120 hex digits. A single
            // UPDATE outside BEGIN is its own transaction.
            std::string sql = "UPDATE athletes SET name = 'r" + std::to_string(round) + "-' || hex(randomblob(60))";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    // The checks in this loop are EXPECT and not ASSERT: an ASSERT would return while the writer
    // is still running, and destroying a joinable std::thread ends the process.
    for (int i = 0; i < 8; ++i) {
        auto reply = program.call("restore_database", {{"srcPath", source.string()}});
        EXPECT_TRUE(reply.ok) << reply.json;
        EXPECT_EQ(RawDb(file_of(id)).one("PRAGMA integrity_check"), "ok");
        // Cuts the name after its first hyphen, so "r7-4F..." gives "r7-". Rows of two rounds
        // would give two values. Before the first update the names have no hyphen; instr then
        // gives 0 and the prefix is empty for all rows, which also counts as one.
        EXPECT_EQ(RawDb(file_of(id)).one("SELECT COUNT(DISTINCT substr(name, 1, instr(name, '-'))) FROM athletes"), "1")
            << "every row from one write";
    }
    stop = true;
    writer.join();
}

TEST_F(TournamentFiles, backup_refuses_a_target_inside_the_tournaments_folder) {
    std::string a = create("A");
    std::string b = create("B");
    auto before = tournament_content(file_of(b));
    // Another tournament's file, the tournament's own file, a free name in the folder and a path
    // with a "." in it: the refusal depends on the folder, not on whether the target exists or how
    // it is spelled.
    for (const fs::path& target : {file_of(b), file_of(a), data.path() / "tournaments" / "copy.db",
                                   data.path() / "tournaments" / "." / (b + ".db")}) {
        EXPECT_EQ(fails("backup_database", {{"tournamentId", a}, {"destPath", target.string()}}),
                  own_file_target_text(target.string()));
    }
    EXPECT_EQ(tournament_content(file_of(b)), before);
    EXPECT_EQ(call("list_tournaments", json::object()).size(), 2u);
}

TEST_F(TournamentFiles, restore_refuses_what_is_not_a_tournament_file_and_leaves_it_untouched) {
    fs::path text = outside.path() / "notes.db";
    std::ofstream(text) << "plain text, not a database\n";
    fs::path other = outside.path() / "other-app.db";
    // A sound database of some other program. Opening the staged copy adds the missing tables, so
    // what gives it away is that no tournament row is found in it.
    RawDb(other).exec("CREATE TABLE settings (k TEXT, v TEXT); INSERT INTO settings VALUES ('a', 'b');");
    fs::path empty = outside.path() / "empty.db";
    // SQLite takes an empty file for an empty database, so it passes the integrity check and ends
    // in the same refusal as the other program's file.
    std::ofstream(empty).close();
    std::map<fs::path, std::string> before;
    for (const auto& p : {text, other, empty}) before[p] = file_bytes(p);

    EXPECT_EQ(fails("restore_database", {{"srcPath", text.string()}}), "file is not a database");
    EXPECT_EQ(fails("restore_database", {{"srcPath", other.string()}}), "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Tallyrook");
    EXPECT_EQ(fails("restore_database", {{"srcPath", empty.string()}}), "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Tallyrook");
    for (const auto& [p, bytes] : before) EXPECT_EQ(file_bytes(p), bytes) << p;

    fs::path missing = outside.path() / "missing.db";
    EXPECT_EQ(fails("restore_database", {{"srcPath", missing.string()}}), "No such file or directory (os error 2)");
    // SQLite can create a file that it is asked to open, so a failed restore must be shown not to
    // leave one at the chosen path.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(data.path() / "tournaments")) << "no temporary file is left";
}

TEST_F(TournamentFiles, relative_paths_bad_ids_and_missing_files_are_refused) {
    std::string id = create("Cup");
    EXPECT_EQ(fails("backup_database", {{"tournamentId", id}, {"destPath", "backup.db"}}),
              "ตำแหน่งไฟล์ต้องเป็นพาธเต็ม: backup.db");
    EXPECT_EQ(fails("restore_database", {{"srcPath", "tournaments/x.db"}}), "ตำแหน่งไฟล์ต้องเป็นพาธเต็ม: tournaments/x.db");
    // The destination is a full path, so the refusal comes from the id, which is checked before
    // the destination is looked at.
    EXPECT_EQ(fails("backup_database", {{"tournamentId", "..\\x"}, {"destPath", "/tmp/x.db"}}),
              "tournament id ไม่ถูกต้อง: ..\\x");
    EXPECT_EQ(fails("delete_tournament", {{"id", ""}}), "tournament id ไม่ถูกต้อง: ");
    // The id is well formed but has no file. Backup must report that instead of letting SQLite
    // create an empty tournament to copy.
    EXPECT_EQ(fails("backup_database", {{"tournamentId", "gone"}, {"destPath", (outside.path() / "g.db").string()}}),
              "No such file or directory (os error 2)");
}

TEST_F(TournamentFiles, after_a_backup_the_next_command_reopens_the_file) {
    std::string id = create("Cup");
    fs::path backup = outside.path() / "b.db";
    call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}});
    // With the cached connection closed, the file on disk is what the next command sees.
    RawDb(file_of(id)).exec("UPDATE tournaments SET name = 'Changed on disk'");
    EXPECT_EQ(call("list_tournaments", json::object())[0]["name"], "Changed on disk");

    // The listing has opened the file again, so another backup is needed to close that connection.
    // With it still open, a command could go on writing to the removed file, which lives on until
    // its last handle is closed.
    call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}});
    fs::remove(file_of(id));
    EXPECT_EQ(fails("update_tournament", {{"tournamentId", id}, {"name", "X"}}),
              "ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (" + id + ".db)");
}

// Has two halves: first the lock must be held while the tournament is read, then it must be free
// while the copy is written.
TEST_F(TournamentFiles, a_backup_reads_its_tournament_under_the_lock_and_writes_the_copy_holding_no_command) {
    std::string id = create("Cup");
    std::string other = create("Other");
    add_athletes(file_of(id), 50);
    const auto saved = tournament_content(file_of(id));
    fs::path backup = outside.path() / "b.db";
    {
        // Another process writes the tournament's file: the backup waits for it (SQLite's busy
        // wait), and meanwhile no command of the program can touch a tournament.
        RawDb holder(file_of(id));
        // Keeps other connections from reading or writing the file until the COMMIT below, so the
        // backup stops at its read.
        holder.exec("BEGIN EXCLUSIVE");
        // launch::async forces a thread of its own; with the default policy the call might not
        // start before get().
        auto backing_up = std::async(std::launch::async, [&] {
            return call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}});
        });
        bool held = false;
        // Ends when a probe finds the lock taken or when the backup is done. The second case
        // leaves `held` false and fails the check after the loop, instead of looping for ever.
        while (!held && backing_up.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // Answers at once while the lock is free.
            auto probe = std::async(std::launch::async, [&] { return program.host().state()->connections.marked(); });
            // A free lock lets the probe answer well within half a second; a timeout is read as
            // the backup holding the lock.
            held = probe.wait_for(std::chrono::milliseconds(500)) == std::future_status::timeout;
            // Must come before probe.get(): the probe waits for the lock, the backup that holds it
            // waits for this transaction, and without the COMMIT that chain would last until
            // SQLite's busy wait runs out.
            if (held) holder.exec("COMMIT");
            probe.get();
            // Not yet: a moment for the backup to get to the lock, instead of a thread a turn.
            if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(held) << "the backup waited for the tournament's file without the lock";
        EXPECT_EQ(backing_up.get(), nullptr);
    }
    EXPECT_EQ(tournament_content(backup), saved);

    // While the copy is written (stopped before its rename), every command goes on.
    testing::FaultyReplacements faults;
    // Halts the next backup with its copy written but not yet renamed, the stretch in which a slow
    // stick or share would keep it.
    faults.stop_before_rename();
    auto backing_up = std::async(std::launch::async, [&] {
        return call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}});
    });
    ASSERT_TRUE(faults.wait_until_stopped());
    auto listed = std::async(std::launch::async, [&] { return call("list_tournaments", json::object()); });
    // The answer is stored and checked after release(). A check that left the test here would keep
    // the backup stopped, and the future's destructor waits for its thread.
    const bool answered = listed.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    faults.release();
    EXPECT_TRUE(answered) << "a command waited for the copy to be written";
    EXPECT_EQ(listed.get().size(), 2u);
    EXPECT_EQ(backing_up.get(), nullptr);
    EXPECT_EQ(call("get_athletes", {{"tournamentId", other}}), json::array());
}

TEST_F(TournamentFiles, restoring_an_old_backup_leaves_it_as_it_was_and_adds_a_current_tournament) {
    fs::path old = outside.path() / "old.db";
    // Lacks several tables and columns of the current schema and holds one card, so the open of
    // the staged copy both migrates it and makes a safety copy, which restore has to remove again.
    RawDb(old).exec(
        "CREATE TABLE tournaments (id TEXT PRIMARY KEY, name TEXT NOT NULL, event_date TEXT, created_at DATETIME);"
        "CREATE TABLE athletes (id TEXT PRIMARY KEY, name TEXT NOT NULL, gender TEXT NOT NULL, team TEXT NOT NULL,"
        " pair TEXT, created_at DATETIME, tournament_id TEXT);"
        "CREATE TABLE match_results (id TEXT PRIMARY KEY, athlete_id TEXT NOT NULL, match_date TEXT NOT NULL,"
        " tournament_id TEXT);"
        "INSERT INTO tournaments (id, name) VALUES ('old1', 'Old');"
        "INSERT INTO athletes VALUES ('a', 'A', 'male', '', NULL, NULL, 'old1');"
        "INSERT INTO match_results VALUES ('m', 'a', '2020-01-01', 'old1');");
    std::string before = file_bytes(old);
    EXPECT_EQ(call("restore_database", {{"srcPath", old.string()}}), nullptr);
    EXPECT_EQ(file_bytes(old), before);
    EXPECT_FALSE(fs::exists(outside.path() / "old.before-0.6.0.db.bak"));
    RawDb restored(file_of("old1"));
    EXPECT_EQ(restored.one("SELECT COUNT(*) FROM pragma_table_info('match_results') WHERE name = 'event'"), "1");
    EXPECT_EQ(restored.one("SELECT match_date FROM match_dates"), "2020-01-01");
    for (const auto& entry : fs::directory_iterator(data.path() / "tournaments"))
        EXPECT_EQ(entry.path().filename(), "old1.db") << "no temporary file or copy of it is left";
}

}  // namespace
}  // namespace tallyrook
