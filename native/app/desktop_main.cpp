// The desktop program's entry point: assembles the shell in a fixed order, builds the shell's
// configuration on a thread of its own, and hands the main thread to the event loop.
// It reads no arguments; the one environment variable of its own is the one an update sets for
// the program it starts (update/program_file.h).
#include <chrono>
#include <exception>
#include <iostream>

#include "app/command_table.h"
#include "app/setup.h"
#include "shell/gtk.shell.h"
#include "update/program_file.h"

namespace tallyrook {

namespace {

int run() {
    // 0. Started by an update: the program it replaced may still be ending, and so may its web
    //    engine's helper processes, which hold the website data (the page's local storage) until
    //    they end. What this run's page writes there while they hold it can be lost, so the web
    //    context is made only once they have ended (15 s at most).
    wait_for_replaced_processes(std::chrono::seconds(15));

    // The host and the router live until the process ends: command tasks may still be running on
    // worker threads when the event loop returns.
    auto& host = *new DesktopHost();

    ShellParts parts;                                    // 1. the shell's parts
    parts.dialogs = std::make_unique<DialogFacility>();  // 2. the dialog facility
    parts.setup = [](Host& h) -> Outcome<void> {         // 3. the setup hook
        if (auto setup = setup_app(h); !setup) return fail(setup_failure_text(setup.error()));
        return {};
    };

    // 4. The configuration, built on its own thread while this one waits.
    auto built = build_on_config_thread([] { return make_shell_config(embedded_assets()); }, std::cerr);
    if (!built.config) return built.exit_code;

    // 5. Every call of a page: the sender check, the shell operations, the commands.
    parts.router = new CallRouter(host, all_commands(), built.config->permissions, std::string(kAppOrigin));

    // 6. The shell and its event loop; the process ends when the loop does.
    return run_shell(std::move(parts), std::move(*built.config), host);
}

}  // namespace

int app_main() {
    try {
        return run();
    } catch (const std::exception& e) {
        std::cerr << "error while running shell application: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "error while running shell application\n";
    }
    return kFatalExitCode;
}

}  // namespace tallyrook

int main() { return tallyrook::app_main(); }
