/*
 * Checks that a path chosen for writing is refused when it leads to one of the program's own
 * files, whether by plain name, link, bind mount or "..", and that ordinary files beside them are
 * still accepted. The fixture lays out a program in a temporary folder, starts it and creates a
 * tournament. Tests then either ask file_to_write directly or send whole commands, and compare the
 * refusal text. Where commands run, a snapshot of the tree taken before them must equal one taken
 * after, so a refusal that had already touched the disk would fail too.
 */
#include "model/own_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "model/texts.h"
#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::file_bytes;

// A program in a temporary folder, set up as at start: its data directory is "data" beside it,
// with one tournament and the configuration in it, and an "exe.old" copy beside the program.
// The user's own folder is `outside`.
class OwnFiles : public ::testing::Test {
  protected:
    // The order matters: place_program gives `host` and `data` their values, arrange() may then
    // swap folders for links, and only afterwards does the program start and create its files, so
    // they land behind those links. An assertion that fails here ends SetUp and gtest skips the
    // test body.
    void SetUp() override {
        data = testing::place_program(host, root.path());
        arrange();
        std::ofstream(*host.exe) << "the program";
        std::ofstream(beside_program(*host.exe, kOldProgramExtension)) << "the program before";
        ASSERT_TRUE(testing::start_program(host).ok());
        // config.json has to be on disk when SetUp ends: a test makes a hard link to it, and
        // create_hard_link throws when its target is missing.
        ASSERT_TRUE(call("get_app_config", json::object()).ok);
        auto created = call("create_tournament", {{"name", "Cup"}, {"format", "hat"}});
        ASSERT_TRUE(created.ok) << created.json;
        // The id is also the stem of the tournament's file name, which tournament_file() relies
        // on.
        id = json::parse(created.json)["id"];
        outside = root.path() / "outside";
        fs::create_directories(outside);
    }

    // What a test changes in the program's folder before the program starts.
    virtual void arrange() {}

    Reply call(const std::string& name, const json& args) { return caller.call(name, args); }
    fs::path tournament_file() const { return data / "tournaments" / (id + ".db"); }

    // Every file of the program folder and of the user's folder, with its bytes.
    std::map<fs::path, std::string> files() const {
        // The iterator does not descend into linked folders, so files in a linked data folder are
        // listed once, under their real place. Comparing two of these maps shows a file added,
        // removed or changed, but not a new empty folder.
        std::map<fs::path, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(root.path()))
            if (entry.is_regular_file()) all[entry.path()] = file_bytes(entry.path());
        return all;
    }

    // The declaration order is needed: `caller` is built on `host`, and destruction runs
    // backwards, so the caller goes before the host and the temporary folder goes last.
    testing::TempDir root;
    testing::FakeHost host;
    testing::Caller caller{host};
    fs::path data, outside;
    std::string id;
};

TEST_F(OwnFiles, a_write_target_is_refused_however_it_names_an_own_file) {
    // "sub" must really exist, because the system resolves "sub/../.." through the folder itself;
    // a missing one would make the open fail.
    fs::create_directories(outside / "sub");
    fs::create_directory_symlink(data, outside / "data-link");
    fs::create_symlink(data / "config.json", outside / "config-link.json");
    fs::create_hard_link(data / "config.json", outside / "config-copy.json");
    fs::create_hard_link(tournament_file(), outside / "cup-copy.db");
    // The folder must exist for the check to be reached: when file_to_write cannot open the folder
    // it skips the check and returns a target that fails later, in replace().
    fs::create_directories(host.per_user.value());
    const fs::path exe = *host.exe;
    // Several of these files do not exist, such as "new.db" and the "exe.new" copy, so they can be
    // recognised only by folder and name. "config-copy.json" and "cup-copy.db" are the reverse:
    // folder and name are the user's, and the inode gives them away. For "config-link.json" the
    // link's own inode is unknown, so the match comes from following it.
    const std::string own[] = {
        (data / "config.json").string(),
        (data / "config.json.tmp-1234").string(),
        (data / "prize-formulas.json").string(),
        (data / "tallyrook.db").string(),
        (data / "tallyrook-old-combined-2.db").string(),
        (data / ".write-test").string(),
        (data / "tournaments" / "new.db").string(),
        tournament_file().string(),
        (data / "tournaments" / "." / (id + ".db")).string(),
        (data / "tournaments" / ".." / ".." / "data" / "config.json").string(),
        (outside / "sub" / ".." / ".." / "bin" / "data" / "config.json").string(),
        (outside / "data-link" / "tournaments" / "x.db").string(),
        (outside / "config-link.json").string(),
        (outside / "config-copy.json").string(),
        (outside / "cup-copy.db").string(),
        (*host.per_user / "config.json").string(),
        exe.string(),
        beside_program(exe, kNewProgramExtension).string(),
        beside_program(exe, kOldProgramExtension).string(),
    };
    for (const auto& path : own) {
        auto checked = file_to_write(host, path);
        ASSERT_FALSE(checked.ok()) << path;
        EXPECT_EQ(checked.error(), own_file_target_text(path));
    }
    // Near misses that must pass: an own name in a foreign folder (outside/config.json), a foreign
    // name in the data folder (notes.txt, also through the link), and a name beside the program
    // that merely starts like it. file_to_write opens the folder but creates no file, so nothing
    // is left behind.
    for (const fs::path& path : {outside / "backup.db", outside / "config.json", data / "notes.txt",
                                 exe.parent_path() / "tallyrook-backup.db", outside / "data-link" / "export.csv"})
        EXPECT_TRUE(file_to_write(host, path.string()).ok()) << path;
}

