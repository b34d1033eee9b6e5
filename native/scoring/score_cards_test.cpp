/*
 * Sends the score card commands as JSON and checks both what they answer and what the database
 * then holds. Arguments are built in layers: `identity` picks the card, then `gate` or `gates_arg`
 * adds what is to be written. `stored_cards` turns the rows back into short texts, so one
 * comparison covers which cards exist and which gates each of them has. The fixture's tests write
 * first and read `raw()` afterwards. The last test works without the fixture: it posts to a host
 * process over HTTP, since it has to kill that process and start another on the same folder.
 */
#include "scoring/score_cards.h"

#include <httplib.h>

#include "registration/test_client.h"
#include "store/texts.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using ScoreCards = testing::RegistrationTest;

// The date of each card made here, so cards in these tests differ by athlete, event and team id
// alone.
constexpr const char* kDay = "2025-01-10";
// SQLite's own message. The tests compare the whole text, so it has to reach the caller unaltered.
constexpr const char* kForeignKeyText = "FOREIGN KEY constraint failed";

// The identity keys of a card; `event` and `teamId` are sent only when given (null included).
json identity(const std::string& athlete, std::optional<json> event = {}, std::optional<json> team = {}) {
    // The tournament id is left out here; the kill test, which posts for itself, adds its own.
    json args = {{"athleteId", athlete}, {"matchDate", kDay}};
    // The outer optional tells a missing key from a null one: `identity(x)` sends no event,
    // `identity(x, nullptr)` sends `"event": null`.
    if (event) args["event"] = *event;
    if (team) args["teamId"] = *team;
    return args;
}

// Takes the card by value, so the same identity can be extended several times without one call's
// gate leaking into the next.
json gate(json card, const std::string& course, int number, int strokes) {
    card["course"] = course;
    card["gateNumber"] = number;
    card["strokes"] = strokes;
    return card;
}

json gates_arg(json card, json gates) {
    card["gates"] = std::move(gates);
    return card;
}

// Every stored card as "athlete name|event|team|gates", the team as SQL quotes it (NULL or
// 'text'), the gates as A1=3,... by course and gate number.
std::vector<std::string> stored_cards(testing::RawDb db) {
    // `group_concat` over no rows is NULL, which `ifnull` turns into an empty text, so a card
    // without gates reads `X||NULL|`. The inner query sorts the gates before they are joined.
    // `quote` keeps a NULL team id apart from an empty one, and as a sort key puts `''` before
    // `NULL`, because the quote character comes before N.
    return db.rows(
        "SELECT a.name, m.event, quote(m.team_id), "
        "(SELECT ifnull(group_concat(course || gate_number || '=' || strokes), '') FROM "
        "(SELECT * FROM gate_scores WHERE match_result_id = m.id ORDER BY course, gate_number)) "
        "FROM match_results m JOIN athletes a ON a.id = m.athlete_id ORDER BY a.name, m.event, quote(m.team_id)");
}

