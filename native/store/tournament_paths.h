#pragma once

#include <filesystem>
#include <string>

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

// The data directory's `tournaments` folder, created with its parents when absent.
Outcome<std::filesystem::path> tournaments_dir(const Host& host);

Outcome<void> validate_tournament_id(const std::string& id);

// The tournament's database file; the file itself may or may not exist.
Outcome<std::filesystem::path> tournament_db_path(const Host& host, const std::string& id);

Outcome<void> initialize_database(Host& host);

}  // namespace tallyrook
