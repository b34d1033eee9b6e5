#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "core/dispatcher.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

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

}  // namespace
}  // namespace tallyrook