// Nine writes have to end as five cards: three go to X's individual card, one to X's own team
// card, two to the pair P, one to Y's own card and two to the card whose team id is "".
TEST_F(ScoreCards, each_identity_addresses_its_own_card) {
    std::string x = add("X"), y = add("Y");
    // Individual play: event absent, null and "" are one card.
    ok("set_gate_score", gate(identity(x), "A", 1, 3));
    ok("set_gate_score", gate(identity(x, nullptr, nullptr), "A", 2, 4));
    ok("set_gate_score", gate(identity(x, ""), "A", 3, 5));
    // A team member's own card.
    ok("set_gate_score", gate(identity(x, "ทีม"), "A", 1, 2));
    // A pair's card: made by X, found by the team id whichever member writes; X stays on it.
    ok("set_gate_score", gate(identity(x, "คู่ผสม", "P"), "A", 1, 6));
    ok("set_gate_score", gate(identity(y, "คู่ผสม", "P"), "B", 1, 7));
    // The same event without a team id is Y's own card, not the pair's.
    ok("set_gate_score", gate(identity(y, "คู่ผสม"), "A", 1, 1));
    // "" is a team id: a card of its own, found by it alone.
    ok("set_gate_score", gate(identity(y, "คู่ผสม", ""), "A", 1, 8));
    // X writes here, yet A2=9 lands on the card Y made, because a team id finds the card without
    // looking at the athlete.
    ok("set_gate_score", gate(identity(x, "คู่ผสม", ""), "A", 2, 9));

    // Rows come by athlete name, then event in code point order, then quoted team id, so the
    // expected list has to keep this order and not the order of the writes.
    EXPECT_EQ(stored_cards(raw()), (std::vector<std::string>{
                                       "X||NULL|A1=3,A2=4,A3=5",
                                       "X|คู่ผสม|'P'|A1=6,B1=7",
                                       "X|ทีม|NULL|A1=2",
                                       "Y|คู่ผสม|''|A1=8,A2=9",
                                       "Y|คู่ผสม|NULL|A1=1",
                                   }));

    // Removing goes by the same identity: the pair's card through its other member, X's
    // individual card through a null event; the rest stay.
    ok("delete_match_result", identity(y, "คู่ผสม", "P"));
    ok("delete_match_result", identity(x, nullptr));
    // No card has this team id, so nothing is removed and the command still succeeds. X's own card
    // for the same event has a NULL team id and must not be taken instead.
    ok("delete_match_result", identity(x, "ทีม", "another pair"));
    EXPECT_EQ(stored_cards(raw()), (std::vector<std::string>{
                                       "X|ทีม|NULL|A1=2",
                                       "Y|คู่ผสม|''|A1=8,A2=9",
                                       "Y|คู่ผสม|NULL|A1=1",
                                   }));
}

TEST_F(ScoreCards, a_gate_is_updated_in_place_and_its_gate_in_one_follows_the_strokes) {
    std::string x = add("X");
    // One stroke sets `gate_in_one` to 1. The second write, with three strokes, has to bring it
    // back to 0.
    ok("set_gate_score", gate(identity(x), "B", 7, 1));
    EXPECT_EQ(raw().rows("SELECT gate_number, course, strokes, gate_in_one FROM gate_scores"),
              std::vector<std::string>{"7|B|1|1"});
    // The id is kept to show that the second write changes the same row; removing and inserting
    // again would give the same strokes under a new id.
    auto gate_id = raw().one("SELECT id FROM gate_scores");
    ok("set_gate_score", gate(identity(x), "B", 7, 3));
    EXPECT_EQ(raw().rows("SELECT id, strokes, gate_in_one FROM gate_scores"),
              std::vector<std::string>{gate_id + "|3|0"});
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM match_results"), "1");
}

TEST_F(ScoreCards, deleting_a_gate_keeps_the_card_and_a_missing_gate_or_card_is_no_error) {
    std::string x = add("X");
    // No card: nothing is made.
    EXPECT_EQ(ok("delete_gate_score", gate(identity(x), "A", 1, 0)), nullptr);
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM match_results"), "0");

    ok("set_gate_score", gate(identity(x), "A", 1, 4));
    // Three near misses of the stored gate A1: another number, another course, and a lower-case
    // "a", which shows that the course is compared exactly.
    for (const auto& [course, number] : std::vector<std::pair<std::string, int>>{{"A", 2}, {"B", 1}, {"a", 1}}) {
        auto args = identity(x);
        args["course"] = course;
        args["gateNumber"] = number;
        EXPECT_EQ(ok("delete_gate_score", args), nullptr);
    }
    EXPECT_EQ(stored_cards(raw()), std::vector<std::string>{"X||NULL|A1=4"});

    auto last = identity(x);
    last["course"] = "A";
    last["gateNumber"] = 1;
    ok("delete_gate_score", last);
    // Read through the command as well as the table, because the totals of a card without gates
    // have to come out as 0 and its gate list as an empty array, not null.
    auto cards = ok("get_match_results");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["gates"], json::array());
    EXPECT_EQ(cards[0]["courseATotal"], 0);
    EXPECT_EQ(cards[0]["courseBTotal"], 0);
    EXPECT_EQ(cards[0]["total"], 0);
}

