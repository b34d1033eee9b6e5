#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/app_state.h"
#include "core/outcome.h"

namespace tallyrook {

// The exit code of a start that failed: the reason goes to standard error.
inline constexpr int kFatalExitCode = 101;

// The program that hosts the commands, as the commands see it: where the data lives, the
// running program's own path, the shared state registered at start-up and a way to end the
// process. The desktop program and the loopback test host each provide one.
class Host {
  public:
    virtual ~Host() = default;

    // The running program's file, when the platform can tell.
    virtual std::optional<std::filesystem::path> executable_path() const = 0;
    // The per-user application-data folder of the application identifier, or why there is none.
    virtual Outcome<std::filesystem::path> per_user_data_dir() const = 0;
    // A data folder this host was given, which takes the place of the folder beside the program
    // and of the per-user one (the loopback test host).
    virtual std::optional<std::filesystem::path> given_data_dir() const { return std::nullopt; }
    // Ask the shell to end the application with this exit code (after the current reply).
    virtual void request_exit(int code) = 0;
    // The Ed25519 public key that update manifests must be signed with, when this host takes
    // one in place of the key built into the program (the loopback test host, for tests).
    virtual std::optional<std::array<std::uint8_t, 32>> update_key_override() const { return std::nullopt; }

    // Registered by setup_app; null before that.
    AppState* state() const { return state_.get(); }
    void register_state(std::unique_ptr<AppState> state) { state_ = std::move(state); }

  private:
    std::unique_ptr<AppState> state_;
};

}  // namespace tallyrook
