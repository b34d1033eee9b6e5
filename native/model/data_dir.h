#pragma once

#include <filesystem>
#include <string>

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

// The folder that holds every file the program keeps for itself: the host's given folder when
// it has one, else "data" beside the program when it can be created and written, otherwise the
// per-user folder. Resolved anew, write
// probe included, on every call.
Outcome<std::filesystem::path> resolve_data_dir(const Host& host);

}  // namespace tallyrook
