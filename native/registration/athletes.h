#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "core/host.h"
#include "core/outcome.h"
#include "store/connection.h"

namespace tallyrook {

inline constexpr const char* kEmptyAthleteNameText = "กรุณากรอกชื่อนักกีฬา";
inline constexpr const char* kDuplicateNamePrefix = "มีชื่อ \"";
inline constexpr const char* kDuplicateNameSuffix = "\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ";
inline constexpr const char* kAthleteNotFoundText = "ไม่พบนักกีฬาที่ต้องการแก้ไข";

// The stored form of an athlete name: split at Unicode white space, empty pieces dropped,
// joined with one space. Names are stored, compared and answered in this form.
std::string normalize_name(std::string_view name);

// The normalised name when it is not empty and no other athlete of the tournament has the
// same normalised name (the athlete `skip_id` is passed over); otherwise the failure text.
Outcome<std::string> check_athlete_name(Connection& conn, const std::string& tournament_id, std::string_view name,
                                        const std::optional<std::string>& skip_id);

// One athlete from a row whose eleven columns come in the order of the Athlete record.
Outcome<Athlete> map_athlete_row(const StatementRef& row);

// The athlete columns of a query that joins athletes as "a", in record order.
inline constexpr const char* kJoinedAthleteColumns =
    "a.id, a.tournament_id, a.name, COALESCE(a.age, 0), COALESCE(a.sex, ''), a.address, COALESCE(a.province, ''), "
    "a.phone, a.id_card, COALESCE(a.match_type, ''), COALESCE(a.medical_condition, '')";

Outcome<std::vector<Athlete>> get_athletes(Host& host, std::string tournament_id);
Outcome<Athlete> add_athlete(Host& host, std::string tournament_id, std::string name, std::int64_t age, std::string sex,
                             std::optional<std::string> address, std::string province, std::optional<std::string> phone,
                             std::optional<std::string> id_card, std::string match_type, std::string medical_condition);
Outcome<Athlete> update_athlete(Host& host, std::string tournament_id, std::string id, std::string name, std::int64_t age,
                                std::string sex, std::optional<std::string> address, std::string province,
                                std::optional<std::string> phone, std::optional<std::string> id_card,
                                std::string match_type, std::string medical_condition);
// Removes the athlete with every row that hangs on it (score cards with their gates,
// practice rounds, team and play-group memberships) through the schema's cascades.
Outcome<void> delete_athlete(Host& host, std::string tournament_id, std::string id);

}  // namespace tallyrook
