#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

// The entries of the data directory, by name; each belongs to the subsystem that keeps it.
inline constexpr const char* kConfigFileName = "config.json";
inline constexpr const char* kPrizeFormulaFileName = "prize-formulas.json";
inline constexpr const char* kTournamentsFolderName = "tournaments";
// The combined database of older versions, split at start-up, and the name it is kept under after
// the split (followed by ".db", or by "-<n>.db" when that is taken).
inline constexpr const char* kLegacyDatabaseName = "tallyrook.db";
inline constexpr const char* kRetiredLegacyStem = "tallyrook-old-combined";
// The probe that tests whether the folder beside the program can be written.
inline constexpr const char* kWriteProbeName = ".write-test";

// The folder that holds every file the program keeps for itself: the host's given folder when
// it has one, else "data" beside the program when it can be created and written, otherwise the
// per-user folder. Resolved anew, write probe included, on every call. It holds the athletes'
// personal details: it is created for its owner alone, and one that an earlier version left
// open to other users is closed to them (make_private_folder).
Outcome<std::filesystem::path> resolve_data_dir(const Host& host);

// Every folder that is, or may become on a later resolution, the data directory; none is
// created or probed: the host's given folder when it has one, else "data" beside the program
// (when the program's path allows one) and the per-user folder (when there is one).
std::vector<std::filesystem::path> data_dir_candidates(const Host& host);

}  // namespace tallyrook