TEST_F(ScoreCards, save_replaces_the_whole_card_and_counts_every_other_course_as_b) {
    std::string x = add("X");
    ok("set_gate_score", gate(identity(x), "A", 5, 5));
    // Saving an empty list over a card with A5=5 leaves no gates: the list sent replaces the
    // stored one and is not merged into it.
    auto first = ok("save_match_result", gates_arg(identity(x), json::array()));
    EXPECT_EQ(first["gates"], json::array());
    EXPECT_EQ(first["total"], 0);
    EXPECT_EQ(stored_cards(raw()), std::vector<std::string>{"X||NULL|"});

    // A1 is sent twice and both entries count. Course A is 3 + 1 = 4, course B is 4 plus the 5 of
    // course C = 9, and the total is 13.
    auto saved =
        ok("save_match_result", gates_arg(identity(x), json::array({
                                                           {{"gateNumber", 1}, {"course", "A"}, {"strokes", 3}},
                                                           {{"gateNumber", 1}, {"course", "B"}, {"strokes", 4}},
                                                           {{"gateNumber", 1}, {"course", "C"}, {"strokes", 5}},
                                                           {{"gateNumber", 1}, {"course", "A"}, {"strokes", 1}},
                                                       })));
    // A new id shows that the earlier card was removed and another inserted, so an id held from
    // before a save no longer finds the card.
    EXPECT_NE(saved["id"], first["id"]);
    // The whole object is compared, so an added or missing key fails too. The id is taken from the
    // answer itself as it can't be known beforehand, and the gates have to come back in the order
    // sent.
    EXPECT_EQ(saved, (json{{"id", saved["id"]},
                           {"tournamentId", tid},
                           {"athleteId", x},
                           {"matchDate", kDay},
                           {"event", ""},
                           {"teamId", nullptr},
                           {"courseATotal", 4},
                           {"courseBTotal", 9},
                           {"total", 13},
                           {"gates", json::array({
                                         {{"gateNumber", 1}, {"course", "A"}, {"strokes", 3}, {"gateInOne", false}},
                                         {{"gateNumber", 1}, {"course", "B"}, {"strokes", 4}, {"gateInOne", false}},
                                         {{"gateNumber", 1}, {"course", "C"}, {"strokes", 5}, {"gateInOne", false}},
                                         {{"gateNumber", 1}, {"course", "A"}, {"strokes", 1}, {"gateInOne", true}},
                                     })}}));
    // Only the second card exists, with both entries of A1; reading counts "C" in neither course.
    auto cards = ok("get_match_results");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["id"], saved["id"]);
    // The stored strokes still add up to 13, but reading gives 4 + 4 = 8: the 5 of course C is
    // left out, unlike in the answer of the save.
    EXPECT_EQ(cards[0]["courseATotal"], 4);
    EXPECT_EQ(cards[0]["courseBTotal"], 4);
    EXPECT_EQ(cards[0]["total"], 8);
    EXPECT_EQ(cards[0]["gates"].size(), 4u);
}

TEST_F(ScoreCards, a_replacement_that_fails_keeps_the_earlier_card_and_its_gates) {
    std::string x = add("X");
    ok("set_gate_score", gate(identity(x, "คู่ผสม", "P"), "A", 1, 3));
    ok("set_gate_score", gate(identity(x, "คู่ผสม", "P"), "A", 2, 4));
    auto before = stored_cards(raw());
    // Kept separately because `stored_cards` doesn't show ids, and a card rebuilt with equal
    // contents would pass that comparison.
    auto id = raw().one("SELECT id FROM match_results");
    // The pair's card is found by the team id and removed, then the new card names no athlete.
    EXPECT_EQ(
        error("save_match_result", gates_arg(identity("ghost", "คู่ผสม", "P"),
                                             json::array({{{"gateNumber", 1}, {"course", "A"}, {"strokes", 2}}}))),
        kForeignKeyText);
    EXPECT_EQ(stored_cards(raw()), before);
    EXPECT_EQ(raw().one("SELECT id FROM match_results"), id);
}

TEST_F(ScoreCards, an_unknown_athlete_fails_on_the_foreign_key_with_nothing_written) {
    // `set_gate_score` commits each statement on its own, so nothing is left behind only because
    // the insert of the card, which comes before the gate, is what fails.
    EXPECT_EQ(error("set_gate_score", gate(identity("ghost"), "A", 1, 3)), kForeignKeyText);
    // No card matches this identity, so there is nothing to remove first and the failure comes
    // from inserting the new card even with no gates to store.
    EXPECT_EQ(error("save_match_result", gates_arg(identity("ghost"), json::array())), kForeignKeyText);
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM match_results"), "0");
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM gate_scores"), "0");
}

