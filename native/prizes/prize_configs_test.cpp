/*
 * Drives the prize configuration commands with JSON arguments and checks both their answers and
 * the rows they leave, the latter through direct SQL. Small builders make the arguments, and the
 * cases cover replacement, the legacy rename, rows with NULL fee columns and saves that fail.
 * Statements within a test build on each other, because later expectations count or compare rows
 * left by earlier saves.
 */
#include "prizes/prize_configs.h"

#include <limits>

#include "registration/test_client.h"

namespace tallyrook {
namespace {

using nlohmann::json;
using PrizeConfigs = testing::RegistrationTest;

// The two flags default to opposite values, so swapping their columns on the way in or out would
// show up when a stored bucket is compared with the answered one.
json bucket(const std::string& label, double percentage, bool editable = true, bool removable = false) {
    return {{"label", label}, {"percentage", percentage}, {"editable", editable}, {"removable", removable}};
}

json config_args(const std::string& category, std::int64_t fee, std::int64_t count, json buckets) {
    return {{"category", category},
            {"sponsorAmount", 1000},
            {"feePerPerson", fee},
            {"athleteCount", count},
            {"buckets", std::move(buckets)}};
}

// Keeps the order of the answer, so a comparison checks sorting as well as content.
std::vector<std::string> categories(const json& configs) {
    std::vector<std::string> out;
    for (const auto& c : configs) out.push_back(c["category"]);
    return out;
}

TEST_F(PrizeConfigs, a_save_replaces_the_category_and_answers_what_it_wrote) {
    auto first = ok("save_prize_config", config_args("บุคคล", 300, 25, {bucket("คืนเงิน", 20), bucket(" รางวัล ", 40.5)}));
    EXPECT_EQ(first["tournamentId"], tid);
    EXPECT_EQ(first["sponsorAmount"], 1000);
    // 300 per person × 25 athletes = 7500; the raw query below checks that the same total reached
    // the column.
    EXPECT_EQ(first["registrationFeeTotal"], 7500);
    EXPECT_EQ(first["buckets"][1]["label"], " รางวัล ");  // stored as sent
    EXPECT_EQ(raw().one("SELECT registration_fee_total FROM prize_config"), "7500");
    // The save answers from memory, so equality with the listed record shows that ids, labels and
    // bucket order survived storage.
    EXPECT_EQ(ok("list_prize_configs", {{"primaryCategory", "บุคคล"}}), json::array({first}));

    // A second category stored in between makes the move visible: replacing the first one
    // afterwards puts it behind this one.
    ok("save_prize_config", config_args("ทีม", 0, 0, json::array()));
    auto second = ok("save_prize_config", config_args("บุคคล", 200, 3, {bucket("สำรอง", 10, false, true)}));
    EXPECT_NE(second["id"], first["id"]);
    auto listed = ok("list_prize_configs", {{"primaryCategory", "บุคคล"}});
    EXPECT_EQ(categories(listed), (std::vector<std::string>{"ทีม", "บุคคล"}));  // the category saved last comes last
    EXPECT_EQ(listed[0]["buckets"], json::array());
    EXPECT_EQ(listed[1], second);
    // The two buckets of the replaced configuration are gone and the team category has none, which
    // leaves only the one just saved.
    EXPECT_EQ(raw().one("SELECT COUNT(*) FROM prize_buckets"), "1");

    EXPECT_EQ(ok("get_prize_config", {{"category", "บุคคล"}}), second);
    EXPECT_EQ(ok("get_prize_config", {{"category", "คู่ผสม"}}), nullptr);
}

TEST_F(PrizeConfigs, the_legacy_category_takes_the_primary_name_once) {
    struct Case {
        std::vector<std::string> stored;
        std::string primary;
        std::vector<std::string> listed;
    };
    // The last case differs from the legacy name only in its capital letter, so it pins an exact
    // match; the third shows that an empty primary name leaves the row alone.
    const Case cases[] = {
        {{"individual"}, "บุคคล", {"บุคคล"}},
        {{"individual", "บุคคล"}, "บุคคล", {"individual", "บุคคล"}},  // the name is taken: nothing renamed
        {{"individual"}, "", {"individual"}},
        {{"Individual"}, "บุคคล", {"Individual"}},
    };
    for (const auto& c : cases) {
        // Each case needs an empty table, since a primary name left by the case before would block
        // the rename.
        raw().exec("DELETE FROM prize_config");
        for (const auto& category : c.stored) ok("save_prize_config", config_args(category, 0, 0, json::array()));
        EXPECT_EQ(categories(ok("list_prize_configs", {{"primaryCategory", c.primary}})), c.listed) << c.primary;
        // Reading the table directly shows that the rename was stored and not merely applied to
        // the answer.
        EXPECT_EQ(raw().rows("SELECT category FROM prize_config ORDER BY rowid"), c.listed) << c.primary;
    }
    // get_prize_config renames nothing.
    raw().exec("DELETE FROM prize_config");
    ok("save_prize_config", config_args("individual", 0, 0, json::array()));
    EXPECT_EQ(ok("get_prize_config", {{"category", "บุคคล"}}), nullptr);
}

TEST_F(PrizeConfigs, rows_of_older_versions_read_with_zero_fees_and_real_percentages) {
    // Older files added the fee columns as nullable.
    raw().exec(
        "DROP TABLE prize_config;"
        "CREATE TABLE prize_config (id TEXT PRIMARY KEY, tournament_id TEXT, category TEXT NOT NULL, "
        "sponsor_amount INTEGER NOT NULL, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
        "registration_fee_total INTEGER, athlete_count INTEGER, fee_per_person INTEGER);"
        "INSERT INTO prize_config (id, tournament_id, category, sponsor_amount) VALUES ('c', '" +
        tid +
        "', 'บุคคล', 500);"
        "INSERT INTO prize_buckets (id, config_id, label, percentage, editable, removable) "
        "VALUES ('b', 'c', 'รางวัล', 40, 0, 7)");
    // The inserted row leaves out the three fee columns, so they are NULL and the zeros below come
    // from COALESCE in the loader.
    auto listed = ok("list_prize_configs", {{"primaryCategory", "บุคคล"}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["feePerPerson"], 0);
    EXPECT_EQ(listed[0]["registrationFeeTotal"], 0);
    EXPECT_EQ(listed[0]["athleteCount"], 0);
    const auto& b = listed[0]["buckets"];
    // The stored flags 0 and 7 read as false and true: a nonzero integer counts as set.
    EXPECT_EQ(b, json::parse(R"([{"id":"b","label":"รางวัล","percentage":40,"editable":false,"removable":true}])"));
    // The JSON library treats 40 and 40.0 as equal, so the comparison above cannot tell whether
    // the percentage stayed a real number.
    EXPECT_TRUE(b[0]["percentage"].is_number_float());
}

TEST_F(PrizeConfigs, a_failed_save_keeps_the_earlier_configuration_whole) {
    auto stored = ok("save_prize_config", config_args("บุคคล", 300, 10, {bucket("a", 50), bucket("b", 50)}));

    // A fee total beyond the 64-bit range is refused, not wrapped.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2 + 1;
    // `big` is 2^62, so doubling it gives 2^63, one more than the largest 64-bit signed value.
    EXPECT_EQ(error("save_prize_config", config_args("บุคคล", big, 2, json::array())),
              registration_fee_overflow_text(big, 2));
    // Twice -2^62 is exactly the smallest 64-bit value and would still fit, so the negative case
    // needs a factor of 3.
    EXPECT_EQ(error("save_prize_config", config_args("บุคคล", -big, 3, json::array())),
              registration_fee_overflow_text(-big, 3));

    // A statement failing after the delete rolls the delete back.
    raw().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prize_buckets WHEN NEW.label = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The first bucket passes the trigger, so the failure strikes after the delete, the
    // configuration insert and one bucket insert have already run.
    EXPECT_EQ(error("save_prize_config", config_args("บุคคล", 1, 1, {bucket("ok", 1), bucket("boom", 2)})), "refused");
    // The empty primary name keeps this listing from renaming anything, so it shows just what the
    // failed saves left behind.
    EXPECT_EQ(ok("list_prize_configs", {{"primaryCategory", ""}}), json::array({stored}));
}

}  // namespace
}  // namespace tallyrook
