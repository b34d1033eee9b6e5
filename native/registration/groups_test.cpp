/*
 * Exercises save_groups and get_groups through the command interface and looks into the database
 * directly where the commands do not show enough. The tests cover the order of the input checks,
 * the round trip with numbering and trimming, replacement per match type, and the rollback of a
 * save that fails half-way.
 */
#include "registration/groups.h"

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;

// A null gate leaves startGate out of the object altogether, which tests the default, while a null
// sex is sent as an explicit null.
json group(const std::string& course, json gate, std::vector<std::string> ids, json sex = nullptr) {
    json g = {{"startCourse", course}, {"sex", std::move(sex)}, {"athleteIds", std::move(ids)}};
    if (!gate.is_null()) g["startGate"] = std::move(gate);
    return g;
}

class Groups : public testing::RegistrationTest {
  protected:
    // "ok", or the failure text.
    std::string save(const std::string& type, const json& groups) {
        auto a = call("save_groups", {{"matchType", type}, {"groups", groups}});
        return a.ok ? "ok" : a.value.get<std::string>();
    }
};

TEST_F(Groups, placement_is_tested_over_all_groups_before_the_fields_group_by_group) {
    struct Case {
        json groups;
        std::string text;
    };
    // Each case with more than one error shows which wins. In the first, course "x" is bad, yet
    // the athlete placed twice is reported. In the third, gate 0 of the first group comes before
    // course "x" of the second, because the fields are tested group by group.
    const Case cases[] = {
        {{group("x", 1, {"a"}), group("A", 1, {"b", "a"})}, kAthleteInTwoGroupsText},
        {{group("A", 1, {"a", "a"})}, kAthleteInTwoGroupsText},
        {{group("A", 0, {"a"}), group("x", 1, {"b"})}, "เกทเริ่มไม่ถูกต้อง (0)"},
        {{group("A", 1, {}), group("a", 1, {})}, "คอร์สเริ่มต้องเป็น A หรือ B (ได้ a)"},
        {{group("AB", -3, {})}, "คอร์สเริ่มต้องเป็น A หรือ B (ได้ AB)"},
        {{group("B", -3, {})}, "เกทเริ่มไม่ถูกต้อง (-3)"},
        {{group("B", 2, {}, "")}, "เพศของกลุ่มไม่ถูกต้อง ()"},
        {{group("B", 2, {}, "Male")}, "เพศของกลุ่มไม่ถูกต้อง (Male)"},
    };
    for (const auto& c : cases) EXPECT_EQ(save("บุคคล", c.groups), c.text) << c.groups;
    // The tests come before the connection.
    EXPECT_EQ(error("save_groups", {{"tournamentId", "../x"}, {"matchType", "บุคคล"}, {"groups", {group("C", 1, {})}}}),
              "คอร์สเริ่มต้องเป็น A หรือ B (ได้ C)");
    // An empty list passes every check, so here the bad tournament id does come to light.
    EXPECT_EQ(error("save_groups", {{"tournamentId", "../x"}, {"matchType", "บุคคล"}, {"groups", json::array()}}),
              "tournament id ไม่ถูกต้อง: ../x");
}