TEST_F(OwnFiles, a_path_holding_nul_is_refused_by_every_command_and_nothing_is_read_or_written) {
    // Files the cut names would reach: a backup and a template workbook, both valid.
    ASSERT_TRUE(call("backup_database", {{"tournamentId", id}, {"destPath", (outside / "b.db").string()}}).ok);
    ASSERT_TRUE(call("export_prize_formula_template", {{"path", (outside / "t.xlsx").string()}}).ok);
    // With the tournament deleted, an empty list at the end proves that the backup was not
    // restored. It also means that backup_database below names a tournament that is gone, so the
    // expected text requires the path to be refused first.
    ASSERT_TRUE(call("delete_tournament", {{"id", id}}).ok);
    const auto before = files();

    const json sheets = json::array({{{"name", "S"}, {"title", json::array()}, {"headers", {"h"}}, {"rows", {{1}}}}});
    // The NUL is added as a one-character string because a "\0" literal would be taken as an empty
    // C string and add nothing. cut("b.db", ".bak") gives "b.db", NUL, ".bak", which the system
    // would read as "b.db"; an empty `rest` leaves the NUL as the last character.
    auto cut = [&](const std::string& name, const std::string& rest) {
        return (outside / name).string() + std::string(1, '\0') + rest;
    };
    struct Case {
        std::string command;
        json args;
        std::string path;
    };
    // The reading commands get names whose cut form exists (b.db, t.xlsx), so a cut path would
    // succeed. The exports get names whose cut form does not exist yet, so a cut path would show
    // as a new file in the snapshot.
    const Case cases[] = {
        {"backup_database", {{"tournamentId", id}}, cut("b.db", ".bak")},
        {"restore_database", json::object(), cut("b.db", ".bak")},
        {"export_xlsx", {{"sheets", sheets}}, cut("x.xlsx", ".txt")},
        {"export_csv", {{"content", "a,b"}}, cut("x.csv", ".txt")},
        {"export_prize_formula_template", json::object(), cut("t2.xlsx", "")},
        {"read_xlsx_sheets", json::object(), cut("t.xlsx", ".x")},
        {"import_prize_formula", json::object(), cut("t.xlsx", "")},
    };
    for (const auto& c : cases) {
        json args = c.args;
        // The commands name their path argument differently: "destPath" for the backup, "srcPath"
        // for the restore, "path" for the others.
        args[c.command == "backup_database"    ? "destPath"
             : c.command == "restore_database" ? "srcPath"
                                               : "path"] = c.path;
        auto reply = call(c.command, args);
        EXPECT_FALSE(reply.ok) << c.command;
        EXPECT_EQ(reply.json, json(path_with_nul_text(c.path)).dump()) << c.command;
    }
    EXPECT_EQ(files(), before) << "no file was written";
    EXPECT_EQ(call("list_tournaments", json::object()).json, "[]") << "nothing was restored";
    EXPECT_EQ(call("list_prize_formulas", json::object()).json, "[]") << "nothing was imported";
}

