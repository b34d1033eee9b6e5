/*
 * Supplies the built-in configuration values and turns configuration records into JSON and back. A
 * fresh AppConfig takes its list and label defaults from the functions here; read_app_config then
 * lets the text overwrite the keys it holds, guided by shapes that name each key, say whether it
 * may be missing and store its value. The writers go the other way through the to_json templates,
 * and the JSON type they convert to decides between record order and sorted keys. Age divisions
 * have a second reader, for values already parsed from a command argument.
 */
#include "model/config.h"

#include <algorithm>

#include "core/json_writer.h"
#include "model/json_text.h"
#include "model/records.h"

namespace tallyrook {

// The ranges join without holes from 1 to 19, so a whole gap matches at most one of them: 8 falls
// in 7 to 10 and earns 4. A gap of 0 or of 20 and more matches none.
std::vector<HandicapRange> default_handicap_ranges() {
    return {{1, 3, 0}, {4, 6, 2}, {7, 10, 4}, {11, 13, 6}, {14, 16, 8}, {17, 19, 10}};
}

// The percentages add up to 100 (20 + 40 + 10 + 20 + 10). The second label equals
// default_bonus_bucket_label(), so change the two together.
std::vector<DefaultBucket> default_buckets() {
    return {{"คืนเงินทุก ๆ คน", 20.0}, {"รางวัล", 40.0}, {"ปลายปี", 10.0}, {"อาหาร", 20.0}, {"สำรองไว้", 10.0}};
}

std::vector<std::string> default_match_types() { return {"บุคคล", "ทีม", "คู่ผสม"}; }

std::string default_bonus_bucket_label() { return "รางวัล"; }

// The first default bucket's label begins with this text but is longer, so the two are not equal
// strings. The reserve label below stands in the same relation to the last bucket.
std::string default_refund_bucket_label() { return "คืนเงิน"; }

std::string default_reserve_bucket_label() { return "สำรอง"; }

// Ten places, as many as the default awards_top_n, adding up to 100.
std::vector<double> default_rank_percents() { return {25, 18, 13, 10, 8, 7, 6, 5, 4, 4}; }

// These five values also add up to 100. migrate_app_config treats the same list as outdated when
// it finds it in awards_rank_percents, so it must not become the default there.
std::vector<double> default_top5_percents() { return {35, 26, 17, 12, 10}; }

std::vector<std::string> default_gender_split_match_types() { return {"บุคคล"}; }

// The names repeat those of default_match_types(). Going through the builder fills the scoring
// fields: 1 to 1 members gets neither, 4 to 6 gets count_best 4, and 2 to 2 gets a shared card.
std::vector<RegistrationMode> default_registration_modes() {
    return {
        build_registration_mode("บุคคล", "แบบเดี่ยว", 1, 1),
        build_registration_mode("ทีม", "แบบทีม", 4, 6),
        build_registration_mode("คู่ผสม", "แบบคู่", 2, 2),
    };
}

// The divisions overlap on purpose of their bounds: age 60 satisfies both o55 and u69. The last
// two keys differ from the old u64 and o65, which keeps migrate_app_config from replacing this
// list again on every read.
std::vector<AgeDivision> default_age_divisions() {
    return {
        {"u54", "รุ่นอายุ 54 ปีลงมา", std::nullopt, 54},
        {"o55", "รุ่นอายุ 55 ปีขึ้นไป", 55, std::nullopt},
        {"u69", "รุ่นอายุ 69 ปีลงมา", std::nullopt, 69},
        {"o70", "รุ่นอายุ 70 ปีขึ้นไป", 70, std::nullopt},
    };
}

RegistrationMode build_registration_mode(std::string match_type, std::string label, std::int64_t min_members,
                                         std::int64_t max_members) {
    // Positional initialization: the two empty braces are shared_scorecard and count_best, so this
    // line depends on the member order of RegistrationMode.
    RegistrationMode mode{std::move(match_type), std::move(label), min_members, max_members, {}, {}};
    // Only the maximum selects the scoring kind; the minimum then sets the count. Members 5 to 8
    // give count_best 4, and 1 to 3 give 1. shared_scorecard is set to true or left absent, never
    // set to false.
    if (max_members == 2)
        mode.shared_scorecard = true;
    else if (max_members > 2)
        mode.count_best = std::clamp<std::int64_t>(min_members, 1, 4);
    return mode;
}

namespace {

using json_text::Field;
using json_text::RecordShape;
using In = json_text::Reader;

// The shape is a function-local static, so it is built once, on the first call, and that
// initialization is thread-safe. The other readers below do the same.
void read_handicap_range(In& in, HandicapRange& out) {
    static const RecordShape<HandicapRange> shape{
        "HandicapRange",
        {
            Field<HandicapRange>::required("min", [](In& r, HandicapRange& v) { v.min = r.i64(); }),
            Field<HandicapRange>::required("max", [](In& r, HandicapRange& v) { v.max = r.i64(); }),
            Field<HandicapRange>::required("handicap", [](In& r, HandicapRange& v) { v.handicap = r.i64(); }),
        }};
    in.record(shape, out);
}

void read_default_bucket(In& in, DefaultBucket& out) {
    static const RecordShape<DefaultBucket> shape{
        "DefaultBucket",
        {
            Field<DefaultBucket>::required("label", [](In& r, DefaultBucket& v) { v.label = r.string(); }),
            Field<DefaultBucket>::required("percentage", [](In& r, DefaultBucket& v) { v.percentage = r.f64(); }),
        }};
    in.record(shape, out);
}

void read_registration_mode(In& in, RegistrationMode& out) {
    using F = Field<RegistrationMode>;
    // The last two fields are defaulted, so files saved without them still load;
    // migrate_app_config then derives the missing scoring kind.
    static const RecordShape<RegistrationMode> shape{
        "RegistrationMode",
        {
            F::required("matchType", [](In& r, RegistrationMode& v) { v.match_type = r.string(); }),
            F::required("label", [](In& r, RegistrationMode& v) { v.label = r.string(); }),
            F::required("minMembers", [](In& r, RegistrationMode& v) { v.min_members = r.i64(); }),
            F::required("maxMembers", [](In& r, RegistrationMode& v) { v.max_members = r.i64(); }),
            F::defaulted("sharedScorecard",
                         [](In& r, RegistrationMode& v) { v.shared_scorecard = r.optional_boolean(); }),
            F::defaulted("countBest", [](In& r, RegistrationMode& v) { v.count_best = r.optional_i64(); }),
        }};
    in.record(shape, out);
}

void read_age_division(In& in, AgeDivision& out) {
    using F = Field<AgeDivision>;
    // Both bounds may be absent here. That a division needs at least one is checked by
    // validate_age_divisions when saving, not while reading.
    static const RecordShape<AgeDivision> shape{
        "AgeDivision",
        {
            F::required("key", [](In& r, AgeDivision& v) { v.key = r.string(); }),
            F::required("label", [](In& r, AgeDivision& v) { v.label = r.string(); }),
            F::optional("minAge", [](In& r, AgeDivision& v) { v.min_age = r.optional_i64(); }),
            F::optional("maxAge", [](In& r, AgeDivision& v) { v.max_age = r.optional_i64(); }),
        }};
    in.record(shape, out);
}

const RecordShape<AppConfig>& app_config_shape() {
    using F = Field<AppConfig>;
    // Field order matters: a configuration in array form is matched by position, so "[15]" sets
    // gates. Inserting or moving an entry would shift the meaning of such files. Keep the keys in
    // step with the AppConfig to_json as well.
    static const RecordShape<AppConfig> shape{
        "AppConfig",
        {
            F::defaulted("gates", [](In& r, AppConfig& v) { v.gates = r.i64(); }),
            F::defaulted("gatePar", [](In& r, AppConfig& v) { v.gate_par = r.i64(); }),
            F::defaulted("awardsTopN", [](In& r, AppConfig& v) { v.awards_top_n = r.i64(); }),
            F::defaulted("handicapRanges",
                         [](In& r, AppConfig& v) { v.handicap_ranges = r.list<HandicapRange>(read_handicap_range); }),
            F::defaulted("defaultBuckets",
                         [](In& r, AppConfig& v) { v.default_buckets = r.list<DefaultBucket>(read_default_bucket); }),
            F::defaulted("matchTypes", [](In& r, AppConfig& v) { v.match_types = r.string_list(); }),
            F::defaulted("awardsBonusBucketLabel",
                         [](In& r, AppConfig& v) { v.awards_bonus_bucket_label = r.string(); }),
            F::defaulted("awardsRefundBucketLabel",
                         [](In& r, AppConfig& v) { v.awards_refund_bucket_label = r.string(); }),
            F::defaulted("awardsReserveBucketLabel",
                         [](In& r, AppConfig& v) { v.awards_reserve_bucket_label = r.string(); }),
            F::defaulted("awardsRankPercents", [](In& r, AppConfig& v) { v.awards_rank_percents = r.f64_list(); }),
            F::defaulted("awardsTop5Percents", [](In& r, AppConfig& v) { v.awards_top5_percents = r.f64_list(); }),
            F::defaulted("awardsGenderSplitMatchTypes",
                         [](In& r, AppConfig& v) { v.awards_gender_split_match_types = r.string_list(); }),
            F::defaulted(
                "registrationModes",
                [](In& r, AppConfig& v) { v.registration_modes = r.list<RegistrationMode>(read_registration_mode); }),
            F::defaulted("cashRoundingStep", [](In& r, AppConfig& v) { v.cash_rounding_step = r.i64(); }),
            F::defaulted("groupMinSize", [](In& r, AppConfig& v) { v.group_min_size = r.i64(); }),
            F::defaulted("groupMaxSize", [](In& r, AppConfig& v) { v.group_max_size = r.i64(); }),
            F::defaulted("gateInOnePrize", [](In& r, AppConfig& v) { v.gate_in_one_prize = r.i64(); }),
            F::defaulted("ageDivisions",
                         [](In& r, AppConfig& v) { v.age_divisions = r.list<AgeDivision>(read_age_division); }),
        }};
    return shape;
}

}  // namespace

// The record starts as a complete set of defaults and the shape overwrites only what the text
// supplies, so "{}" yields the same value as AppConfig{}.
Outcome<AppConfig> read_app_config(std::string_view text) {
    return json_text::read_document(text, [](In& in) {
        AppConfig config;
        in.record(app_config_shape(), config);
        return config;
    });
}

std::string app_config_to_json(const AppConfig& config) { return compact_json(nlohmann::ordered_json(config)); }

std::string write_app_config_pretty(const AppConfig& config) { return pretty_json(nlohmann::ordered_json(config)); }

// get_app_config takes its list of required keys from this value, so a key added to to_json is
// also looked for in existing files.
nlohmann::json app_config_to_value(const AppConfig& config) { return nlohmann::json(config); }

// Works on a value that is already parsed, so its messages carry no line and column, unlike those
// of read_age_division. A change to the division's keys has to be made in both readers.
Outcome<AgeDivision> Reader<AgeDivision>::read(const nlohmann::json& v) {
    using json_read::field;
    using json_read::Presence;
    static const std::vector<json_read::FieldRule<AgeDivision>> fields{
        field("key", Presence::required, &AgeDivision::key),
        field("label", Presence::required, &AgeDivision::label),
        field("minAge", Presence::optional, &AgeDivision::min_age),
        field("maxAge", Presence::optional, &AgeDivision::max_age),
    };
    return json_read::record(v, "AgeDivision", fields);
}

}  // namespace tallyrook
