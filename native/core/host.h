#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/app_state.h"
#include "core/outcome.h"

namespace tallyrook {

// What the commands need of the running application, whichever shell hosts them: where
// the data lives, the running program's own path, the registered shared state and a way
// to end the process. The desktop shell and the loopback test host each provide one.
class App {
  public:
    virtual ~App() = default;

    // The running program's file, when the platform can tell.
    virtual std::optional<std::filesystem::path> executable_path() const = 0;
    // The per-user application-data folder of the application identifier, or why there is none.
    virtual Outcome<std::filesystem::path> per_user_data_dir() const = 0;
    // Ask the shell to end the application with this exit code (after the current reply).
    virtual void request_exit(int code) = 0;

    // Registered by setup_app; null before that.
    AppState* state() const { return state_.get(); }
    void register_state(std::unique_ptr<AppState> state) { state_ = std::move(state); }

  private:
    std::unique_ptr<AppState> state_;
};

}  // namespace tallyrook
