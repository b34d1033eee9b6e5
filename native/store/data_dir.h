#pragma once

#include <filesystem>
#include <string>

#include "shell/app.h"
#include "shell/outcome.h"

namespace tallyrook {

// The folder that holds every file the program keeps for itself: "data" beside the program
// when it can be created and written, otherwise the per-user folder. Resolved anew, write
// probe included, on every call.
Outcome<std::filesystem::path> resolve_data_dir(const App& app);

// The data directory's `tournaments` folder, created with its parents when absent.
Outcome<std::filesystem::path> tournaments_dir(const App& app);

Outcome<void> validate_tournament_id(const std::string& id);

// The tournament's database file; the file itself may or may not exist.
Outcome<std::filesystem::path> tournament_db_path(const App& app, const std::string& id);

Outcome<void> initialize_database(App& app);

}  // namespace tallyrook
