/*
 * Drives the team commands and then checks the stored rows directly. The tests follow a team
 * through its life: refused input, the first save and later ones, its place in the list, a save
 * that is rolled back, and deletion with its shared cards. Several compare an athlete's match type
 * text exactly, since a save changes the athletes as well as the team.
 */
#include "registration/teams.h"

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using Teams = testing::RegistrationTest;

// A null id asks for a new team; a string names the team to save.
json team_args(json id, const std::string& name, const std::string& type, std::vector<std::string> members) {
    return {{"id", std::move(id)}, {"name", name}, {"matchType", type}, {"athleteIds", std::move(members)}};
}

std::vector<std::string> member_ids(const json& team) {
    std::vector<std::string> ids;
    for (const auto& m : team["members"]) ids.push_back(m["id"]);
    return ids;
}

TEST_F(Teams, save_checks_name_then_members_then_repeats_before_touching_the_file) {
    std::string a = add("Anan");
    struct Case {
        json args;
        std::string text;
    };
    // Each case but the last also breaks a later check, so the text shows which check ran first.
    // The blank name comes with an empty member list, and the repeated a with the unknown "x".
    const Case cases[] = {
        {team_args(nullptr, " \u3000 ", "ทีม", {}), kEmptyTeamNameText},
        {team_args(nullptr, "T", "ทีม", {}), kNoMembersText},
        {team_args(nullptr, "T", "ทีม", {a, "x", a}), kRepeatedMemberText},
        {team_args(nullptr, "T", "ทีม", {a, "ghost"}), kMemberNotInTournamentText},
    };
    for (const auto& c : cases) EXPECT_EQ(error("save_team", c.args), c.text) << c.args;
    // Ids differing in case or spaces are different ids (and then unknown members).
    EXPECT_EQ(error("save_team", team_args(nullptr, "T", "ทีม", {a, " " + a})), kMemberNotInTournamentText);

    // The argument checks come before the connection: a missing file is not reached.
    auto args = team_args(nullptr, "   ", "ทีม", {});
    args["tournamentId"] = "00000000-0000-4000-8000-000000000000";
    EXPECT_EQ(error("save_team", args), kEmptyTeamNameText);

    // A member of another tournament in the same file does not belong.
    raw().exec(
        "INSERT INTO tournaments (id, name) VALUES ('other', 'Other');"
        "INSERT INTO athletes (id, tournament_id, name, gender, team) VALUES ('x', 'other', 'X', 'male', '')");
    // "x" does exist as an athlete, so this fails on the tournament and not on the id.
    EXPECT_EQ(error("save_team", team_args(nullptr, "T", "ทีม", {a, "x"})), kMemberNotInTournamentText);
    auto db = raw();
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM teams"), "0");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM team_members"), "0");
    // Athlete a was a valid member in several refused saves and still gained no type.
    EXPECT_EQ(db.one("SELECT match_type FROM athletes WHERE id = '" + a + "'"), "บุคคล");
}

TEST_F(Teams, members_keep_the_order_sent_and_gain_the_match_type) {
    std::string a = add("A"), b = add("B"), c = add("C");
    // The name is trimmed before it is stored, while the match type is kept with its spaces.
    auto saved = ok("save_team", team_args(nullptr, "  Tigers  ", " ทีม ", {c, a, b}));
    EXPECT_EQ(saved["name"], "Tigers");
    EXPECT_EQ(saved["matchType"], " ทีม ");
    EXPECT_EQ(saved["tournamentId"], tid);
    EXPECT_EQ(member_ids(saved), (std::vector<std::string>{c, a, b}));
    // The two spaces after the comma are the separator's own and the leading one of the type.
    EXPECT_EQ(saved["members"][0]["matchType"], "บุคคล,  ทีม ");

    auto again = ok("save_team", team_args(saved["id"], "Tigers", "ทีม", {b, c}));
    EXPECT_EQ(again["id"], saved["id"]);
    // The second save sends b before c, the reverse of their places in the first, so the order
    // must come from the new rows.
    EXPECT_EQ(member_ids(again), (std::vector<std::string>{b, c}));
    // A left the team and keeps the type it gained.
    EXPECT_EQ(raw().one("SELECT match_type FROM athletes WHERE id = '" + a + "'"), "บุคคล,  ทีม ");
    // B lists the type already (entries count trimmed), so its text stays as it was.
    EXPECT_EQ(raw().one("SELECT match_type FROM athletes WHERE id = '" + b + "'"), "บุคคล,  ทีม ");
    // The listing holds one team equal to the last answer, so the second save updated the row
    // instead of adding another.
    EXPECT_EQ(ok("get_teams"), json::array({again}));
}

