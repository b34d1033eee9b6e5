#include "app/setup.h"

#include "core/app_state.h"
#include "store/legacy_split.h"
#include "update/install.h"

namespace tallyrook {

Outcome<void> setup_app(Host& host) {
    // The combined database of older versions is split before any command can run.
    if (auto split = split_legacy_database(host); !split) return split;
    host.register_state(std::make_unique<AppState>());
    // The program that an update replaced is not needed any more.
    remove_old_executable(host);
    return {};
}

}  // namespace tallyrook
