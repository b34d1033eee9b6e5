#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "store/texts.h"

namespace tallyrook {

// Every tournament file of the `tournaments` folder with its tournament row: dated ones
// first, later dates first (compared as bytes), then by name (bytes); ties keep folder order.
Outcome<std::vector<Tournament>> list_tournaments(Host& host);

// A new tournament in a new file named by a new version-4 UUID; the name is stored as received.
Outcome<Tournament> create_tournament(Host& host, std::string name, std::optional<std::string> event_date,
                                      std::optional<std::string> venue, std::string format);

Outcome<void> update_tournament(Host& host, std::string tournament_id, std::string name,
                                std::optional<std::string> event_date, std::optional<std::string> venue);

Outcome<void> set_tournament_format(Host& host, std::string tournament_id, std::string format);

Outcome<void> set_start_course(Host& host, std::string tournament_id, std::string sex, std::string course);

}  // namespace tallyrook
