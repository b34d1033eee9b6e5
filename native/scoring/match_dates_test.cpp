/*
 * Runs the match day commands through the call router, then checks their answers and the rows left
 * in the tournament's SQLite file. Cards and practice scores are made with the scoring commands
 * themselves, while raw SQL looks at tables and forces failures. Each test has a fresh tournament,
 * so row counts cover only what that test wrote.
 */
#include "scoring/match_dates.h"

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using MatchDates = testing::RegistrationTest;

json day(const std::string& date) { return {{"matchDate", date}}; }

TEST_F(MatchDates, dates_are_kept_once_and_listed_in_text_order) {
    EXPECT_EQ(ok("list_match_dates"), json::array());
    // The list holds a repeated date, an empty one and one without zero padding; the repeat must
    // answer null just like a first add.
    for (const char* date : {"2024-9-5", "2024-10-01", "2024-09-30", "", "2024-10-01"})
        EXPECT_EQ(ok("create_match_date", day(date)), nullptr) << date;
    // Bytewise order is decided by the character after "2024-": 0 comes before 1 and 1 before 9,
    // so 2024-9-5 lands after October.
    EXPECT_EQ(ok("list_match_dates"), json::array({"", "2024-09-30", "2024-10-01", "2024-9-5"}));
    // New ids are version-4 UUIDs.
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM match_dates WHERE id GLOB "
                        "'[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]-*-4*'"),
              "4");
}

TEST_F(MatchDates, deleting_a_day_takes_every_card_of_that_date_and_leaves_other_days) {
    std::string x = add("X"), y = add("Y");
    const char* kept = "2025-01-11";
    const char* gone = "2025-01-10";
    // Each date gets four cards with one gate each: three of X, told apart by event and team, and
    // one of Y.
    for (const char* date : {gone, kept}) {
        ok("create_match_date", day(date));
        for (const auto& [event, team] :
             std::vector<std::pair<json, json>>{{"", nullptr}, {"ทีม", nullptr}, {"คู่ผสม", "P"}})
            ok("set_gate_score", {{"athleteId", x},
                                  {"matchDate", date},
                                  {"event", event},
                                  {"teamId", team},
                                  {"course", "A"},
                                  {"gateNumber", 1},
                                  {"strokes", 3}});
        ok("set_gate_score",
           {{"athleteId", y}, {"matchDate", date}, {"course", "B"}, {"gateNumber", 2}, {"strokes", 4}});
    }
    ok("set_practice_score", {{"athleteId", x}, {"roundNumber", 1}, {"score", 45}});

    EXPECT_EQ(ok("delete_match_date", day(gone)), nullptr);
    EXPECT_EQ(ok("list_match_dates"), json::array({kept}));
    auto db = raw();
    EXPECT_EQ(db.rows("SELECT DISTINCT match_date FROM match_results"), std::vector<std::string>{kept});
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM match_results"), "4");
    // delete_match_date has no DELETE for gate_scores, so the drop from 8 to 4 shows that gate
    // rows go with their cards.
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM gate_scores"), "4");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM practice_rounds"), "1");

    // A day never added, and one without cards: success, nothing else changes.
    EXPECT_EQ(ok("delete_match_date", day("2030-01-01")), nullptr);
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM gate_scores"), "4");
}

TEST_F(MatchDates, a_day_whose_removal_fails_keeps_its_cards) {
    std::string x = add("X");
    ok("create_match_date", day("2025-01-10"));
    ok("set_gate_score",
       {{"athleteId", x}, {"matchDate", "2025-01-10"}, {"course", "A"}, {"gateNumber", 1}, {"strokes", 3}});
    // The second of the two deletions fails.
    raw().exec("CREATE TRIGGER keep_days BEFORE DELETE ON match_dates BEGIN SELECT RAISE(ABORT, 'locked day'); END");
    // The trigger's message comes back as the command's error text. By then the card was already
    // deleted, so the count of 1 below depends on the rollback.
    EXPECT_EQ(error("delete_match_date", day("2025-01-10")), "locked day");
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM gate_scores"), "1");
    EXPECT_EQ(ok("list_match_dates"), json::array({"2025-01-10"}));
}

TEST_F(MatchDates, a_file_without_its_tournament_row_refuses_a_new_day) {
    // In SQLite foreign_keys is set per connection, so it is off only for this raw one and the
    // command's own insert is still checked.
    raw().exec("PRAGMA foreign_keys = OFF; DELETE FROM tournaments");
    EXPECT_EQ(error("create_match_date", day("2025-01-10")), "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace tallyrook