TEST_F(ScoreCards, arguments_are_refused_with_the_bridge_texts_before_anything_is_written) {
    std::string x = add("X");
    // Each case starts from complete arguments and spoils one thing, so the expected text can have
    // only that one cause.
    auto no_strokes = gate(identity(x), "A", 1, 3);
    no_strokes.erase("strokes");
    auto fraction = gate(identity(x), "A", 1, 3);
    fraction["gateNumber"] = 1.5;
    // The fault lies inside a list entry, and the text names the argument `gates` along with the
    // missing field.
    auto no_course = gates_arg(identity(x), json::array({{{"gateNumber", 1}, {"strokes", 3}}}));
    auto bad_id = gate(identity(x), "A", 1, 3);
    bad_id["tournamentId"] = "../" + tid;
    auto no_file = gate(identity(x), "A", 1, 3);
    // Well formed but without a tournament file, so it passes the check that refuses the id above
    // and gets the other text.
    no_file["tournamentId"] = "00000000-0000-4000-8000-000000000000";
    struct Case {
        std::string command;
        json args;
        std::string text;
    };
    const Case cases[] = {
        {"set_gate_score", no_strokes,
         "invalid args `strokes` for command `set_gate_score`: command set_gate_score missing required key strokes"},
        {"set_gate_score", fraction,
         "invalid args `gateNumber` for command `set_gate_score`: invalid type: floating point `1.5`, expected i64"},
        {"save_match_result", no_course,
         "invalid args `gates` for command `save_match_result`: missing field `course`"},
        {"set_gate_score", bad_id, bad_tournament_id_text("../" + tid)},
        {"set_gate_score", no_file, tournament_file_missing_text("00000000-0000-4000-8000-000000000000")},
    };
    // The arguments are printed on failure, since the loop gives each case the same line number.
    for (const auto& c : cases) EXPECT_EQ(error(c.command, c.args), c.text) << c.args;
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM match_results"), "0");
}

// The test host is killed right after it acknowledged a stroke: the stroke is in the file when
// the program starts again.
TEST(ScoreCardsOnTheTestHost, an_acknowledged_stroke_survives_a_kill) {
    // Declared outside the inner block so that the folder outlives the first host and the second
    // can open the same files.
    testing::TempDir dir;
    auto post = [](testing::TestHost& host, const std::string& name, const json& args) {
        httplib::Client client("127.0.0.1", host.port());
        auto res = client.Post(("/invoke/" + name).c_str(), args.dump(), "application/json");
        // `EXPECT` and not `ASSERT`, because a fatal assertion returns without a value and this
        // lambda has to return JSON. A failed request is recorded and answers null.
        EXPECT_TRUE(res) << name;
        EXPECT_EQ(res ? res->status : 0, 200) << name << ": " << (res ? res->body : "");
        return res ? json::parse(res->body) : json();
    };
    std::string tid, athlete;
    {
        testing::TestHost host(dir.path());
        tid = post(host, "create_tournament",
                   {{"name", "Cup"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "hat"}})["id"];
        athlete = post(host, "add_athlete",
                       {{"tournamentId", tid},
                        {"name", "X"},
                        {"age", 30},
                        {"sex", "male"},
                        {"address", nullptr},
                        {"province", "ตาก"},
                        {"phone", nullptr},
                        {"idCard", nullptr},
                        {"matchType", "บุคคล"},
                        {"medicalCondition", ""}})["id"];
        auto stroke = gate(identity(athlete), "B", 12, 1);
        // Sent as it stands, without the fixture, so the tournament id has to be added by hand.
        stroke["tournamentId"] = tid;
        // The null answer is the acknowledgement; the kill may only come after it, or the test
        // would prove nothing about acknowledged strokes.
        EXPECT_EQ(post(host, "set_gate_score", stroke), nullptr);
        host.crash();
    }
    testing::TestHost again(dir.path());
    // Asked of the second host, so the stroke can only have come from the folder.
    auto cards = post(again, "get_match_results", {{"tournamentId", tid}});
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["athleteId"], athlete);
    EXPECT_EQ(cards[0]["gates"],
              json::array({{{"gateNumber", 12}, {"course", "B"}, {"strokes", 1}, {"gateInOne", true}}}));
}

}  // namespace
}  // namespace tallyrook
