#pragma once

// The loopback test host's HTTP transport: the calls of pages over HTTP on 127.0.0.1, answered
// through the one call path, and the embedded web UI. Never shipped with the program.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/command.h"
#include "core/host.h"

namespace tallyrook {

inline constexpr const char* kTestHostUsage = "usage: tallyrook-testhost --data-dir DIR [--port N]";

// The largest request body taken: well above the largest real one (an update's program file).
inline constexpr std::size_t kMaxBodyBytes = 128u * 1024 * 1024;

// A request whose Host header names another host than 127.0.0.1:<port>.
inline std::string foreign_host_text(std::string_view host) {
    return "request refused: Host " + std::string(host) + " is not this test host";
}

struct TestHostOptions {
    std::filesystem::path data_dir;
    int port = 0;  // 0: any free port
};

// `--data-dir DIR [--port N]`; nothing when the arguments are not that.
std::optional<TestHostOptions> parse_testhost_options(int argc, char** argv);

// The test host keeps everything in the folder it was given: there is no program folder to
// probe, so the data directory is always that folder.
class LoopbackHost final : public Host {
  public:
    explicit LoopbackHost(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
    std::optional<std::filesystem::path> executable_path() const override { return std::nullopt; }
    Outcome<std::filesystem::path> per_user_data_dir() const override { return data_dir_; }
    void request_exit(int) override {}

  private:
    std::filesystem::path data_dir_;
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
// at most kMaxBodyBytes (413 otherwise, before it is read).
//
// Answers the exit code: 0 after a signal, 1 when the port cannot be had or serving failed.
int serve_loopback(const TestHostOptions& options, Host& host, std::vector<Command> commands, AssetTable assets);

}  // namespace tallyrook