TEST_F(Teams, the_match_type_list_is_rewritten_only_when_the_type_is_missing) {
    struct Case {
        const char* stored;  // SQL literal
        const char* type;
        const char* after;
    };
    // The third case takes the rewriting path: the blank entries drop out, the no-break space and
    // the tab are trimmed, and the new type goes last. The second and the last take the early
    // return, which leaves the missing space and the trailing space in place.
    const Case cases[] = {
        {"'บุคคล'", "ทีม", "บุคคล, ทีม"},
        {"'บุคคล,ทีม'", "ทีม", "บุคคล,ทีม"},  // present: left as it was
        {"' , บุคคล ,,\u00A0ทีม\t, '", "คู่ผสม", "บุคคล, ทีม, คู่ผสม"},
        {"NULL", "ทีม", "ทีม"},
        {"''", "ทีม", "ทีม"},
        {"'ทีม '", "ทีม", "ทีม "},  // entries count after trimming
    };
    for (const auto& c : cases) {
        std::string a = add(std::string("Player ") + c.type + c.stored);
        // The stored value is pasted in as SQL, which lets the NULL case write a real NULL beside
        // the quoted texts.
        raw().exec(std::string("UPDATE athletes SET match_type = ") + c.stored + " WHERE id = '" + a + "'");
        ok("save_team", team_args(nullptr, "Solo", c.type, {a}));
        EXPECT_EQ(raw().one("SELECT match_type FROM athletes WHERE id = '" + a + "'"), c.after) << c.stored;
    }
}

TEST_F(Teams, list_is_newest_first_and_a_resave_keeps_the_place) {
    std::string a = add("A"), b = add("B");
    auto first = ok("save_team", team_args(nullptr, "First", "ทีม", {a}));
    auto second = ok("save_team", team_args(nullptr, "Second", "ทีม", {b}));
    // Gives both teams the same creation time, so the order rests on rowid alone: Second was
    // inserted later and comes first.
    raw().exec("UPDATE teams SET created_at = '2025-01-01 00:00:00'");
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& t : ok("get_teams")) n.push_back(t["name"]);
        return n;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Second", "First"}));
    auto renamed = ok("save_team", team_args(first["id"], "First again", "คู่ผสม", {a, b}));
    // The new name appears in the old place, because the upsert keeps the row and its rowid.
    EXPECT_EQ(names(), (std::vector<std::string>{"Second", "First again"}));
    // The first save added the team type to the entry a started with, and the second added the
    // mixed type behind it.
    EXPECT_EQ(raw().one("SELECT match_type FROM athletes WHERE id = '" + a + "'"), "บุคคล, ทีม, คู่ผสม");

    // A given id that no team has makes a team under exactly that id.
    auto made = ok("save_team", team_args("my-own-id", "Third", "ทีม", {a}));
    EXPECT_EQ(made["id"], "my-own-id");
    // Creating with a given id counts as a new team, so it goes ahead of the two older ones.
    EXPECT_EQ(names().front(), "Third");

    // All members deleted as athletes: listed with no members.
    ok("delete_athlete", {{"id", b}});
    auto listed = ok("get_teams");
    // The list is now Third, Second, First again. Second had b as its sole member, so it shows
    // that the member query does not drop a team without rows.
    EXPECT_EQ(listed[1]["name"], "Second");
    EXPECT_EQ(listed[1]["members"], json::array());
}

