/*
 * Exercises saving and reading prize lists through the test client, comparing answers and stored
 * columns. Tables of cases cover the validation messages and the fields each rank group keeps,
 * while the later tests cover replacement by category, sort order and saves that fail midway. Most
 * cases start from a valid row and alter the fields that matter.
 */
#include "prizes/prize_lists.h"

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using PrizeLists = testing::RegistrationTest;

// The defaults describe a valid prize without a rank group, so a case spells out only what it
// changes.
json prize(const std::string& name, std::int64_t amount = 100, const std::string& source = "budget",
           json rank_group = nullptr) {
    return {{"name", name}, {"amount", amount}, {"source", source}, {"rankGroup", std::move(rank_group)}};
}

// Takes the row by value, so calls can be nested and the row passed in stays as it was.
json with(json row, const std::string& key, json value) {
    row[key] = std::move(value);
    return row;
}

json save(const std::string& category, json rows) { return {{"category", category}, {"prizes", std::move(rows)}}; }

TEST_F(PrizeLists, rows_are_checked_in_order_and_the_first_failure_is_answered) {
    struct Case {
        json row;
        std::string text;  // empty: accepted
    };
    // Rows with several faults pin the order of the checks: a blank name wins over -5 and
    // "nowhere", a negative amount wins over a bad source, and a bad source wins over blank gates.
    const Case cases[] = {
        {prize(" \t "), kPrizeNameMissingText},
        {prize("", -5, "nowhere"), kPrizeNameMissingText},  // the name comes first
        {prize(" ", 0, "item", "prize-sheet"), kPrizeNameMissingText},
        {prize("แผ่น", -5, "item", "prize-sheet"), ""},  // a sheet marker is not looked at further
        {prize(" ", 200, "budget", "gate-in-one"), kGateInOneNameMissingText},
        {with(prize("หมวก", 0, "item", "gate-in-one"), "gates", " "), kNoGateChosenText},
        {with(prize("หมวก", 0, "item", "gate-in-one"), "gates", nullptr), ""},
        {with(prize("ไม่มีรางวัล Gate in One", 0, "budget", "gate-in-one-none"), "gates", ""), ""},
        {with(prize("ชนะเลิศ", 0, "budget", "male"), "gates", ""), ""},  // only Gate-in-One rows need a gate
        {prize("  ชนะเลิศ  ", -1), negative_prize_amount_text("ชนะเลิศ")},
        {prize("ชนะเลิศ", -1, "nowhere"), negative_prize_amount_text("ชนะเลิศ")},
        {prize("ชนะเลิศ", 1, "Budget"), bad_prize_source_text("Budget")},
        {prize("ชนะเลิศ", 1, "item", "male"), bad_prize_source_text("item")},
        {with(prize("หมวก", 0, "nowhere", "gate-in-one"), "gates", " "), bad_prize_source_text("nowhere")},
        {prize("สำรอง", 1, "reserve", "female@o55"), ""},
    };
    for (const auto& c : cases) {
        // Each row is saved alone to the same category, so an accepted one replaces the one before
        // and cases do not pile up.
        auto a = call("save_prizes", save("บุคคล", {c.row}));
        EXPECT_EQ(a.ok, c.text.empty()) << c.row;
        if (!c.text.empty()) {
            EXPECT_EQ(a.value, c.text) << c.row;
        }
    }
    // The cases above compare with the result of the same function, so the actual wording is
    // pinned once here.
    EXPECT_EQ(negative_prize_amount_text("ชนะเลิศ"), "จำนวนเงินของรางวัล \"ชนะเลิศ\" ติดลบไม่ได้");
}

