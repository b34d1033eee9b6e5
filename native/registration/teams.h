#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "registration/texts.h"
#include "store/connection.h"

namespace tallyrook {

// Every team of the tournament, newest first, each with its members in the order of its
// last save.
Outcome<std::vector<Team>> list_teams_with_members(Connection& conn, const std::string& tournament_id);

// Adds the match type to the athlete's list of match types unless it is already there.
Outcome<void> add_athlete_match_type(Connection& conn, const std::string& athlete_id, const std::string& match_type);

Outcome<std::vector<Team>> get_teams(Host& host, std::string tournament_id);
// Creates the team (no id) or renames it, sets its match type and replaces its members, in
// one transaction; answers the team as read back.
Outcome<Team> save_team(Host& host, std::string tournament_id, std::optional<std::string> id, std::string name,
                        std::string match_type, std::vector<std::string> athlete_ids);
// Removes the team with its memberships and the shared score cards it played as a pair, in
// one transaction.
Outcome<void> delete_team(Host& host, std::string tournament_id, std::string id);

}  // namespace tallyrook
