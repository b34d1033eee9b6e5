#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "registration/texts.h"

namespace tallyrook {

// Every play group of the tournament by match type (bytewise), then group number, each with
// its members in playing order.
Outcome<std::vector<PlayGroup>> get_groups(Host& host, std::string tournament_id);

// Replaces all play groups of the match type by the list, in one transaction: groups are
// numbered 1, 2, ... and members positioned 0, 1, ... in list order.
Outcome<void> save_groups(Host& host, std::string tournament_id, std::string match_type,
                          std::vector<GroupInput> groups);

}  // namespace tallyrook
