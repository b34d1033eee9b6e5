#include "model/own_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/setup.h"
#include "model/texts.h"
#include "store/test_sql.h"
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
    void SetUp() override {
        data = testing::place_program(host, root.path());
        std::ofstream(*host.exe) << "the program";
        std::ofstream(beside_program(*host.exe, kOldProgramExtension)) << "the program before";
        ASSERT_TRUE(setup_app(host).ok());
        ASSERT_TRUE(call("get_app_config", json::object()).ok);
        auto created = call("create_tournament", {{"name", "Cup"}, {"format", "hat"}});
        ASSERT_TRUE(created.ok) << created.json;
        id = json::parse(created.json)["id"];
        outside = root.path() / "outside";
        fs::create_directories(outside);
    }

    Reply call(const std::string& name, const json& args) { return caller.call(name, args); }
    fs::path tournament_file() const { return data / "tournaments" / (id + ".db"); }

    // Every file of the program folder and of the user's folder, with its bytes.
    std::map<fs::path, std::string> files() const {
        std::map<fs::path, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(root.path()))
            if (entry.is_regular_file()) all[entry.path()] = file_bytes(entry.path());
        return all;
    }

    testing::TempDir root;
    testing::FakeHost host;
    testing::Caller caller{host};
    fs::path data, outside;
    std::string id;
};

TEST_F(OwnFiles, a_write_target_is_refused_however_it_names_an_own_file) {
    fs::create_directories(outside / "sub");
    fs::create_directory_symlink(data, outside / "data-link");
    fs::create_symlink(data / "config.json", outside / "config-link.json");
    fs::create_hard_link(data / "config.json", outside / "config-copy.json");
    fs::create_hard_link(tournament_file(), outside / "cup-copy.db");
    fs::create_directories(host.per_user.value());
    const fs::path exe = *host.exe;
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
        (data / "tournaments" / "sub" / ".." / ".." / "config.json").string(),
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
    for (const fs::path& path : {outside / "backup.db", outside / "config.json", data / "notes.txt",
                                 exe.parent_path() / "tallyrook-backup.db", outside / "data-link" / "export.csv"})
        EXPECT_TRUE(file_to_write(host, path.string()).ok()) << path;
}

TEST_F(OwnFiles, a_path_holding_nul_is_refused_by_every_command_and_nothing_is_read_or_written) {
    // Files the cut names would reach: a backup and a template workbook, both valid.
    ASSERT_TRUE(call("backup_database", {{"tournamentId", id}, {"destPath", (outside / "b.db").string()}}).ok);
    ASSERT_TRUE(call("export_prize_formula_template", {{"path", (outside / "t.xlsx").string()}}).ok);
    ASSERT_TRUE(call("delete_tournament", {{"id", id}}).ok);
    const auto before = files();

    const json sheets = json::array({{{"name", "S"}, {"title", json::array()}, {"headers", {"h"}}, {"rows", {{1}}}}});
    auto cut = [&](const std::string& name, const std::string& rest) {
        return (outside / name).string() + std::string(1, '\0') + rest;
    };
    struct Case {
        std::string command;
        json args;
        std::string path;
    };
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

TEST_F(OwnFiles, every_command_that_writes_a_chosen_file_refuses_the_programs_own_files) {
    const auto before = files();
    const fs::path targets[] = {
        data / "config.json",
        data / "tournaments" / ".." / "prize-formulas.json",
        tournament_file(),
        beside_program(*host.exe, kOldProgramExtension),
    };
    const json sheets = json::array({{{"name", "S"}, {"title", json::array()}, {"headers", {"h"}}, {"rows", {{1}}}}});
    for (const auto& target : targets) {
        const std::string path = target.string();
        const std::pair<std::string, json> writes[] = {
            {"backup_database", {{"tournamentId", id}, {"destPath", path}}},
            {"export_xlsx", {{"path", path}, {"sheets", sheets}}},
            {"export_csv", {{"path", path}, {"content", "a,b"}}},
            {"export_prize_formula_template", {{"path", path}}},
        };
        for (const auto& [command, args] : writes)
            EXPECT_EQ(call(command, args).json, json(own_file_target_text(path)).dump()) << command << " " << path;
    }
    EXPECT_EQ(files(), before) << "no file was written, none left beside them";
    EXPECT_TRUE(call("get_app_config", json::object()).ok);
}

}  // namespace
}  // namespace tallyrook
