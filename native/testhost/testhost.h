#pragma once

// The loopback test host's HTTP transport: the calls of pages over HTTP on 127.0.0.1, answered
// through the one call path, and the embedded web UI. Never shipped with the program.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/command.h"
#include "core/host.h"

namespace tallyrook {

inline constexpr const char* kTestHostUsage =
    "usage: tallyrook-testhost --data-dir DIR [--port N] [--update-public-key HEX]\n"
    "       tallyrook-testhost   (with TALLYROOK_TESTHOST_DATA_DIR and TALLYROOK_TESTHOST_PORT set)";

// Where a copy started without arguments (a program that an update started) finds its data
// folder and port. Only the test host reads them.
inline constexpr const char* kDataDirVariable = "TALLYROOK_TESTHOST_DATA_DIR";
inline constexpr const char* kPortVariable = "TALLYROOK_TESTHOST_PORT";

// The largest request body taken: well above the largest real one (an update's program file).
inline constexpr std::size_t kMaxBodyBytes = 128u * 1024 * 1024;

// The whole head of a request (request line and headers) has to arrive within this time:
// counted from the connection's acceptance for its first request, from the first byte of each
// later one. A client that sends its head slowly, a byte now and then, holds a thread no longer.
// The deadline ends only a wait for bytes still to come: what has arrived by then is read,
// however late the host gets to it (a busy machine may leave the thread that serves the
// connection unscheduled for seconds after the client sent its whole request).
inline constexpr std::chrono::seconds kRequestHeadTime{5};

// A request whose Host header names another host than 127.0.0.1:<port>.
inline std::string foreign_host_text(std::string_view host) {
    return "request refused: Host " + std::string(host) + " is not this test host";
}

struct TestHostOptions {
    std::filesystem::path data_dir;
    int port = 0;  // 0: any free port
    // The key that update manifests must be signed with, in place of the built-in one.
    std::optional<std::array<std::uint8_t, 32>> update_key;
    // Started from the environment: the port may still be held by the program it replaces.
    bool wait_for_port = false;
};

// `--data-dir DIR [--port N] [--update-public-key HEX]`, or no arguments with both variables
// set; nothing when the arguments are not that.
std::optional<TestHostOptions> parse_testhost_options(int argc, char** argv);

// Waits until the port of 127.0.0.1 can be bound, for at most `limit`; false when it could not.
bool wait_for_free_port(int port, std::chrono::milliseconds limit);

// The test host keeps everything in the folder it was given, never beside its program file.
// Like the desktop program it knows its own program file and ends when a command asks, once
// that command's reply has gone out.
class LoopbackHost final : public Host {
  public:
    LoopbackHost(std::filesystem::path data_dir, std::optional<std::array<std::uint8_t, 32>> update_key = {})
        : data_dir_(std::move(data_dir)), update_key_(update_key) {}
    // /proc/self/exe, as it is now (running_program_file)
    std::optional<std::filesystem::path> executable_path() const override;
    Outcome<std::filesystem::path> per_user_data_dir() const override { return data_dir_; }
    std::optional<std::filesystem::path> given_data_dir() const override { return data_dir_; }
    // Called by a command on its worker thread: the server stops after that command's reply.
    void request_exit(int code) override;
    std::optional<std::array<std::uint8_t, 32>> update_key_override() const override { return update_key_; }

    // The exit code that a command on this thread asked for, taken once (reply path).
    static std::optional<int> take_requested_exit();

  private:
    std::filesystem::path data_dir_;
    std::optional<std::array<std::uint8_t, 32>> update_key_;
};

// Listens on 127.0.0.1 (the port of the options, or any free one), prints
// "listening on http://127.0.0.1:<port>" and serves until SIGINT or SIGTERM (answers under way
// get a second to finish):
//
// POST /invoke/<command>  JSON body (application/json) or raw bytes (application/octet-stream);
//                         200 with the JSON value, or 400 with the error text as a JSON string.
//                         The calling window's label is the X-Tallyrook-Window header, the
//                         calling page's origin the Origin header (a client that sends none
//                         counts as a page of the host itself).
// GET  /<path>            the embedded web UI, answered as the desktop shell answers it.
//
// Every request must name the host as "127.0.0.1:<port>" (403 otherwise), and a body may hold
// at most kMaxBodyBytes (413 otherwise, before it is read). A command that asks to end the
// program (install_update) has its reply sent with "Connection: close"; once the reply has reached
// the client's side (30 s at most), the server stops with the code asked for.
//
// Answers the exit code: 0 after a signal, the code asked for by a command, 1 when the port
// cannot be had or serving failed.
int serve_loopback(const TestHostOptions& options, Host& host, std::vector<Command> commands, AssetTable assets);

}  // namespace tallyrook