TEST_F(Groups, groups_read_back_ordered_renumbered_and_trimmed) {
    std::string a = add("A"), b = add("B"), c = add("C"), d = add("D");
    // With no gate given, the group reads back with gate 1. The members are sent as c, a to show
    // that list order counts, not the order of creation.
    json male = group("B", nullptr, {c, a}, "male");
    male["ageDivision"] = "  u40 ";
    // U+3000, the ideographic space, is trimmed like an ordinary blank.
    male["name"] = "\u3000 Morning ";
    json spaces = group("A", 13, {}, "female");
    spaces["ageDivision"] = "   ";
    spaces["name"] = "\t";
    EXPECT_EQ(save("ทีม", {male, spaces, group("A", 2, {b})}), "ok");
    EXPECT_EQ(save("บุคคล", json::array({group("A", 1, {a, b, c, d})})), "ok");  // same athletes, another type

    const json team_groups = {
        {{"matchType", "ทีม"},
         {"groupNumber", 1},
         {"startCourse", "B"},
         {"startGate", 1},
         {"sex", "male"},
         {"ageDivision", "u40"},
         {"name", "Morning"},
         {"athleteIds", {c, a}}},
        {{"matchType", "ทีม"},
         {"groupNumber", 2},
         {"startCourse", "A"},
         {"startGate", 13},
         {"sex", "female"},
         {"ageDivision", nullptr},
         {"name", nullptr},
         {"athleteIds", json::array()}},
        {{"matchType", "ทีม"},
         {"groupNumber", 3},
         {"startCourse", "A"},
         {"startGate", 2},
         {"sex", nullptr},
         {"ageDivision", nullptr},
         {"name", nullptr},
         {"athleteIds", {b}}},
    };
    auto listed = ok("get_groups");
    // Three team groups and one individual group.
    ASSERT_EQ(listed.size(), 4u);
    // Match types in byte order: "ทีม" (E0 B8 97) before "บุคคล" (E0 B8 9A).
    EXPECT_EQ(json(std::vector<json>(listed.begin(), listed.begin() + 3)), team_groups);
    EXPECT_EQ(listed[3]["matchType"], "บุคคล");
    EXPECT_EQ(listed[3]["athleteIds"], json::array({a, b, c, d}));
    // Gate 13 picks out the group with blank texts; 1|1 means both columns hold real NULLs, not
    // empty strings.
    EXPECT_EQ(raw().one("SELECT age_division IS NULL, name IS NULL FROM play_groups WHERE start_gate = 13"), "1|1");

    // Saving two groups replaces the three of that type; the other type keeps its group.
    EXPECT_EQ(save("ทีม", {group("A", 5, {d}), group("B", 6, {a})}), "ok");
    listed = ok("get_groups");
    ASSERT_EQ(listed.size(), 3u);
    // Numbering starts again at 1 for the new list instead of going on from 3.
    EXPECT_EQ(listed[0]["groupNumber"], 1);
    EXPECT_EQ(listed[0]["athleteIds"], json::array({d}));
    EXPECT_EQ(listed[1]["groupNumber"], 2);
    EXPECT_EQ(listed[1]["startGate"], 6);
    EXPECT_EQ(listed[2]["matchType"], "บุคคล");
    // One member in each of the two new groups plus four in the kept one. The three member rows of
    // the replaced groups are gone, though save_groups deletes just the groups.
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM play_group_members"), "6");

    // Deleting a member closes the gap without renumbering positions.
    ok("delete_athlete", {{"id", b}});
    EXPECT_EQ(ok("get_groups")[2]["athleteIds"], json::array({a, c, d}));
    // The positions were 0 to 3 for a, b, c, d; removing b takes out 1, and ordering by position
    // still gives a, c, d.
    EXPECT_EQ(raw().rows("SELECT m.position FROM play_group_members m JOIN play_groups g ON g.id = m.group_id "
                         "WHERE g.match_type = 'บุคคล' ORDER BY m.position"),
              (std::vector<std::string>{"0", "2", "3"}));

    // An empty list removes every group of the type.
    EXPECT_EQ(save("ทีม", json::array()), "ok");
    listed = ok("get_groups");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["matchType"], "บุคคล");
}

TEST_F(Groups, an_unknown_athlete_rolls_the_whole_save_back) {
    std::string a = add("A"), b = add("B");
    EXPECT_EQ(save("ทีม", {group("A", 1, {a}), group("B", 1, {b})}), "ok");
    auto before = ok("get_groups");
    // The failure comes late on purpose: by the time "ghost" breaks the foreign key, the old
    // groups are deleted, and both new groups and the members b and a are inserted.
    EXPECT_EQ(save("ทีม", {group("A", 3, {b}), group("B", 4, {a, "ghost"})}), "FOREIGN KEY constraint failed");
    // Equality with the earlier listing covers gates and members, so neither the delete nor the
    // partial inserts survived.
    EXPECT_EQ(ok("get_groups"), before);
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM play_groups"), "2");
}

}  // namespace
}  // namespace tallyrook
