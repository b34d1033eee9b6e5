#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "prizes/texts.h"
#include "store/connection.h"

namespace tallyrook {

// The category that configurations of earlier versions were stored under, before categories
// were match types.
inline constexpr const char* kLegacyPrizeCategory = "individual";

// The tournament's configurations (of one category, when given) with their buckets, each list
// in insertion order. Fee and count columns left NULL by older versions read as 0.
Outcome<std::vector<PrizeConfig>> load_prize_configs(Connection& db, const std::string& tournament_id,
                                                     const std::optional<std::string>& category);

// Renames the legacy category to `category` across the whole file, unless some configuration
// already carries that name; an empty name renames nothing.
Outcome<void> rename_prize_category(Connection& db, const std::string& category);

// Every configuration of the tournament, after the legacy category has been renamed to the
// primary category.
Outcome<std::vector<PrizeConfig>> list_prize_configs(Host& host, std::string tournament_id,
                                                     std::string primary_category);

// The category's configuration, or none.
Outcome<std::optional<PrizeConfig>> get_prize_config(Host& host, std::string tournament_id, std::string category);

// Replaces the category's configuration and buckets in one transaction, stored as sent, with
// the registration fee total computed as fee × count; a total beyond the 64-bit range is
// refused before anything is written. Answers the configuration as written.
Outcome<PrizeConfig> save_prize_config(Host& host, std::string tournament_id, std::string category,
                                       std::int64_t sponsor_amount, std::int64_t fee_per_person,
                                       std::int64_t athlete_count, std::vector<PrizeBucketInput> buckets);

}  // namespace tallyrook
