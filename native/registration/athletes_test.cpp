/*
 * Exercises adding, updating, listing and deleting athletes through the test client, while raw()
 * opens the same database to plant legacy rows and look at what was stored. The commands act on
 * the tournament in the fixture's tid unless a test passes another tournamentId. Names are
 * normalised and checked before a write, so the tests compare answers and stored rows in the
 * normalised form. Listing order, default values and the exact reply text are fixed here too, as
 * is what a delete takes along.
 */
#include "registration/athletes.h"

#include <algorithm>

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using Athletes = testing::RegistrationTest;

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<std::string> names_of(const json& list) {
    std::vector<std::string> names;
    for (const auto& a : list) names.push_back(a["name"]);
    return names;
}

TEST_F(Athletes, names_are_stored_and_answered_with_white_space_collapsed) {
    struct Case {
        const char* sent;
        const char* stored;
    };
    const Case cases[] = {
        {"  สมชาย\t ใจดี  ", "สมชาย ใจดี"},
        {"Anan\u00A0\u00A0Dee", "Anan Dee"},              // no-break spaces
        {"\u3000Boon\u3000\u3000Mee\u3000", "Boon Mee"},  // ideographic space
        {"Chai\r\n\u2028\u0085\u1680\u202F\u205F\u2000\u200AWat", "Chai Wat"},
        {"Dao\u200BRung", "Dao\u200BRung"},  // zero width space is not white space
        {"\uFEFFEk", "\uFEFFEk"},
        {"Fa  ", "Fa"},
    };
    // All the names go into one tournament, so the stored forms must differ from each other; two
    // equal ones would fail as a duplicate.
    for (const auto& c : cases) {
        auto answer = ok("add_athlete", athlete_args(c.sent));
        EXPECT_EQ(answer["name"], c.stored) << c.sent;
    }
    // The zero width space keeps "DaoRung" a different name.
    add("DaoRung");
    auto listed = names_of(ok("get_athletes"));
    for (const auto& c : cases) EXPECT_NE(std::find(listed.begin(), listed.end(), c.stored), listed.end()) << c.stored;
    // Reads the column itself, to show that the collapsed form is what is stored and not just what
    // is answered.
    EXPECT_EQ(raw().one("SELECT name FROM athletes WHERE name LIKE 'Chai%'"), "Chai Wat");
}

TEST_F(Athletes, a_name_of_white_space_only_is_refused_and_nothing_is_written) {
    // The no-break space U+00A0 and the ideographic space U+3000 count as white space, so each of
    // these names normalises to nothing.
    for (const char* name : {"", "   ", "\t\t", "\u00A0", "\u3000 \u3000"}) {
        EXPECT_EQ(error("add_athlete", athlete_args(name)), kEmptyAthleteNameText) << name;
    }
    std::string id = add("Keep");
    // An update goes through the same name check before its row is written, so "Keep" must survive
    // the refusal.
    auto args = athlete_args(" \u3000 ");
    args["id"] = id;
    EXPECT_EQ(error("update_athlete", args), kEmptyAthleteNameText);
    EXPECT_EQ(names_of(ok("get_athletes")), std::vector<std::string>{"Keep"});
}

TEST_F(Athletes, a_name_equal_after_normalising_is_a_duplicate_in_the_same_tournament_only) {
    add("Somchai Jaidee");
    // The text quotes the normalised name, whatever spacing was sent.
    const std::string dup = "มีชื่อ \"Somchai Jaidee\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ";
    EXPECT_EQ(error("add_athlete", athlete_args("Somchai  Jaidee")), dup);
    EXPECT_EQ(error("add_athlete", athlete_args("\tSomchai\u00A0Jaidee\u3000")), dup);
    // Letter case and characters that are not white space make another name.
    add("somchai jaidee");
    add("Somchai\u200BJaidee");

    // A legacy name stored with a double space still blocks the single-spaced form.
    raw().exec("INSERT INTO athletes (id, tournament_id, name, gender, team) VALUES ('old', '" + tid +
               "', '  Legacy   Name ', 'male', '')");
    // The stored side is normalised as well during the check: "  Legacy   Name " becomes "Legacy
    // Name" and matches. Comparing the raw column would miss it.
    EXPECT_EQ(error("add_athlete", athlete_args("Legacy Name")), "มีชื่อ \"Legacy Name\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ");

    // Another tournament's file never blocks.
    std::string first = tid;
    // Running SetUp() again makes another tournament and changes tid, so the add() below goes
    // there.
    SetUp();
    EXPECT_NE(tid, first);
    add("Somchai Jaidee");
}

