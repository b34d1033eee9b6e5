/*
 * Runs import_athletes through the test client and compares its counts, the stored rows and the
 * failure texts. The cases mix good rows with duplicates, empty names, bad sexes and ill-formed
 * elements, to show which rows are passed over and which fail the whole list.
 */
#include "registration/athlete_import.h"

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using AthleteImport = testing::RegistrationTest;

// The keys are those the command reads; the defaults make a row that imports, so a test names only
// what it varies.
json row(const std::string& name, const std::string& sex = "male", const std::string& province = "ตาก",
         const std::string& type = "บุคคล") {
    return {{"name", name}, {"age", 25}, {"sex", sex}, {"province", province}, {"matchType", type}};
}

TEST_F(AthleteImport, adds_new_names_skips_registered_ones_and_drops_empty_ones) {
    add("Anan Dee");
    const json athletes = {
        row("Anan\tDee"),  // registered already
        row(" Boon  Mee ", "female", "  น่าน\u3000", " ทีม "),
        row("   ", "nonsense"),  // empty name: dropped before its sex is looked at
        row("Boon Mee"),         // added earlier in this list
        row("Chai"),
        row("Chai"),
        row("Chai"),
        row("", "male"),
    };
    // Of the eight rows, "Boon Mee" and "Chai" are added and four are skipped as duplicates; the
    // two empty names appear in neither figure.
    auto result = ok("import_athletes", {{"athletes", athletes}});
    EXPECT_EQ(result, (json{{"added", 2}, {"skipped", {"Anan Dee", "Boon Mee", "Chai", "Chai"}}}));

    auto db = raw();
    // The province loses its outer spaces, U+3000 included, while the match type keeps them.
    // Columns that the import does not name stay NULL.
    EXPECT_EQ(db.one("SELECT name, age, sex, gender, province, match_type, medical_condition, team, address, phone, "
                     "id_card, pair FROM athletes WHERE name = 'Boon Mee'"),
              "Boon Mee|25|female|female|น่าน| ทีม |ไม่มี||NULL|NULL|NULL|NULL");
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM athletes"), "3");
    auto listed = ok("get_athletes");
    // "Anan Dee" was registered through add(), not by the import, so its fields are not checked
    // here.
    for (const auto& a : listed) {
        if (a["name"] == "Anan Dee") continue;
        EXPECT_EQ(a["medicalCondition"], "ไม่มี");
        EXPECT_EQ(a["address"], nullptr);
        EXPECT_EQ(a["idCard"], nullptr);
    }
}

TEST_F(AthleteImport, a_bad_sex_undoes_the_whole_import) {
    for (const char* sex : {"Male", " male", "female ", ""}) {
        // The bad row comes last, so two good rows have already been inserted when the import
        // fails.
        const json athletes = {row("First"), row("Second", "female"), row("Third", sex)};
        EXPECT_EQ(error("import_athletes", {{"athletes", athletes}}), std::string("เพศของ \"Third\" ไม่ถูกต้อง: ") + sex);
    }
    // A duplicate with a bad sex fails too: the sex is checked before the duplicate.
    add("Dup");
    EXPECT_EQ(error("import_athletes", {{"athletes", {row(" Dup "), row("Dup", "x")}}}), "เพศของ \"Dup\" ไม่ถูกต้อง: x");
    // Only "Dup" from add() is left; no "First" or "Second" survived the loop.
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM athletes"), "1");
}

TEST_F(AthleteImport, an_empty_list_adds_nothing_and_other_tournaments_never_count) {
    EXPECT_EQ(ok("import_athletes", {{"athletes", json::array()}}), (json{{"added", 0}, {"skipped", json::array()}}));
    // The second tournament lives in the same database file, so only the tournament_id filter
    // keeps its "Elsewhere" from counting as a duplicate.
    raw().exec(
        "INSERT INTO tournaments (id, name) VALUES ('other', 'Other');"
        "INSERT INTO athletes (id, tournament_id, name, gender, team) VALUES ('x', 'other', 'Elsewhere', "
        "'male', '')");
    EXPECT_EQ(ok("import_athletes", {{"athletes", {row("Elsewhere")}}}),
              (json{{"added", 1}, {"skipped", json::array()}}));
}

TEST_F(AthleteImport, an_ill_formed_element_fails_before_anything_is_written) {
    // The second element lacks its age, so the argument is refused as a whole and "Fine" is not
    // inserted either. Only the start of the message is compared.
    auto message = error("import_athletes", {{"athletes", {row("Fine"), {{"name", "No age"}}}}});
    EXPECT_EQ(message.rfind("invalid args `athletes` for command `import_athletes`: ", 0), 0u) << message;
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM athletes"), "0");
}

}  // namespace
}  // namespace tallyrook
