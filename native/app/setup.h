#pragma once

#include <string>

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

// The start-up steps that run once the first window exists and before any page call is
// served: the descriptor limit raised, the temporary files of a killed run removed, the legacy
// database split, AppState registered. A failure of the split is fatal: the caller prints
// setup_failure_text and exits with kFatalExitCode.
Outcome<void> setup_app(Host& host);

// "failed to split legacy database: <reason>"
inline std::string setup_failure_text(const std::string& reason) {
    return "failed to split legacy database: " + reason;
}

}  // namespace tallyrook
