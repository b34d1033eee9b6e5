#pragma once

// Reading score cards back: every card of a tournament with its gate rows and its totals.

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "store/connection.h"

namespace tallyrook {

// The card fields of a row whose columns `first` on are id, athlete_id, match_date, event and
// team_id; the tournament id and the totals are not read.
Outcome<MatchResult> map_match_result_row(const StatementRef& row, int first = 0);
// One gate from a row whose columns `first` on are gate_number, course, strokes, gate_in_one;
// the flag is taken as stored.
Outcome<GateScore> map_gate_score_row(const StatementRef& row, int first = 0);

// Every card of the tournament: by match date in text order (the cards of one date by event,
// then in the order they were made), each with its gate rows by course text, then gate number.
// Course A counts exactly "A", course B exactly "B"; other course texts are listed and count in
// neither. One query over the card and gate indexes reads it all, under the connection lock.
Outcome<std::vector<MatchResult>> get_match_results(Host& host, std::string tournament_id);

}  // namespace tallyrook
