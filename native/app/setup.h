#pragma once

#include <string>

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

// The start-up steps that run once the first window exists and before any page call is
// served. A failure is fatal: the caller prints setup_failure_text and exits with
// kFatalExitCode.
Outcome<void> setup_app(Host& host);

// "failed to split legacy database: <reason>"
inline std::string setup_failure_text(const std::string& reason) {
    return "failed to split legacy database: " + reason;
}

}  // namespace tallyrook
