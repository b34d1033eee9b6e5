#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read.h"
#include "core/outcome.h"

namespace tallyrook {

// A gap to the best practice average between min and max inclusive earns `handicap` strokes.
struct HandicapRange {
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::int64_t handicap = 0;
    bool operator==(const HandicapRange&) const = default;
};

// A money bucket that a new prize configuration starts with.
struct DefaultBucket {
    std::string label;
    double percentage = 0;
    bool operator==(const DefaultBucket&) const = default;
};

// How a match type registers and scores. The two optional keys are left out of written JSON
// when absent.
struct RegistrationMode {
    std::string match_type;
    std::string label;
    std::int64_t min_members = 0;
    std::int64_t max_members = 0;
    std::optional<bool> shared_scorecard;
    std::optional<std::int64_t> count_best;
    bool operator==(const RegistrationMode&) const = default;
};

// An age division; an absent bound is open.
struct AgeDivision {
    std::string key;
    std::string label;
    std::optional<std::int64_t> min_age;
    std::optional<std::int64_t> max_age;
    bool operator==(const AgeDivision&) const = default;
};

std::vector<HandicapRange> default_handicap_ranges();
std::vector<DefaultBucket> default_buckets();
std::vector<std::string> default_match_types();
std::string default_bonus_bucket_label();
std::string default_refund_bucket_label();
std::string default_reserve_bucket_label();
std::vector<double> default_rank_percents();
std::vector<double> default_top5_percents();
std::vector<std::string> default_gender_split_match_types();
std::vector<RegistrationMode> default_registration_modes();
std::vector<AgeDivision> default_age_divisions();

// A mode with `sharedScorecard` and `countBest` derived from the member counts: up to one
// member neither; exactly two members a shared score card; more members the best
// `minMembers` cards count, kept within 1 to 4.
RegistrationMode build_registration_mode(std::string match_type, std::string label, std::int64_t min_members,
                                         std::int64_t max_members);

// The application configuration; a freshly built value holds the built-in defaults.
struct AppConfig {
    std::int64_t gates = 12;
    std::int64_t gate_par = 4;
    std::int64_t awards_top_n = 10;
    std::vector<HandicapRange> handicap_ranges = default_handicap_ranges();
    std::vector<DefaultBucket> default_buckets = tallyrook::default_buckets();
    std::vector<std::string> match_types = default_match_types();
    std::string awards_bonus_bucket_label = default_bonus_bucket_label();
    std::string awards_refund_bucket_label = default_refund_bucket_label();
    std::string awards_reserve_bucket_label = default_reserve_bucket_label();
    std::vector<double> awards_rank_percents = default_rank_percents();
    std::vector<double> awards_top5_percents = default_top5_percents();
    std::vector<std::string> awards_gender_split_match_types = default_gender_split_match_types();
    std::vector<RegistrationMode> registration_modes = default_registration_modes();
    std::int64_t cash_rounding_step = 20;
    std::int64_t group_min_size = 3;
    std::int64_t group_max_size = 5;
    std::int64_t gate_in_one_prize = 200;
    std::vector<AgeDivision> age_divisions = default_age_divisions();
    bool operator==(const AppConfig&) const = default;
};

// Reads the configuration from JSON text in object or array form; keys the text leaves out
// take their built-in defaults. A failure is the reader's message ending with
// " at line L column C".
Outcome<AppConfig> read_app_config(std::string_view text);

// The writers share one key order. Written into an ordered value they keep it (replies and the
// record form of the file); written into a plain nlohmann::json the keys sort by bytes.
template <class Json>
void to_json(Json& j, const HandicapRange& v) {
    j = Json::object();
    j["min"] = v.min;
    j["max"] = v.max;
    j["handicap"] = v.handicap;
}

template <class Json>
void to_json(Json& j, const DefaultBucket& v) {
    j = Json::object();
    j["label"] = v.label;
    j["percentage"] = v.percentage;
}

template <class Json>
void to_json(Json& j, const RegistrationMode& v) {
    j = Json::object();
    j["matchType"] = v.match_type;
    j["label"] = v.label;
    j["minMembers"] = v.min_members;
    j["maxMembers"] = v.max_members;
    if (v.shared_scorecard) j["sharedScorecard"] = *v.shared_scorecard;
    if (v.count_best) j["countBest"] = *v.count_best;
}

template <class Json>
void to_json(Json& j, const AgeDivision& v) {
    j = Json::object();
    j["key"] = v.key;
    j["label"] = v.label;
    j["minAge"] = v.min_age ? Json(*v.min_age) : Json(nullptr);
    j["maxAge"] = v.max_age ? Json(*v.max_age) : Json(nullptr);
}

template <class Json>
void to_json(Json& j, const AppConfig& v) {
    j = Json::object();
    j["gates"] = v.gates;
    j["gatePar"] = v.gate_par;
    j["awardsTopN"] = v.awards_top_n;
    j["handicapRanges"] = v.handicap_ranges;
    j["defaultBuckets"] = v.default_buckets;
    j["matchTypes"] = v.match_types;
    j["awardsBonusBucketLabel"] = v.awards_bonus_bucket_label;
    j["awardsRefundBucketLabel"] = v.awards_refund_bucket_label;
    j["awardsReserveBucketLabel"] = v.awards_reserve_bucket_label;
    j["awardsRankPercents"] = v.awards_rank_percents;
    j["awardsTop5Percents"] = v.awards_top5_percents;
    j["awardsGenderSplitMatchTypes"] = v.awards_gender_split_match_types;
    j["registrationModes"] = v.registration_modes;
    j["cashRoundingStep"] = v.cash_rounding_step;
    j["groupMinSize"] = v.group_min_size;
    j["groupMaxSize"] = v.group_max_size;
    j["gateInOnePrize"] = v.gate_in_one_prize;
    j["ageDivisions"] = v.age_divisions;
}

// The compact reply text of the record.
std::string app_config_to_json(const AppConfig& config);
// The record form of config.json: the 18 keys in record order, two-space layout.
std::string write_app_config_pretty(const AppConfig& config);
// The record as a generic object, its keys sorted by bytes.
nlohmann::json app_config_to_value(const AppConfig& config);

// An age division of the `divisions` argument: object form with `key`, `label` required and
// `minAge`, `maxAge` optional; array form of exactly four values.
template <>
struct Reader<AgeDivision> {
    static Outcome<AgeDivision> read(const nlohmann::json& v);
};

}  // namespace tallyrook
