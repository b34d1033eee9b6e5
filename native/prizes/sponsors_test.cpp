/*
 * Sends whole sponsor lists through save_sponsors and checks both the JSON answers and the rows
 * behind them. A save replaces the stored list in one step, so a refused row or a failing insert
 * has to leave the earlier list as it was. Later saves in a test build on the rows that earlier
 * ones left.
 */
#include "prizes/sponsors.h"

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using Sponsors = testing::RegistrationTest;

json sponsor(const std::string& name, std::int64_t amount) { return {{"name", name}, {"amount", amount}}; }

std::vector<std::string> names(const json& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s["name"]);
    return out;
}

TEST_F(Sponsors, saved_trimmed_in_the_order_sent_with_new_ids) {
    EXPECT_EQ(ok("get_sponsors"), json::array());

    // U+3000 is an ideographic space, so trimming has to cover Unicode white space; the space
    // inside the name stays.
    auto one = ok("save_sponsors", {{"sponsors", {sponsor(" \u3000บริษัท ก ", 500)}}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["name"], "บริษัท ก");
    EXPECT_EQ(one[0]["amount"], 500);
    EXPECT_EQ(raw().one("SELECT name || '|' || amount || '|' || position FROM sponsors"), "บริษัท ก|500|0");

    auto first = ok("save_sponsors", {{"sponsors", {sponsor("A", 1), sponsor("B", 0), sponsor("A", 3)}}});
    EXPECT_EQ(names(first), (std::vector<std::string>{"A", "B", "A"}));  // a zero amount and a repeated name pass
    // Answered rows are sent back, ids included, in a new order. The amount 3 shows which "A" now
    // comes first, and its id differs from the one sent.
    auto second = ok("save_sponsors", {{"sponsors", {first[2], first[0]}}});
    EXPECT_EQ(names(second), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(second[0]["amount"], 3);
    EXPECT_NE(second[0]["id"], first[2]["id"]);
    EXPECT_EQ(ok("get_sponsors"), second);
    EXPECT_EQ(raw().rows("SELECT position FROM sponsors ORDER BY position"), (std::vector<std::string>{"0", "1"}));

    // An empty list is a valid save that clears the table.
    EXPECT_EQ(ok("save_sponsors", {{"sponsors", json::array()}}), json::array());
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM sponsors"), "0");
}

TEST_F(Sponsors, the_first_bad_row_fails_the_save_and_nothing_is_written) {
    auto stored = ok("save_sponsors", {{"sponsors", {sponsor("เดิม", 100)}}});
    struct Case {
        json rows;
        std::string text;
    };
    const Case cases[] = {
        {{sponsor("   ", 200)}, kSponsorNameMissingText},
        {{sponsor("", -5)}, kSponsorNameMissingText},  // the name is checked first within a row
        {{sponsor(" ร้าน ข ", -100), sponsor("", 10)}, negative_sponsor_amount_text("ร้าน ข")},
        {{sponsor("ok", 1), sponsor("\t", 1)}, kSponsorNameMissingText},
    };
    // In the third case the first row's amount of -100 wins over the second row's empty name, and
    // the text quotes the trimmed name.
    for (const auto& c : cases) EXPECT_EQ(error("save_sponsors", {{"sponsors", c.rows}}), c.text) << c.rows;
    EXPECT_EQ(negative_sponsor_amount_text("ร้าน ข"), "จำนวนเงินของ \"ร้าน ข\" ติดลบไม่ได้");
    EXPECT_EQ(ok("get_sponsors"), stored);
}

TEST_F(Sponsors, an_insert_failing_part_way_keeps_the_old_list) {
    auto stored = ok("save_sponsors", {{"sponsors", {sponsor("A", 1), sponsor("B", 2)}}});
    // "C" goes in before "boom" is refused. ABORT undoes only the failing statement, so the old
    // rows come back only if the whole save is rolled back.
    raw().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON sponsors WHEN NEW.name = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(error("save_sponsors", {{"sponsors", {sponsor("C", 3), sponsor("boom", 4)}}}), "refused");
    EXPECT_EQ(ok("get_sponsors"), stored);
}

}  // namespace
}  // namespace tallyrook
