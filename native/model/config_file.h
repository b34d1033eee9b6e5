#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/config.h"

namespace tallyrook {

// Reads config.json from the data directory: creates it with the built-in defaults when it is
// absent, migrates values of earlier versions, and rewrites it in the record form when a
// migration applied or a key was missing.
Outcome<AppConfig> get_app_config(Host& host);

// Checks the divisions and stores them as the `ageDivisions` member of config.json, keeping
// every other member as it was; answers the divisions as received.
Outcome<std::vector<AgeDivision>> save_age_divisions(Host& host, std::vector<AgeDivision> divisions);

// The message of the first division that fails its checks, or none.
std::optional<std::string> validate_age_divisions(const std::vector<AgeDivision>& divisions);

// Applies the migrations of earlier configuration values in their fixed order; true when any
// of them changed the record.
bool migrate_app_config(AppConfig& config);

}  // namespace tallyrook
