#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell/app.h"
#include "shell/command.h"

namespace tallyrook::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// An application whose program file and per-user folder the test chooses.
class FakeApp final : public App {
  public:
    std::optional<std::filesystem::path> exe;
    std::optional<std::filesystem::path> per_user;
    int exit_code = -1;

    std::optional<std::filesystem::path> executable_path() const override { return exe; }
    Outcome<std::filesystem::path> per_user_data_dir() const override {
        if (!per_user) return fail("no per-user folder");
        return *per_user;
    }
    void request_exit(int code) override { exit_code = code; }
};

// Puts the application's program file into `folder`/bin and its per-user folder at
// `folder`/user, so that its data directory is `folder`/bin/data; creates that directory and
// answers it.
std::filesystem::path place_program(FakeApp& app, const std::filesystem::path& folder);

// Runs the named command of the full table synchronously, JSON in and JSON text out.
Reply invoke(App& app, const std::string& name, nlohmann::json args = nlohmann::json::object());

// The loopback test host as a child process on a free port, stopped with SIGTERM.
class TestHost {
  public:
    explicit TestHost(const std::filesystem::path& data_dir);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    int port() const { return port_; }
    // Stops the host and answers its exit code.
    int stop();

  private:
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace tallyrook::testing