TEST_F(Athletes, update_checks_the_name_first_then_the_row) {
    std::string a = add("Anan");
    add("Boon");
    // "  Anan " normalises to the name this athlete already has. The check passes over the row
    // with the athlete's own id, so this is no clash.
    auto args = athlete_args("  Anan ");
    args["id"] = a;
    EXPECT_EQ(ok("update_athlete", args)["name"], "Anan");  // its own name
    args["name"] = "Boon";
    EXPECT_EQ(error("update_athlete", args), "มีชื่อ \"Boon\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ");
    // With an unknown id and a taken name, the clash is what gets reported. Only the free name
    // "Chai" below gets as far as the update, which then changes no row.
    args["id"] = "no-such-id";
    EXPECT_EQ(error("update_athlete", args), "มีชื่อ \"Boon\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ");
    args["name"] = "Chai";
    EXPECT_EQ(error("update_athlete", args), kAthleteNotFoundText);
    // An athlete id of another tournament in the same file is not this tournament's athlete.
    raw().exec(
        "INSERT INTO tournaments (id, name) VALUES ('other', 'Other');"
        "INSERT INTO athletes (id, tournament_id, name, gender, team) VALUES ('x', 'other', 'X', 'male', '')");
    // The row 'x' exists, but the update matches on both id and tournament_id, so it changes
    // nothing and is reported as not found.
    args["id"] = "x";
    EXPECT_EQ(error("update_athlete", args), kAthleteNotFoundText);
    EXPECT_EQ(raw().one("SELECT name FROM athletes WHERE id = 'x'"), "X");
}

TEST_F(Athletes, add_and_update_store_every_field_and_absent_optionals_clear_to_null) {
    // Apart from the name, fields are stored as sent: " 1 Road " and "ตาก " keep their outer
    // spaces here, whereas the import trims the province.
    json args = {{"name", "Dao"},         {"age", 41},       {"sex", "female"},  {"address", " 1 Road "},
                 {"province", "ตาก "},    {"phone", "0812"}, {"idCard", "1234"}, {"matchType", "บุคคล, คู่ผสม"},
                 {"medicalCondition", ""}};
    auto added = ok("add_athlete", args);
    // A UUID in text form has 36 characters: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(added["id"].get<std::string>().size(), 36u);
    json expected = {{"id", added["id"]}, {"tournamentId", tid},       {"name", "Dao"},         {"age", 41},
                     {"sex", "female"},   {"address", " 1 Road "},     {"province", "ตาก "},    {"phone", "0812"},
                     {"idCard", "1234"},  {"matchType", "บุคคล, คู่ผสม"}, {"medicalCondition", ""}};
    EXPECT_EQ(added, expected);
    EXPECT_EQ(ok("get_athletes")[0], expected);
    // gender is written from the same parameter as sex, team is the empty string and pair is left
    // NULL, hence nothing between the two bars.
    EXPECT_EQ(raw().one("SELECT gender, team, pair FROM athletes"), "female||NULL");

    // address, phone and idCard are left out on purpose. An update writes every field of the
    // record, so a missing optional clears the old value instead of keeping it.
    json update = {{"id", added["id"]},
                   {"name", "Dao"},
                   {"age", 42},
                   {"sex", "male"},
                   {"province", "น่าน"},
                   {"matchType", "ทีม"},
                   {"medicalCondition", "หอบ"}};
    auto updated = ok("update_athlete", update);
    EXPECT_EQ(updated["address"], nullptr);
    EXPECT_EQ(ok("get_athletes")[0], updated);
    // gender has to follow sex to "male", since both columns are set together.
    EXPECT_EQ(raw().one("SELECT address, phone, id_card, gender, age FROM athletes"), "NULL|NULL|NULL|male|42");
}

TEST_F(Athletes, the_list_is_newest_first_with_ties_in_reverse_registration_order) {
    for (const char* n : {"A", "B", "C", "D"}) add(n);
    // A, B and D now share one second, so rowid descending decides between them and gives D, B, A.
    // C is a year older and comes last although it was added after B.
    raw().exec(
        "UPDATE athletes SET created_at = '2025-01-01 10:00:00';"
        "UPDATE athletes SET created_at = '2024-01-01 10:00:00' WHERE name = 'C'");
    EXPECT_EQ(names_of(ok("get_athletes")), (std::vector<std::string>{"D", "B", "A", "C"}));
    auto args = athlete_args("A2");
    // Index 2 of the order D, B, A, C is A. The update touches neither created_at nor the rowid,
    // which are the two sort keys.
    args["id"] = ok("get_athletes")[2]["id"];
    ok("update_athlete", args);  // an edit does not move the athlete
    EXPECT_EQ(names_of(ok("get_athletes")), (std::vector<std::string>{"D", "B", "A2", "C"}));
}

