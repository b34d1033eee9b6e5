// The loopback test host's entry point: the command core and the embedded web UI over HTTP on
// 127.0.0.1, for browser tests and black-box checks. Never shipped with the program.
//
//   tallyrook-testhost --data-dir DIR [--port N] [--update-public-key HEX]
//   tallyrook-testhost        (a copy started by an update: data folder and port from the
//                              TALLYROOK_TESTHOST_DATA_DIR and TALLYROOK_TESTHOST_PORT variables)
#include <filesystem>
#include <iostream>

#include "app/command_table.h"
#include "app/setup.h"
#include "testhost/testhost.h"

namespace tallyrook {
namespace {

int run(int argc, char** argv) {
    auto options = parse_testhost_options(argc, argv);
    if (!options) {
        std::cerr << kTestHostUsage << "\n";
        return 2;
    }
    // A copy started by an update starts while the program it replaces still holds the port,
    // and sets itself up only once that one has ended.
    if (options->wait_for_port && !wait_for_free_port(options->port, std::chrono::seconds(30))) {
        std::cerr << "cannot listen on 127.0.0.1:" << options->port << "\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(options->data_dir, ec);
    LoopbackHost host(std::filesystem::absolute(options->data_dir), options->update_key);
    if (auto setup = setup_app(host); !setup) {
        std::cerr << setup_failure_text(setup.error()) << "\n";
        return kFatalExitCode;
    }
    return serve_loopback(*options, host, all_commands(), embedded_assets());
}

}  // namespace
}  // namespace tallyrook

int main(int argc, char** argv) { return tallyrook::run(argc, argv); }
