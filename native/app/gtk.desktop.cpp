// The desktop program: assembles the shell in a fixed order, builds the shell's configuration on
// a thread of its own, and hands the main thread to the event loop.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "app/command_table.h"
#include "app/desktop.h"
#include "app/setup.h"
#include "model/file_io.h"
#include "model/own_files.h"
#include "shell/gtk.shell.h"

namespace tallyrook {

namespace {

// Command answers are built on worker threads, and a display window asks for every athlete's
// cards every 5 s: answers of megabytes, freed at once. By default the C library raises its
// threshold for giving memory back to the system after the first such free, and then keeps the
// freed megabytes in each thread's heap for good. Fixed thresholds hand a large answer's memory
// back when it is freed.
void return_large_frees_to_the_system() {
    constexpr int kLargeBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBytes);
}

// How long the ended program waits for the commands still running: any command, for a moment
// (a display window's reload under way); one that changes something, for longer (a save that
// waits for a busy tournament file, up to SQLite's 5 s busy wait, or one queued behind it).
constexpr Dispatcher::EndBounds kEndBounds{.reads = std::chrono::milliseconds(1000),
                                           .changes = std::chrono::milliseconds(12000)};
// How long it then gives the removal of the temporary files of the writes it ends without (a
// backup or an export to a share that answers slowly): the removal of a file waits for the write
// of it under way, which on a slow share that still answers takes as long as a change may, and a
// share that does not answer holds the end no longer than that either.
constexpr std::chrono::milliseconds kRemovalAtEnd = kEndBounds.changes;

// What the end says about a write of a file that it abandoned.
std::string abandoned_write_line(const AbandonedReplacement& write) {
    std::string line = "tallyrook: ended before " + write.target.string() + " was written; it was left as it was";
    if (write.removed) return line + ", and the unfinished copy was removed\n";
    // Not removed: its folder did not answer within the bound, or refused the removal.
    return line + ", and its unfinished copy " + write.temporary.string() + " could not be removed\n";
}

int run(DesktopTestParts test) {
    prepare_web_engine_environment();
    return_large_frees_to_the_system();
    // The host and the router live until the process ends: command tasks may still be running on
    // worker threads when the event loop returns, and the program waits for them.
    auto& host = *new DesktopHost();

    ShellParts parts;                                    // 1. the shell's parts
    parts.dialogs = std::make_unique<DialogFacility>();  // 2. the dialog facility
    parts.setup = [](Host& h) -> Outcome<void> {         // 3. the setup hook
        if (auto setup = setup_app(h); !setup) return fail(setup_failure_text(setup.error()));
        return {};
    };
    // How a file the user chose is written for a print to a file: whole, never over one of the
    // program's own, as a command writes one.
    parts.write_chosen_file = [&host](const std::string& path, std::string_view bytes) -> Outcome<void> {
        auto target = file_to_write(host, path);
        if (!target) return target.failure();
        return target->replace(bytes);
    };
    parts.print_folder = std::move(test.print_folder);
    parts.page_script = std::move(test.page_script);
    parts.composite = test.composite;

    // 4. The configuration, built on its own thread while this one waits.
    auto built = build_on_config_thread([] { return make_shell_config(embedded_assets()); }, std::cerr);
    if (!built.config) return built.exit_code;

    // 5. Every call of a page: the sender check, the shell operations, the commands.
    auto* router = new CallRouter(host, all_commands(), built.config->permissions, std::string(kAppOrigin));
    parts.router = router;

    // 6. The shell and its event loop; the process ends when the loop has ended and the commands
    // still running have run to their end: a save within its bound, any other within a moment.
    int code = run_shell(std::move(parts), std::move(*built.config), host);
    if (!router->wait_at_end(kEndBounds)) {
        // A command still runs (a read blocked on a file that never answers, a write to a share
        // that answers slowly): what it was writing is abandoned, and its temporary file does
        // not stay in the user's folder. The process ends without the destructors of its static
        // objects, which that command's thread may still be using, and without flushing every
        // open stream as exit() does, which waits for the lock of a stream that thread holds
        // while it reads (a workbook read through stdio). The program's own output is flushed
        // first.
        for (const auto& write : remove_unfinished_replacements(kRemovalAtEnd))
            std::cerr << abandoned_write_line(write);
        std::cout.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace

int run_desktop(DesktopTestParts test) {
    try {
        return run(std::move(test));
    } catch (const std::exception& e) {
        std::cerr << "error while running shell application: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "error while running shell application\n";
    }
    return kFatalExitCode;
}

}  // namespace tallyrook
