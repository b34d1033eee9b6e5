#include "app/command_table.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tallyrook
