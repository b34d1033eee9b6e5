#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "prizes/texts.h"
#include "store/connection.h"

namespace tallyrook {

// The tournament's sponsors in stored order.
Outcome<std::vector<Sponsor>> list_sponsors(Connection& db, const std::string& tournament_id);

Outcome<std::vector<Sponsor>> get_sponsors(Host& host, std::string tournament_id);

// Replaces the whole list in one transaction, after every row has passed its checks (a name
// that is not empty once trimmed, an amount of zero or more); rows are stored trimmed, in the
// order sent, each with a new id. Answers the list read back.
Outcome<std::vector<Sponsor>> save_sponsors(Host& host, std::string tournament_id, std::vector<SponsorInput> sponsors);

}  // namespace tallyrook