TEST_F(PrizeLists, each_rank_group_keeps_only_its_own_fields) {
    // Every optional field sent, with blanks around it.
    auto full = [](json rank_group, json rank = 3) {
        json row = prize(" รางวัล ", 100, "budget", std::move(rank_group));
        // The rank is 3 unless a case passes null, which is how a group without a rank is tested.
        row["rank"] = std::move(rank);
        row["recipient"] = " นาย ก ";
        row["gates"] = " A1,B3 ";
        row["sheet"] = " แผ่น 2 ";
        return row;
    };
    struct Case {
        json row;
        std::string stored;  // rank_group|rank|recipient|gates|sheet
    };
    // NULL and empty are told apart: blank gates on a "gate-in-one-none" row stay an empty text,
    // seen as nothing between two bars, while a blank sheet becomes NULL.
    const Case cases[] = {
        {full("gate-in-one"), "gate-in-one|NULL|NULL|A1,B3|NULL"},
        {with(full("gate-in-one"), "gates", nullptr), "gate-in-one|NULL|NULL|NULL|NULL"},
        {with(full("gate-in-one-none"), "gates", ""), "gate-in-one-none|NULL|NULL||NULL"},
        {full("prize-sheet"), "prize-sheet|NULL|NULL|NULL|แผ่น 2"},
        {with(full("prize-sheet"), "sheet", "  "), "prize-sheet|NULL|NULL|NULL|NULL"},
        {full("male"), "male|3|NULL|NULL|แผ่น 2"},
        {full("Gate-In-One"), "Gate-In-One|3|NULL|NULL|แผ่น 2"},  // markers match only exactly
        {full("male@u54", nullptr), "NULL|NULL|นาย ก|NULL|แผ่น 2"},
        {full(nullptr), "NULL|NULL|นาย ก|NULL|แผ่น 2"},
        {with(with(full(nullptr), "recipient", " "), "sheet", nullptr), "NULL|NULL|NULL|NULL|NULL"},
    };
    for (const auto& c : cases) {
        ok("save_prizes", save("บุคคล", {c.row}));
        // The table holds a single row after each save, so the query needs no filter. The name is
        // a column of its own, which puts it and a bar ahead of the joined fields.
        EXPECT_EQ(raw().one("SELECT name, COALESCE(rank_group, 'NULL') || '|' || COALESCE(rank, 'NULL') || '|' || "
                            "COALESCE(recipient, 'NULL') || '|' || COALESCE(gates, 'NULL') || '|' || "
                            "COALESCE(sheet, 'NULL') FROM prizes"),
                  "รางวัล|" + c.stored)
            << c.row;
    }
    // Reads the row left by the last case, whose blank recipient must come back as null and not as
    // an empty text.
    auto read = ok("get_prizes");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["name"], "รางวัล");
    EXPECT_EQ(read[0]["recipient"], nullptr);
    EXPECT_EQ(read[0]["category"], "บุคคล");
}

TEST_F(PrizeLists, a_save_replaces_one_category_in_order) {
    // A tournament without prizes answers an empty array, not null.
    EXPECT_EQ(ok("get_prizes"), json::array());
    EXPECT_EQ(ok("save_prizes", save("บุคคล", {prize("b1"), prize("b2")})), nullptr);
    ok("save_prizes", save("ทีม", {prize("t1"), prize("t2"), prize("t3")}));
    ok("save_prizes", save("ทีม ", {prize("x")}));  // another category than "ทีม"
    // Shortens nothing but changes content and order, so "b1" must move from first to second
    // place.
    ok("save_prizes", save("บุคคล", {prize("b3"), prize("b1")}));

    std::vector<std::string> listed;
    for (const auto& p : ok("get_prizes"))
        listed.push_back(p["category"].get<std::string>() + ":" + p["name"].get<std::string>());
    // Categories sort by their UTF-8 bytes: ท (U+0E17) comes before บ (U+0E1A), and a name comes
    // before the same name with a space added.
    EXPECT_EQ(listed, (std::vector<std::string>{"ทีม:t1", "ทีม:t2", "ทีม:t3", "ทีม :x", "บุคคล:b3", "บุคคล:b1"}));
    // Positions start again at 0 after a replacement instead of continuing from the deleted rows.
    EXPECT_EQ(raw().rows("SELECT position FROM prizes WHERE category = 'บุคคล' ORDER BY position"),
              (std::vector<std::string>{"0", "1"}));

    // Saving an empty list removes the three team rows of the six stored, leaving three.
    ok("save_prizes", save("ทีม", json::array()));
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM prizes"), "3");
}

TEST_F(PrizeLists, a_failed_save_keeps_the_earlier_rows) {
    ok("save_prizes", save("บุคคล", {prize("a"), prize("b")}));
    auto before = ok("get_prizes");
    // The blank name sits in the middle, so a save that checked rows while writing them would
    // already have deleted the old list.
    EXPECT_EQ(error("save_prizes", save("บุคคล", {prize("c"), prize(" "), prize("d")})), kPrizeNameMissingText);
    raw().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prizes WHEN NEW.name = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Here validation passes and "c" is inserted before the trigger stops "boom", so only a
    // rollback can bring the earlier rows back.
    EXPECT_EQ(error("save_prizes", save("บุคคล", {prize("c"), prize("boom")})), "refused");
    EXPECT_EQ(ok("get_prizes"), before);
}

}  // namespace
}  // namespace tallyrook
