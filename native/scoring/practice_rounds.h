#pragma once

// Practice games: one score per athlete and game number of a tournament, the basis of the
// handicaps. Game numbers and scores are stored as given.

#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "store/connection.h"

namespace tallyrook {

Outcome<PracticeRound> map_practice_round_row(const StatementRef& row);

// Every practice score of the tournament by game number.
Outcome<std::vector<PracticeRound>> get_practice_rounds(Host& host, std::string tournament_id);
// Sets the score of the athlete's game: the stored rows of that game are updated, or a row is
// added when there is none. An athlete id that names no athlete fails on the foreign key.
Outcome<void> set_practice_score(Host& host, std::string tournament_id, std::string athlete_id,
                                 std::int64_t round_number, std::int64_t score);
// Removes the athlete's score of that game; none stored is success.
Outcome<void> delete_practice_score(Host& host, std::string tournament_id, std::string athlete_id,
                                    std::int64_t round_number);

}  // namespace tallyrook
