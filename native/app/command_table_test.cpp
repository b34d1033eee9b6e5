#include "app/command_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/dispatcher.h"
#include "testing/test_support.h"
#include "testing/workbook_fixtures.h"
#include "update/test_publisher.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// web/src/platform/command-names.json is the one list of the commands, each with its argument
// keys in reading order; the web side's command map is held to its names by the TypeScript type
// check (web/src/platform/commands.ts).
TEST(CommandTable, registered_commands_are_the_listed_names_with_their_argument_keys) {
    std::ifstream in(TALLYROOK_COMMAND_NAMES);
    ASSERT_TRUE(in) << TALLYROOK_COMMAND_NAMES;
    auto listed = nlohmann::json::parse(in).get<std::map<std::string, std::vector<std::string>>>();
    std::set<std::string> registered;
    for (const auto& c : all_commands()) {
        std::string name(c.name);
        registered.insert(name);
        auto found = listed.find(name);
        if (found == listed.end()) {
            ADD_FAILURE() << name << " is registered but not in command-names.json: add it with its argument keys";
            continue;
        }
        std::vector<std::string> keys(c.keys.begin(), c.keys.end());
        EXPECT_EQ(keys, found->second) << name << " registers other argument keys than command-names.json lists";
    }
    for (const auto& [name, keys] : listed)
        if (!registered.contains(name))
            ADD_FAILURE() << name << " is in command-names.json but no subsystem registers it (its commands.cpp)";
    testing::FakeHost host;
    EXPECT_NO_THROW(Dispatcher(host, all_commands()));
}

// A file the user picks may sit on a share that never answers: each command that opens one
// runs on a thread of its own, so that it cannot hold the workers of every other command.
TEST(CommandTable, commands_that_open_a_picked_file_run_on_their_own_thread) {
    const std::set<std::string_view> file_keys = {"path", "destPath", "srcPath"};
    for (const auto& c : all_commands()) {
        bool opens_file = std::any_of(c.keys.begin(), c.keys.end(), [&](auto k) { return file_keys.contains(k); });
        EXPECT_EQ(c.own_thread, opens_file) << c.name;
    }
}

// Every file under `folder` with its bytes and its inode (a file replaced whole by equal bytes
// is a new file all the same).
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] =
            std::to_string(st.st_ino) + ":" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The names of the files made, removed or changed between two looks at a folder.
std::vector<std::string> changed_files(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after) {
    std::set<std::string> names;
    for (const auto* files : {&before, &after})
        for (const auto& [name, bytes] : *files) names.insert(name);
    std::vector<std::string> changed;
    for (const auto& name : names)
        if (!before.contains(name) || !after.contains(name) || before.at(name) != after.at(name))
            changed.push_back(name);
    return changed;
}

