#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/call_router.h"
#include "core/host.h"
#include "core/identity.h"

namespace tallyrook::testing {

// How long a test waits for what the program does by itself (a reply, the end of a process, a
// step another thread takes) before it fails, saying what it waited for: only a hang takes that
// long, also on a loaded machine of two cores.
inline constexpr std::chrono::seconds kHangBound{120};

// Thrown when a wait has reached kHangBound: the test fails there, with what it waited for.
inline std::runtime_error hung(const std::string& what) {
    return std::runtime_error(what + ": still waited for after " + std::to_string(kHangBound.count()) + " s");
}

// The value of `future` once it is ready; throws hung(what) when it is not within kHangBound.
template <class T>
T within_bound(std::future<T>& future, const std::string& what) {
    if (future.wait_for(kHangBound) != std::future_status::ready) throw hung(what);
    return future.get();
}

// Returns once `done` answers true, looked at every millisecond; throws hung(what) when it
// still answers false after kHangBound.
void wait_until(const std::function<bool()>& done, const std::string& what);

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

// A host whose program file and per-user folder the test chooses.
class FakeHost final : public Host {
  public:
    std::optional<std::filesystem::path> exe;
    std::optional<std::filesystem::path> per_user;
    std::optional<std::array<std::uint8_t, 32>> update_key;
    int exit_code = -1;

    std::optional<std::filesystem::path> executable_path() const override { return exe; }
    std::optional<std::array<std::uint8_t, 32>> update_key_override() const override { return update_key; }
    Outcome<std::filesystem::path> per_user_data_dir() const override {
        if (!per_user) return fail("no per-user folder");
        return *per_user;
    }
    void request_exit(int code) override { exit_code = code; }
};

// Where a test call comes from: the window label and the origin of the calling page.
struct Sender {
    std::string window = "main";
    std::string origin = std::string(kAppOrigin);
};

// The program's commands called in process the way a page calls them: through the call router
// (sender check, shell operations, dispatcher) of the desktop program, answered on the worker
// pool, waited for here.
class Caller {
  public:
    explicit Caller(Host& host);
    Reply call(const std::string& name, nlohmann::json args = nlohmann::json::object(), const Sender& from = {});
    Reply call_bytes(const std::string& name, Bytes bytes, const Sender& from = {});
    CallRouter& router() { return router_; }

  private:
    CallRouter router_;
};

// One call of the named command through a caller of its own, JSON in and JSON text out.
Reply invoke(Host& host, const std::string& name, nlohmann::json args = nlohmann::json::object());

// The named command run on the calling thread, as a worker of the program runs it (arguments
// decoded, body run, reply written), for a test whose thread sees what the workers do not (a
// private mount).
Reply run_here(Host& host, const std::string& name, nlohmann::json args);

// The program's start-up steps on `host`, as the program runs them before it serves its first
// call. A test of any layer drives the whole program through this harness and the caller above,
// and includes no header of a layer above its own.
Outcome<void> start_program(Host& host);

// A host over a data folder, set up as the program is at start (start_program), with a caller.
class SetUpHost {
  public:
    explicit SetUpHost(const std::filesystem::path& data_dir);
    Reply call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
        return caller_.call(name, std::move(args));
    }
    FakeHost& host() { return host_; }

  private:
    FakeHost host_;
    Caller caller_{host_};
};

// Puts the application's program file into `folder`/bin and its per-user folder at
// `folder`/user, so that its data directory is `folder`/bin/data; creates that directory and
// answers it.
std::filesystem::path place_program(FakeHost& host, const std::filesystem::path& folder);
// The built loopback test host program.
std::filesystem::path testhost_program();

// A mount made for a test: a bind mount of `source` on `target` (type "bind") or a file system
// of that type on `target` ("tmpfs", with `options` such as "size=64k").
struct Mount {
    std::string type;
    std::filesystem::path source;
    std::filesystem::path target;
    std::string options = {};
};

// Runs `body` on a thread of its own that has a private mount namespace with `mounts` made in
// it: no other thread or process sees them, and they go with the thread. Answers why that cannot
// be had here (not root, or namespaces not allowed: the test then skips), without running
// `body`, or nothing once `body` has run.
std::optional<std::string> with_private_mounts(const std::vector<Mount>& mounts, const std::function<void()>& body);

// How a test host is started: which program file, the arguments after "--data-dir DIR", and
// variables added to the environment ("NAME=value").
struct Launch {
    std::filesystem::path program = testhost_program();
    std::vector<std::string> args = {};
    std::vector<std::string> environment = {};
};

// The exit code of the child process `pid` once it has ended (128 + the signal that ended it). A
// child still running after kHangBound fails the test, named by `what`, and is killed.
int exit_code_of_child(int pid, const std::string& what);

// The loopback test host as a child process on a free port, stopped with SIGTERM. Its start (the
// line with its port) is waited for kHangBound at most.
class TestHost {
  public:
    explicit TestHost(const std::filesystem::path& data_dir, const Launch& launch = {});
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    int port() const { return port_; }
    int pid() const { return pid_; }
    // Stops the host with SIGTERM and answers its exit code.
    int stop();
    // Waits for the host to end by itself and answers its exit code. A host still running after
    // kHangBound fails the test and is killed (the code is then that of SIGKILL).
    int wait();
    // Kills the host at once (SIGKILL), as a crash or a power cut would end it.
    void kill();

  private:
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace tallyrook::testing
