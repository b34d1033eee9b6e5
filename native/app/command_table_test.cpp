#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "core/dispatcher.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

// Every command the page may call, with its argument keys in reading order. A registered
// command must appear here with exactly these keys.
const std::map<std::string_view, std::vector<std::string_view>>& command_surface() {
    static const std::map<std::string_view, std::vector<std::string_view>> surface = {
        {"get_app_config", {}},
        {"save_age_divisions", {"divisions"}},
        {"initialize_database", {}},
        {"list_tournaments", {}},
        {"create_tournament", {"name", "eventDate", "venue", "format"}},
        {"update_tournament", {"tournamentId", "name", "eventDate", "venue"}},
        {"delete_tournament", {"id"}},
        {"set_tournament_format", {"tournamentId", "format"}},
        {"set_start_course", {"tournamentId", "sex", "course"}},
        {"backup_database", {"tournamentId", "destPath"}},
        {"restore_database", {"srcPath"}},
        {"get_athletes", {"tournamentId"}},
        {"add_athlete",
         {"tournamentId", "name", "age", "sex", "address", "province", "phone", "idCard", "matchType",
          "medicalCondition"}},
        {"update_athlete",
         {"tournamentId", "id", "name", "age", "sex", "address", "province", "phone", "idCard", "matchType",
          "medicalCondition"}},
        {"delete_athlete", {"tournamentId", "id"}},
        {"import_athletes", {"tournamentId", "athletes"}},
        {"get_teams", {"tournamentId"}},
        {"save_team", {"tournamentId", "id", "name", "matchType", "athleteIds"}},
        {"delete_team", {"tournamentId", "id"}},
        {"get_groups", {"tournamentId"}},
        {"save_groups", {"tournamentId", "matchType", "groups"}},
        {"list_match_dates", {"tournamentId"}},
        {"create_match_date", {"tournamentId", "matchDate"}},
        {"delete_match_date", {"tournamentId", "matchDate"}},
        {"get_match_results", {"tournamentId"}},
        {"save_match_result", {"tournamentId", "athleteId", "matchDate", "event", "teamId", "gates"}},
        {"delete_match_result", {"tournamentId", "athleteId", "matchDate", "event", "teamId"}},
        {"set_gate_score",
         {"tournamentId", "athleteId", "matchDate", "event", "teamId", "course", "gateNumber", "strokes"}},
        {"delete_gate_score", {"tournamentId", "athleteId", "matchDate", "event", "teamId", "course", "gateNumber"}},
        {"get_practice_rounds", {"tournamentId"}},
        {"set_practice_score", {"tournamentId", "athleteId", "roundNumber", "score"}},
        {"delete_practice_score", {"tournamentId", "athleteId", "roundNumber"}},
        {"get_sponsors", {"tournamentId"}},
        {"save_sponsors", {"tournamentId", "sponsors"}},
        {"list_prize_configs", {"tournamentId", "primaryCategory"}},
        {"get_prize_config", {"tournamentId", "category"}},
        {"save_prize_config", {"tournamentId", "category", "sponsorAmount", "feePerPerson", "athleteCount", "buckets"}},
        {"get_prizes", {"tournamentId"}},
        {"save_prizes", {"tournamentId", "category", "prizes"}},
        {"list_prize_formulas", {}},
        {"delete_prize_formula", {"name"}},
        {"import_prize_formula", {"path"}},
        {"export_prize_formula_template", {"path"}},
        {"export_xlsx", {"path", "sheets"}},
        {"export_csv", {"path", "content"}},
        {"read_xlsx_sheets", {"path"}},
        {"check_update", {"manifest"}},
        {"install_update", {}},
    };
    return surface;
}

TEST(CommandTable, registered_commands_match_the_command_surface) {
    testing::FakeHost host;
    auto table = all_commands();
    for (const auto& c : table) {
        auto known = command_surface().find(c.name);
        ASSERT_NE(known, command_surface().end()) << c.name;
        EXPECT_EQ(c.keys, known->second) << c.name;
    }
    EXPECT_NO_THROW(Dispatcher(host, std::move(table)));
}

// The web side's command map is held to the same list (web/src/platform/commands.test.ts).
TEST(CommandTable, registered_names_are_the_list_the_web_side_types) {
    std::ifstream in(TALLYROOK_COMMAND_NAMES);
    ASSERT_TRUE(in) << TALLYROOK_COMMAND_NAMES;
    auto listed = nlohmann::json::parse(in).get<std::vector<std::string>>();
    std::vector<std::string> registered;
    for (const auto& c : all_commands()) registered.emplace_back(c.name);
    std::sort(listed.begin(), listed.end());
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, listed);
}

}  // namespace
}  // namespace tallyrook