// A window that closes, and the program that ends, drop the answers of the commands that change
// nothing: run against a data folder holding a tournament with something in each of its tables,
// the configuration and the prize formulas, each leaves every file as it was, there and in a
// folder of its own that holds the files its path arguments name. A command that reads a picked
// file before it changes anything changes nothing while its read fails.
TEST(CommandTable, commands_that_change_nothing_leave_every_file_as_it_was) {
    testing::TempDir tmp;
    testing::Publisher publisher;
    const fs::path data = tmp.path() / "data";
    const fs::path workbook = tmp.path() / "สูตร.xlsx";
    const fs::path not_a_workbook = tmp.path() / "ไม่ใช่สมุดงาน.xlsx";
    const fs::path other = tmp.path() / "อื่น.xlsx";
    std::ofstream(not_a_workbook) << "not a workbook";
    std::string tid;
    {
        testing::SetUpHost program(data);
        auto ok = [&](const std::string& name, json args) {
            auto r = program.call(name, std::move(args));
            EXPECT_TRUE(r.ok) << name << ": " << r.json;
            return json::parse(r.json);
        };
        ok("get_app_config", json::object());
        tid = ok("create_tournament", {{"name", "Cup"}, {"eventDate", "2026-04-04"}, {"venue", nullptr}, {"format", "open"}})["id"];
        std::string athlete = ok("add_athlete", {{"tournamentId", tid}, {"name", "สมปอง"}, {"age", 30}, {"sex", "male"},
                                                 {"address", nullptr}, {"province", "ตาก"}, {"phone", nullptr},
                                                 {"idCard", nullptr}, {"matchType", "บุคคล"}, {"medicalCondition", "ไม่มี"}})["id"];
        ok("create_match_date", {{"tournamentId", tid}, {"matchDate", "2026-04-04"}});
        ok("set_gate_score", {{"tournamentId", tid}, {"athleteId", athlete}, {"matchDate", "2026-04-04"}, {"event", ""},
                              {"teamId", nullptr}, {"course", "A"}, {"gateNumber", 1}, {"strokes", 3}});
        ok("set_practice_score", {{"tournamentId", tid}, {"athleteId", athlete}, {"roundNumber", 1}, {"score", 30}});
        ok("save_sponsors", {{"tournamentId", tid}, {"sponsors", {{{"name", "ร้านค้า"}, {"amount", 5000}}}}});
        ok("save_prize_config", {{"tournamentId", tid}, {"category", "บุคคล"}, {"sponsorAmount", 5000}, {"feePerPerson", 100},
                                 {"athleteCount", 1}, {"buckets", {{{"label", "รางวัล"}, {"percentage", 100.0}, {"editable", true}, {"removable", false}}}}});
        ok("export_prize_formula_template", {{"path", workbook.string()}});
        ok("import_prize_formula", {{"path", workbook.string()}});
        // A second formula after it, which importing the first again would move behind it.
        testing::write_xlsx_fixture(other, {{"สูตร", {testing::text_cell(0, 0, "ชื่อรางวัล"), testing::text_cell(0, 1, "บาท"),
                                                    testing::text_cell(1, 0, "ชมเชย"), testing::int_cell(1, 1, 100)}}});
        ok("import_prize_formula", {{"path", other.string()}});
    }
    const std::map<std::string, json> arguments = {
        {"tournamentId", tid},
        {"primaryCategory", "บุคคล"},
        {"category", "บุคคล"},
        {"manifest", publisher.manifest(testing::offer("9.0.0", std::string(64, 'a'), 5).dump())},
    };
    // The files that path arguments name: a workbook other than what the program writes, or for a
    // command that reads first a file it cannot read; and a file a backup would make.
    const std::map<std::string, fs::path> readable = {{"path", other}, {"srcPath", other}, {"destPath", "สำรอง.db"}};
    const std::map<std::string, fs::path> unreadable = {{"path", not_a_workbook}, {"srcPath", not_a_workbook}};
    auto before = files_under(data);
    // A program started afresh, so that every tournament file is opened anew.
    testing::SetUpHost program(data);
    program.host().update_key = publisher.key();
    for (const auto& c : all_commands()) {
        if (c.changes == Changes::Something) continue;
        const fs::path picked = tmp.path() / "picked" / std::string(c.name);
        fs::create_directories(picked);
        const auto& files = c.changes == Changes::Nothing ? readable : unreadable;
        json args = json::object();
        for (auto key : c.keys) {
            if (auto file = files.find(std::string(key)); file != files.end()) {
                fs::path path = picked / file->second.filename();
                if (fs::exists(file->second)) fs::copy_file(file->second, path);
                args[std::string(key)] = path.string();
                continue;
            }
            auto value = arguments.find(std::string(key));
            ASSERT_NE(value, arguments.end())
                << c.name << " is taken for a read: give this test an argument for " << key;
            args[std::string(key)] = value->second;
        }
        auto picked_before = files_under(picked);
        auto reply = program.call(std::string(c.name), args);
        EXPECT_EQ(reply.ok, c.changes == Changes::Nothing) << c.name << ": " << reply.json;
        auto after = files_under(data);
        EXPECT_EQ(changed_files(before, after), std::vector<std::string>{}) << c.name << " changed these files";
        EXPECT_EQ(changed_files(picked_before, files_under(picked)), std::vector<std::string>{})
            << c.name << " changed these files of the folder its paths name";
        before = std::move(after);
    }
}

}  // namespace
}  // namespace tallyrook
