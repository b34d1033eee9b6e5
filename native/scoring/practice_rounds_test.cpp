/*
 * Checks that practice scores are added, changed, listed and deleted through the commands, and
 * that refused input writes nothing. Raw SQL reads the row ids, which the commands do not answer,
 * to tell an update from a delete and insert.
 */
#include "scoring/practice_rounds.h"

#include "registration/test_client.h"
#include "store/texts.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using PracticeRounds = testing::RegistrationTest;

// Without a score the key is left out altogether, which is the shape delete_practice_score takes.
json game(const std::string& athlete, int number, std::optional<int> score = {}) {
    json args = {{"athleteId", athlete}, {"roundNumber", number}};
    if (score) args["score"] = *score;
    return args;
}

TEST_F(PracticeRounds, a_score_is_inserted_once_then_updated_in_place) {
    EXPECT_EQ(ok("get_practice_rounds"), json::array());
    std::string x = add("X"), y = add("Y");
    EXPECT_EQ(ok("set_practice_score", game(x, 2, 50)), nullptr);
    auto id = raw().one("SELECT id FROM practice_rounds");
    ok("set_practice_score", game(x, 2, 47));
    ok("set_practice_score", game(x, 2, 47));
    // The unchanged id shows that the first row was updated in place, and the single entry that
    // saving 47 twice added nothing.
    EXPECT_EQ(raw().rows("SELECT id, score FROM practice_rounds"), std::vector<std::string>{id + "|47"});

    // Any integers: game 0, a negative score, a score of 0.
    ok("set_practice_score", game(y, 0, -3));
    ok("set_practice_score", game(x, 1, 0));
    // The list follows game numbers, not the order of writing: Y's game 0 was stored after X's
    // game 2 and still comes first.
    EXPECT_EQ(ok("get_practice_rounds"),
              json::array({
                  {{"athleteId", y}, {"tournamentId", tid}, {"roundNumber", 0}, {"score", -3}},
                  {{"athleteId", x}, {"tournamentId", tid}, {"roundNumber", 1}, {"score", 0}},
                  {{"athleteId", x}, {"tournamentId", tid}, {"roundNumber", 2}, {"score", 47}},
              }));

    // Deleting: the game's row, then a game without a row (no error).
    EXPECT_EQ(ok("delete_practice_score", game(x, 2)), nullptr);
    EXPECT_EQ(ok("delete_practice_score", game(x, 2)), nullptr);
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM practice_rounds"), "2");
    // An athlete's scores go with the athlete.
    ok("delete_athlete", {{"id", x}});
    EXPECT_EQ(raw().rows("SELECT athlete_id FROM practice_rounds"), std::vector<std::string>{y});
}

TEST_F(PracticeRounds, an_unknown_athlete_or_tournament_id_is_refused_with_nothing_written) {
    // No row matches the ghost athlete, so the UPDATE changes nothing and it is the INSERT that
    // meets the foreign key.
    EXPECT_EQ(error("set_practice_score", game("ghost", 1, 40)), "FOREIGN KEY constraint failed");
    EXPECT_EQ(error("get_practice_rounds", {{"tournamentId", "a/b"}}), bad_tournament_id_text("a/b"));
    // The athlete "x" does not exist either, yet the error is about the score: arguments are
    // converted before the handler touches the database.
    EXPECT_EQ(
        error("set_practice_score", {{"athleteId", "x"}, {"roundNumber", 1}, {"score", 40.5}}),
        "invalid args `score` for command `set_practice_score`: invalid type: floating point `40.5`, expected i64");
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM practice_rounds"), "0");
}

}  // namespace
}  // namespace tallyrook