TEST_F(Athletes, legacy_rows_list_with_defaults_and_a_wrong_type_fails_the_list) {
    // Only five columns are filled. The NULL age reads as 0 and the NULL sex, province, match type
    // and medical condition as empty strings, while address, phone and idCard are nullable and
    // come out as null.
    raw().exec("INSERT INTO athletes (id, tournament_id, name, gender, team) VALUES ('old', '" + tid +
               "', 'Old', 'male', '')");
    auto listed = ok("get_athletes");
    json expected = {{"id", "old"},       {"tournamentId", tid}, {"name", "Old"},         {"age", 0},
                     {"sex", ""},         {"address", nullptr},  {"province", ""},        {"phone", nullptr},
                     {"idCard", nullptr}, {"matchType", ""},     {"medicalCondition", ""}};
    EXPECT_EQ(listed, json::array({expected}));

    // The index in the message counts from zero in the order of athlete_columns(): id,
    // tournament_id, name, age. The column's name there is the whole COALESCE expression, so
    // changing that SQL changes this text.
    raw().exec("UPDATE athletes SET age = 'thirty' WHERE id = 'old'");
    EXPECT_EQ(error("get_athletes"), "Invalid column type Text at index: 3, name: COALESCE(age, 0)");
    // The age is made a number again, leaving the name as the one wrong value. X'41' is the byte
    // of the letter A, but a blob is not accepted as text.
    raw().exec("UPDATE athletes SET age = 30, name = X'41' WHERE id = 'old'");
    EXPECT_EQ(error("get_athletes"), "Invalid column type Blob at index: 2, name: name");
}

// The list's text byte for byte: keys in order, NULL optionals as null, the defaults of legacy
// rows, the quote, the backslash and the controls escaped, stored bytes that are not UTF-8 as
// U+FFFD and every other character as its UTF-8 bytes.
TEST_F(Athletes, the_list_reply_is_pinned_byte_for_byte) {
    EXPECT_EQ(reply("get_athletes").json, "[]");
    // Puts the real tournament id in place of each TID. The search resumes where the replacement
    // begins, so it ends only as long as the id does not itself contain "TID".
    auto in_tournament = [&](std::string text) {
        for (auto at = text.find("TID"); at != std::string::npos; at = text.find("TID", at)) text.replace(at, 3, tid);
        return text;
    };
    // char(1) and char(31) are control characters, char(8232) is U+2028, and the cast of X'41FF42'
    // puts a byte that is not UTF-8 between A and B. 'marks' and 'bytes' share a creation time, so
    // the one inserted later is listed first.
    raw().exec(in_tournament(R"(
        INSERT INTO athletes (id, tournament_id, name, gender, team, created_at)
            VALUES ('legacy', 'TID', 'Old', 'male', '', '2024-01-01 00:00:00');
        INSERT INTO athletes (id, tournament_id, name, age, sex, address, province, phone, id_card, match_type,
                              medical_condition, gender, team, created_at) VALUES
            ('marks', 'TID', 'Say "hi" \ now' || char(1) || char(31), 7, 'female',
             '1 Road' || char(9) || 'Lane' || char(10), 'ตาก', '081', NULL, 'บุคคล, คู่ผสม', '', 'female', '',
             '2025-01-01 00:00:00'),
            ('bytes', 'TID', CAST(X'41FF42' AS TEXT), 30, 'male', NULL, 'น่าน', NULL, '1234', 'ทีม',
             'หอบ 😷' || char(8232), 'male', '', '2025-01-01 00:00:00'))"));
    const std::string expected = in_tournament(
        R"([{"id":"bytes","tournamentId":"TID","name":"A)"
        "\uFFFD"
        R"(B","age":30,"sex":"male","address":null,)"
        R"("province":"น่าน","phone":null,"idCard":"1234","matchType":"ทีม","medicalCondition":"หอบ 😷)"
        "\u2028"
        R"("},)"
        R"({"id":"marks","tournamentId":"TID","name":"Say \"hi\" \\ now\u0001\u001f","age":7,"sex":"female",)"
        R"("address":"1 Road\tLane\n","province":"ตาก","phone":"081","idCard":null,"matchType":"บุคคล, คู่ผสม",)"
        R"("medicalCondition":""},{"id":"legacy","tournamentId":"TID","name":"Old","age":0,"sex":"","address":null,)"
        R"("province":"","phone":null,"idCard":null,"matchType":"","medicalCondition":""}])");
    EXPECT_EQ(reply("get_athletes").json, expected);
    // A row that does not read, after rows that did, answers its failure alone.
    raw().exec("UPDATE athletes SET age = 'old' WHERE id = 'legacy'");
    // 'legacy' is the oldest row and is read last, when the other two may already have been
    // written as text. That part must not reach the reply, which is just the message as a JSON
    // string with its quotes.
    auto failed = reply("get_athletes");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.json, "\"Invalid column type Text at index: 3, name: COALESCE(age, 0)\"");
}

