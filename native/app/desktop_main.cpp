// The desktop program's entry point: assembles the shell in a fixed order, builds the
// application context on a thread of its own, and hands the main thread to the event loop.
// It reads no arguments or environment variables of its own.
#include <exception>
#include <iostream>

#include "shell/gtk.shell.h"
#include "app/setup.h"
#include "app/command_table.h"

namespace tallyrook {

namespace {

int run() {
    // The application and the dispatcher live until the process ends: command tasks may still
    // be running on worker threads when the event loop returns.
    auto& app = *new DesktopApp();
    auto& dispatcher = *new Dispatcher(app, all_commands());

    ShellBuilder builder;                                       // 1. the shell builder
    builder.dialogs = std::make_unique<DialogFacility>();       // 2. the dialog facility
    builder.setup = [](App& a) { return setup_app(a); };        // 3. the setup hook
    builder.invoke = [&dispatcher](Call call, ReplyFn reply) {  // 4. the invoke handler
        return dispatcher.dispatch(std::move(call), std::move(reply));
    };

    // 5. The context, built on its own thread while this one waits.
    auto built = build_on_context_thread([] { return app_context(embedded_assets()); }, std::cerr);
    if (!built.context) return built.exit_code;

    // 6.-8. The shell and its event loop; the process ends when the loop does.
    return run_shell(std::move(builder), std::move(*built.context), app);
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