TEST_F(Teams, a_failed_save_leaves_the_team_and_match_types_as_they_were) {
    std::string a = add("A"), b = add("B");
    auto team = ok("save_team", team_args(nullptr, "T", "ทีม", {a}));
    // A team id that belongs to another tournament of the file: the upsert renames that row,
    // the read-back does not find it, and everything is rolled back.
    raw().exec(
        "INSERT INTO tournaments (id, name) VALUES ('other', 'Other');"
        "INSERT INTO teams (id, tournament_id, name, match_type) VALUES ('foreign', 'other', 'Theirs', 'ทีม')");
    // Both members are valid, so the save gets past the member check, renames the foreign row,
    // adds memberships and extends the match types before the read-back fails.
    EXPECT_EQ(error("save_team", team_args("foreign", "Mine", "คู่ผสม", {a, b})), kTeamNotSavedText);
    auto db = raw();
    EXPECT_EQ(db.one("SELECT name, match_type FROM teams WHERE id = 'foreign'"), "Theirs|ทีม");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM team_members WHERE team_id = 'foreign'"), "0");
    // The mixed type written for b during the failed save is gone again.
    EXPECT_EQ(db.one("SELECT match_type FROM athletes WHERE id = '" + b + "'"), "บุคคล");
    // The listing embeds the members, so this also shows that a's match types are unchanged.
    EXPECT_EQ(ok("get_teams"), json::array({team}));
}

TEST_F(Teams, deleting_a_pair_takes_its_shared_cards_and_leaves_members_own_cards) {
    std::string a = add("A"), b = add("B");
    auto pair = ok("save_team", team_args(nullptr, "AB", "คู่ผสม", {a, b}));
    std::string pid = pair["id"];
    {
        auto db = raw();
        struct Card {
            std::string id, team, date;
        };
        // All three cards belong to athlete a, two played for the pair and one alone. The lone
        // card shares its date with pair1, so just the team sets those two apart.
        const Card cards[] = {{"pair1", pid, "2025-03-01"}, {"pair2", pid, "2025-03-02"}, {"own", "", "2025-03-01"}};
        for (const auto& c : cards) {
            // NULL has to go in without quotes, or the card would carry the text "NULL" as its
            // team.
            std::string team = c.team.empty() ? "NULL" : "'" + c.team + "'";
            std::string event = c.team.empty() ? "" : "คู่ผสม";
            db.exec("INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event, team_id) VALUES ('" +
                    c.id + "', '" + a + "', '" + c.date + "', '" + tid + "', '" + event + "', " + team + ")");
            // Every card gets one gate score, named after it, so that scores left behind by a
            // deleted card would show up.
            db.exec("INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes) VALUES ('" + c.id +
                    "-g', '" + c.id + "', 1, 'A', 2)");
        }
    }
    // A delete that fails part-way keeps the pair with its members and cards.
    raw().exec("CREATE TRIGGER keep_cards BEFORE DELETE ON match_results BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // The trigger stops the second delete, after the team row has already been removed, so the
    // pair can be listed below only if the first delete was rolled back.
    EXPECT_EQ(error("delete_team", {{"id", pid}}), "locked");
    EXPECT_EQ(ok("get_teams"), json::array({pair}));
    raw().exec("DROP TRIGGER keep_cards");

    // An unknown id is answered like a successful delete and leaves the three cards alone.
    EXPECT_EQ(ok("delete_team", {{"id", "no-such-team"}}), nullptr);
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM match_results"), "3");

    EXPECT_EQ(ok("delete_team", {{"id", pid}}), nullptr);
    auto db = raw();
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM teams"), "0");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM team_members"), "0");
    EXPECT_EQ(db.rows("SELECT id FROM match_results"), std::vector<std::string>{"own"});
    // delete_team does not name gate_scores; the scores have to go with their cards.
    EXPECT_EQ(db.rows("SELECT id FROM gate_scores"), std::vector<std::string>{"own-g"});
    // The match type gained through the pair outlasts the pair.
    EXPECT_EQ(db.one("SELECT match_type FROM athletes WHERE id = '" + a + "'"), "บุคคล, คู่ผสม");
}

}  // namespace
}  // namespace tallyrook