// Every command that writes a file the user names, writing `path`, run on this thread: the
// command and its reply.
std::vector<std::pair<std::string, Reply>> write_with_every_command(Host& host, const std::string& id,
                                                                    const std::string& path) {
    const json sheets = json::array({{{"name", "S"}, {"title", json::array()}, {"headers", {"h"}}, {"rows", {{1}}}}});
    const std::pair<const char*, json> calls[] = {
        {"backup_database", {{"tournamentId", id}, {"destPath", path}}},
        {"export_xlsx", {{"path", path}, {"sheets", sheets}}},
        {"export_csv", {{"path", path}, {"content", "a,b"}}},
        {"export_prize_formula_template", {{"path", path}}},
    };
    std::vector<std::pair<std::string, Reply>> replies;
    // Staying on this thread matters for the bind mount test: on Linux a mount namespace belongs
    // to a thread, and one already running elsewhere would not see the mounts.
    for (const auto& [command, args] : calls) replies.emplace_back(command, testing::run_here(host, command, args));
    return replies;
}

// The failure text of a reply that failed.
std::string failure_of(const Reply& reply) { return json::parse(reply.json).get<std::string>(); }

// How the program's data folder is reached: plainly, or with the data folder or its
// `tournaments` folder a symbolic link to a folder elsewhere (a USB stick, a synced folder).
enum class Reach { plain, linked_data, linked_tournaments };

class OwnFilesReached : public OwnFiles, public ::testing::WithParamInterface<Reach> {
  protected:
    // remove() takes away an empty folder and throws on a full one, so the data folder must still
    // be empty here. `stick` lies under `root`, which keeps its files within the snapshots.
    void arrange() override {
        stick = root.path() / "stick";
        fs::create_directories(stick);
        if (GetParam() == Reach::linked_data) {
            fs::remove(data);
            fs::create_directory_symlink(stick, data);
        } else if (GetParam() == Reach::linked_tournaments) {
            fs::create_directory_symlink(stick, data / "tournaments");
        }
    }

    // Own files named by their plain path and, when a folder is linked, by the linked one.
    std::vector<fs::path> own_targets() const {
        std::vector<fs::path> targets = {data / "config.json", data / "prize-formulas.json",
                                         tournament_file(), data / "tournaments" / "new.db",
                                         beside_program(*host.exe, kOldProgramExtension)};
        // Here `stick` is the data folder itself, so the tournaments lie one level below it.
        if (GetParam() == Reach::linked_data)
            targets.insert(targets.end(), {stick / "config.json", stick / "prize-formulas.json",
                                           stick / "tournaments" / (id + ".db"), stick / "tournaments" / "new.db"});
        // Here `stick` is the tournaments folder itself, where any name is refused, the "-journal"
        // file included.
        if (GetParam() == Reach::linked_tournaments)
            targets.insert(targets.end(), {stick / (id + ".db"), stick / "new.db", stick / (id + ".db-journal")});
        return targets;
    }

    fs::path stick;
};

TEST_P(OwnFilesReached, every_command_that_writes_a_chosen_file_refuses_the_programs_own_files) {
    const auto before = files();
    for (const auto& target : own_targets()) {
        const std::string path = target.string();
        for (const auto& [command, reply] : write_with_every_command(host, id, path)) {
            ASSERT_FALSE(reply.ok) << command << " wrote " << path;
            EXPECT_EQ(failure_of(reply), own_file_target_text(path)) << command;
        }
    }
    EXPECT_EQ(files(), before) << "no file was written, none left beside them";
    EXPECT_TRUE(call("get_app_config", json::object()).ok);
    auto listed = call("list_tournaments", json::object());
    ASSERT_TRUE(listed.ok) << listed.json;
    // The tournament is still listed, so the refused commands left the program able to read its
    // data.
    EXPECT_EQ(json::parse(listed.json).size(), 1u);
    // A file of the user's beside them is written.
    EXPECT_TRUE(call("export_csv", {{"path", (outside / "export.csv").string()}, {"content", "a"}}).ok);
}

