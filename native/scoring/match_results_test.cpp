/*
 * Checks how get_match_results orders cards and gates, adds up totals and reports a value of the
 * wrong type. Cards are written one gate at a time with set_gate_score and read back as JSON.
 * Gates are shortened to codes such as A10, so that a whole order can be compared as one list.
 */
#include "scoring/match_results.h"

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using ReadingCards = testing::RegistrationTest;

// Leaves out teamId, so the card is identified by its athlete; an empty event means the same card
// as sending none.
json stroke(const std::string& athlete, const std::string& date, const std::string& course, int number, int strokes,
            const std::string& event = "") {
    return {{"athleteId", athlete}, {"matchDate", date},    {"event", event},
            {"course", course},     {"gateNumber", number}, {"strokes", strokes}};
}

std::vector<std::string> gate_codes(const json& card) {
    std::vector<std::string> codes;
    for (const auto& g : card["gates"])
        codes.push_back(g["course"].get<std::string>() + std::to_string(g["gateNumber"].get<int>()));
    return codes;
}

TEST_F(ReadingCards, a_tournament_without_cards_answers_an_empty_list) {
    EXPECT_EQ(ok("get_match_results"), json::array());
}

TEST_F(ReadingCards, gates_come_by_course_text_then_gate_number_and_totals_count_exactly_a_and_b) {
    std::string x = add("X");
    // Written out of order, with course texts that are neither "A" nor "B".
    const std::pair<const char*, int> written[] = {{"B", 2}, {"a", 1},  {"A", 12}, {"C", 1},
                                                   {"A", 2}, {" A", 3}, {"A", 10}, {"AB", 1}};
    // Strokes count up in writing order: B2 gets 1, a1 2, A12 3, C1 4, A2 5, " A3" 6, A10 7 and
    // AB1 8.
    int strokes = 1;
    for (const auto& [course, number] : written)
        ok("set_gate_score", stroke(x, "2025-01-10", course, number, strokes++));
    auto cards = ok("get_match_results");
    ASSERT_EQ(cards.size(), 1u);
    // Course texts compare by bytes: a leading space sorts before A, A before AB, and lower case
    // after C. Within one course the gate numbers compare as integers, so 2 comes before 10.
    EXPECT_EQ(gate_codes(cards[0]), (std::vector<std::string>{" A3", "A2", "A10", "A12", "AB1", "B2", "C1", "a1"}));
    // A2 = 5, A10 = 7, A12 = 3; B2 = 1.
    EXPECT_EQ(cards[0]["courseATotal"], 15);
    EXPECT_EQ(cards[0]["courseBTotal"], 1);
    // The eight rows hold 36 strokes; the 20 under " A", "AB", "C" and "a" count in no total.
    EXPECT_EQ(cards[0]["total"], 16);
    // Only the B2 row has one stroke: the flag as stored.
    for (const auto& g : cards[0]["gates"]) EXPECT_EQ(g["gateInOne"], g["course"] == "B") << g;
}

TEST_F(ReadingCards, cards_come_by_date_text_each_with_the_tournament_id_sent) {
    std::string x = add("X");
    for (const char* date : {"2024-9-5", "2024-10-01", "2024-09-30"}) ok("set_gate_score", stroke(x, date, "A", 1, 4));
    // An individual card and a team member's card of the same athlete and date are two entries.
    ok("set_gate_score", stroke(x, "2024-10-01", "A", 1, 5, "ทีม"));
    auto cards = ok("get_match_results");
    std::vector<std::string> dates, events;
    for (const auto& c : cards) {
        dates.push_back(c["matchDate"]);
        events.push_back(c["event"]);
        // The query does not select the tournament id; the command fills it in from its argument.
        EXPECT_EQ(c["tournamentId"], tid);
        EXPECT_EQ(c["athleteId"], x);
        EXPECT_EQ(c["teamId"], nullptr);
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"2024-09-30", "2024-10-01", "2024-10-01", "2024-9-5"}));
    EXPECT_EQ(events, (std::vector<std::string>{"", "", "ทีม", ""}));
}

TEST_F(ReadingCards, a_stored_value_of_another_type_fails_the_whole_read) {
    std::string x = add("X");
    ok("set_gate_score", stroke(x, "2025-01-10", "A", 1, 4));
    raw().exec("UPDATE gate_scores SET strokes = 'four'");
    // The index counts from 0 over the SELECT list of get_match_results: gate columns start at 5
    // and strokes is the third of them. Reordering that list changes this text.
    EXPECT_EQ(error("get_match_results"), "Invalid column type Text at index: 7, name: strokes");
}

}  // namespace
}  // namespace tallyrook
