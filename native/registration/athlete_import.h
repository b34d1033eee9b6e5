#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "registration/texts.h"
#include "store/connection.h"

namespace tallyrook {

// Registers the list in one transaction: names are normalised, empty names passed over,
// names already registered (or added earlier in the list) skipped and reported; a bad sex
// or any database failure undoes the whole import.
Outcome<AthleteImportResult> import_athlete_rows(Connection& conn, const std::string& tournament_id,
                                                 const std::vector<NewAthlete>& athletes);

Outcome<AthleteImportResult> import_athletes(Host& host, std::string tournament_id, std::vector<NewAthlete> athletes);

}  // namespace tallyrook