// The names are indexed by the enum's value, so they must keep the order of Reach; a new value
// needs a name here and a place in the list below.
std::string reach_name(const ::testing::TestParamInfo<Reach>& info) {
    static const char* const names[] = {"plain", "linked_data", "linked_tournaments"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Reaches, OwnFilesReached,
                         ::testing::Values(Reach::plain, Reach::linked_data, Reach::linked_tournaments), reach_name);

TEST_F(OwnFiles, own_files_reached_through_bind_mounts_are_refused_by_every_command) {
    const fs::path data_mount = outside / "data-mount";
    const fs::path tournaments_mount = outside / "tournaments-mount";
    const fs::path program_mount = outside / "program-mount";
    for (const auto& dir : {data_mount, tournaments_mount, program_mount}) fs::create_directories(dir);
    const auto before = files();
    // A bind mount keeps device and inode, which is what the check compares. `tournaments_mount`
    // has to be recognised by its own identity, since ".." from there leads to `outside` and not
    // to the data folder. "tallyrook.exe.new" does not exist and is matched by the program
    // folder's identity plus the name.
    const std::vector<fs::path> targets = {
        data / "config.json",
        tournament_file(),
        data_mount / "config.json",
        data_mount / "prize-formulas.json",
        data_mount / "tournaments" / (id + ".db"),
        tournaments_mount / (id + ".db"),
        tournaments_mount / "new.db",
        program_mount / "tallyrook",
        program_mount / "tallyrook.exe.new",
        program_mount / "data" / "config.json",
    };
    // Replies are gathered inside the mounts and judged afterwards, because a failed ASSERT within
    // the lambda would leave only the lambda and not the test.
    std::vector<std::tuple<fs::path, std::string, Reply>> outcomes;
    auto unavailable = testing::with_private_mounts(
        {{"bind", data, data_mount}, {"bind", data / "tournaments", tournaments_mount},
         {"bind", host.exe->parent_path(), program_mount}},
        [&] {
            for (const auto& target : targets)
                for (auto& [command, reply] : write_with_every_command(host, id, target.string()))
                    outcomes.emplace_back(target, command, std::move(reply));
        });
    if (unavailable) GTEST_SKIP() << "bind mounts need root and a private mount namespace: " << *unavailable;
    // Four writing commands for each target; a smaller count would mean that the loop below passes
    // without having checked everything.
    ASSERT_EQ(outcomes.size(), targets.size() * 4);
    for (const auto& [target, command, reply] : outcomes) {
        ASSERT_FALSE(reply.ok) << command << " wrote " << target;
        EXPECT_EQ(failure_of(reply), own_file_target_text(target.string())) << command;
    }
    // The mounts must be out of sight again by now, or their files would be listed a second time
    // under the mount folders.
    EXPECT_EQ(files(), before) << "no file was written, none left beside them";
    EXPECT_TRUE(call("get_app_config", json::object()).ok);
}

TEST_F(OwnFiles, a_folder_swapped_for_a_link_after_the_check_does_not_redirect_the_write) {
    fs::create_directories(outside / "exports");
    // The file is named like the tournament's own, so a write that followed the path again after
    // the swap would replace the tournament itself.
    const std::string path = (outside / "exports" / (id + ".db")).string();
    auto target = file_to_write(host, path);
    ASSERT_TRUE(target.ok()) << target.error();
    // Between the check and the write, the checked folder goes and a link to the tournaments
    // folder takes its name.
    fs::rename(outside / "exports", outside / "moved");
    // Renaming keeps the folder's inode, so the handle held by `target` now stands for
    // outside/moved, while the old path leads to the tournaments folder.
    fs::create_directory_symlink(data / "tournaments", outside / "exports");
    const auto tournament = file_bytes(tournament_file());

    ASSERT_TRUE(target->replace("the user's file").ok());
    EXPECT_EQ(file_bytes(outside / "moved" / (id + ".db")), "the user's file") << "written where it was checked";
    EXPECT_EQ(file_bytes(tournament_file()), tournament);
    // Comparing the whole listing also catches a temporary file left there, which the byte
    // comparison of the tournament would miss.
    std::vector<fs::path> in_tournaments;
    for (const auto& entry : fs::directory_iterator(data / "tournaments")) in_tournaments.push_back(entry.path());
    EXPECT_EQ(in_tournaments, std::vector<fs::path>{tournament_file()}) << "nothing left in the tournaments folder";
}

}  // namespace
}  // namespace tallyrook
