/*
 * Gives the app a new AppState to hold, then reports success.
 */
#include "shell/app.h"

namespace tallyrook {

Outcome<void> setup_app(App& app) {
    app.register_state(std::make_unique<AppState>());
    return {};
}

}  // namespace tallyrook