TEST_F(Athletes, the_tournament_is_checked_before_the_name) {
    // The empty name would fail by itself, so getting a tournament failure proves which check runs
    // first.
    auto args = athlete_args("");
    args["tournamentId"] = "../x";
    EXPECT_EQ(error("add_athlete", args), "tournament id ไม่ถูกต้อง: ../x");
    // This id is well formed but has no data file, so it fails one step later than "../x". Only
    // the text up to the opening bracket is compared.
    args["tournamentId"] = "00000000-0000-4000-8000-000000000000";
    EXPECT_EQ(error("add_athlete", args).rfind("ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (", 0), 0u);
}

TEST_F(Athletes, delete_takes_cards_gates_practice_rounds_and_memberships_and_keeps_teams_and_groups) {
    std::string a = add("Anan", "male", "บุคคล");
    std::string b = add("Boon", "female", "บุคคล");
    // Both athletes share one pair and one group, so the delete has to take a single member out of
    // each and leave the other.
    auto pair = ok("save_team", {{"id", nullptr}, {"name", "AB"}, {"matchType", "คู่ผสม"}, {"athleteIds", {a, b}}});
    ok("save_groups", {{"matchType", "บุคคล"}, {"groups", {{{"startCourse", "A"}, {"athleteIds", {a, b}}}}}});
    {
        auto db = raw();
        // Each athlete gets two cards with three gates each and one practice round: 4 cards, 12
        // gates and 2 rounds in all. Deleting one athlete must leave exactly half.
        for (const std::string& who : {a, b}) {
            for (int day = 1; day <= 2; ++day) {
                // The card id starts with the athlete's id, which lets the gates be traced to
                // their athlete without the card.
                std::string card = who + "-" + std::to_string(day);
                db.exec("INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event) VALUES ('" +
                        card + "', '" + who + "', '2025-03-0" + std::to_string(day) + "', '" + tid + "', '')");
                for (int gate = 1; gate <= 3; ++gate)
                    db.exec("INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes) VALUES ('" +
                            card + "-g" + std::to_string(gate) + "', '" + card + "', " + std::to_string(gate) +
                            ", 'A', 3)");
            }
            db.exec("INSERT INTO practice_rounds (id, athlete_id, round_number, score, tournament_id) VALUES ('p-" +
                    who + "', '" + who + "', 1, 50, '" + tid + "')");
        }
    }

    // An unknown id is no failure: the delete matches nothing and still answers null.
    EXPECT_EQ(ok("delete_athlete", {{"id", "no-such-id"}}), nullptr);
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM athletes"), "2");

    EXPECT_EQ(ok("delete_athlete", {{"id", a}}), nullptr);
    auto db = raw();
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM match_results WHERE athlete_id = '" + a + "'"), "0");
    // Looks for gates by the prefix of their card id. A join through match_results would find none
    // once the cards are gone, even if orphaned gates were left behind.
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM gate_scores WHERE match_result_id LIKE '" + a + "%'"), "0");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM practice_rounds WHERE athlete_id = '" + a + "'"), "0");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM team_members WHERE athlete_id = '" + a + "'"), "0");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM play_group_members WHERE athlete_id = '" + a + "'"), "0");
    // The other athlete's rows, the pair and the group stay.
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM match_results"), "2");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM gate_scores"), "6");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM practice_rounds"), "1");
    auto teams = ok("get_teams");
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_EQ(teams[0]["id"], pair["id"]);
    // The pair stays with one member; losing an athlete does not remove the team.
    ASSERT_EQ(teams[0]["members"].size(), 1u);
    EXPECT_EQ(teams[0]["members"][0]["id"], b);
    auto groups = ok("get_groups");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]["athleteIds"], json::array({b}));
}

}  // namespace
}  // namespace tallyrook
