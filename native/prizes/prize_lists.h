#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "prizes/texts.h"
#include "store/connection.h"

namespace tallyrook {

// The `rankGroup` markers of the rows that are not ranked prizes; compared whole and exactly.
inline constexpr std::string_view kGateInOneGroup = "gate-in-one";
inline constexpr std::string_view kNoGateInOneGroup = "gate-in-one-none";
inline constexpr std::string_view kPrizeSheetGroup = "prize-sheet";

// Whether the row is fit to store: a name (the first test for every kind), then for all but a
// sheet marker an amount of zero or more, a known source ("item" only on a Gate-in-One prize)
// and, on a Gate-in-One prize that names its gates, at least one gate.
Outcome<void> validate_prizes(const PrizeInput& row);

// The row as stored: texts trimmed, and of rank, recipient, gates and sheet only what its
// kind keeps (a group keeps its link only together with a rank; otherwise the row is an
// unlinked prize with its typed recipient).
Prize stored_prize(const PrizeInput& row, const std::string& category);

// One row of the prize query, its ten columns in order.
void map_prize_row(RowReader& row, Prize& prize);

// Every prize row of the tournament, by category (bytewise) and then by position.
Outcome<std::vector<Prize>> get_prizes(Host& host, std::string tournament_id);

// Replaces the category's list with the rows in the order sent, in one transaction, after
// every row has passed validate_prizes.
Outcome<void> save_prizes(Host& host, std::string tournament_id, std::string category, std::vector<PrizeInput> prizes);

}  // namespace tallyrook
