#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "registration/texts.h"
#include "store/connection.h"

namespace tallyrook {

// The stored form of an athlete name: split at Unicode white space, empty pieces dropped,
// joined with one space. Names are stored, compared and answered in this form.
std::string normalize_name(std::string_view name);

// The normalised name when it is not empty and no other athlete of the tournament has the
// same normalised name (the athlete `skip_id` is passed over); otherwise the failure text.
Outcome<std::string> check_athlete_name(Connection& conn, const std::string& tournament_id, std::string_view name,
                                        const std::optional<std::string>& skip_id);

// The athlete columns in the order of the Athlete record, each column name after `prefix` (a
// table alias with its dot, or nothing), with the defaults of columns older rows leave empty.
std::string athlete_columns(std::string_view prefix);

// Reads a row that begins with athlete_columns() into `a`, every field overwritten.
Outcome<void> read_athlete(const StatementRef& row, Athlete& a);

// The athletes as the JSON text of their list, written row by row as they are read.
Outcome<JsonText> get_athletes(Host& host, std::string tournament_id);
Outcome<Athlete> add_athlete(Host& host, std::string tournament_id, std::string name, std::int64_t age, std::string sex,
                             std::optional<std::string> address, std::string province, std::optional<std::string> phone,
                             std::optional<std::string> id_card, std::string match_type, std::string medical_condition);
Outcome<Athlete> update_athlete(Host& host, std::string tournament_id, std::string id, std::string name,
                                std::int64_t age, std::string sex, std::optional<std::string> address,
                                std::string province, std::optional<std::string> phone,
                                std::optional<std::string> id_card, std::string match_type,
                                std::string medical_condition);
// Removes the athlete with every row that hangs on it (score cards with their gates,
// practice rounds, team and play-group memberships) through the schema's cascades.
Outcome<void> delete_athlete(Host& host, std::string tournament_id, std::string id);

}  // namespace tallyrook
