#pragma once

// Match days: the dates a tournament plays, kept in their own table so that a day exists before
// any stroke is entered. A date is an opaque text, stored as sent and ordered as text.

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "store/connection.h"

namespace tallyrook {

// The date of a match_dates row.
Outcome<std::string> map_match_date_row(const StatementRef& row);

// The tournament's dates in bytewise text order (YYYY-MM-DD dates come chronologically).
Outcome<std::vector<std::string>> list_match_dates(Host& host, std::string tournament_id);
// Adds the date; a date already listed stays as it was.
Outcome<void> create_match_date(Host& host, std::string tournament_id, std::string match_date);
// Removes the date with every card of that date (of every event) and their gate rows, in one
// transaction: either all of it goes or nothing does. Practice rounds have no date and stay.
Outcome<void> delete_match_date(Host& host, std::string tournament_id, std::string match_date);

}  // namespace tallyrook
