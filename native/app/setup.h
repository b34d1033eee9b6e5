#pragma once

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

// The start-up steps that run once the first window exists and before any page call is
// served. A failure is fatal: the caller prints it and exits with code 101.
Outcome<void> setup_app(App& app);

}  // namespace tallyrook
