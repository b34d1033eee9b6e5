#pragma once

// Reading score cards back: every card of a tournament with its gate rows and its totals.

#include <string>

#include "core/host.h"
#include "core/json_writer.h"
#include "core/outcome.h"
#include "model/records.h"
#include "store/connection.h"

namespace tallyrook {

// Reads into the card fields id, athlete_id, match_date, event and team_id the columns `first`
// on of a row; the tournament id, the totals and the gates are left as they are.
Outcome<void> map_match_result_row(const StatementRef& row, MatchResult& card, int first = 0);
// Reads into a gate the columns `first` on of a row: gate_number, course, strokes, gate_in_one;
// the flag is taken as stored.
Outcome<void> map_gate_score_row(const StatementRef& row, GateScore& gate, int first = 0);

// Every card of the tournament as its JSON list: by match date in text order (the cards of one
// date by event, then in the order they were made), each with its gate rows by course text, then
// gate number. Course A counts exactly "A", course B exactly "B"; other course texts are listed
// and count in neither. One query over the card and gate indexes reads it all, under the
// connection lock, and the list is written as its rows are read.
Outcome<JsonText> get_match_results(Host& host, std::string tournament_id);

}  // namespace tallyrook
