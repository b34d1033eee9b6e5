#pragma once

// The desktop shell on GTK 3 and WebKitGTK 4.1: what its backend files share.

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/call_router.h"
#include "core/host.h"
#include "core/outcome.h"
#include "shell/plugin_calls.h"
#include "shell/shell_config.h"

namespace tallyrook {

// A string that GLib allocated, as a std::string; the original is freed.
std::string take_string(gchar* owned);

// The host of the commands in the desktop program.
class DesktopHost final : public Host {
  public:
    // /proc/self/exe, as it is now (running_program_file)
    std::optional<std::filesystem::path> executable_path() const override;
    // $XDG_DATA_HOME/com.tallyrook, by default ~/.local/share/com.tallyrook
    Outcome<std::filesystem::path> per_user_data_dir() const override;
    // Called by a command on its worker thread: the shell ends the application with `code`
    // once that command's reply has been delivered. Called on the main thread, it ends it at
    // the next turn of the event loop.
    void request_exit(int code) override;

    // The exit code that a command on this thread asked for, taken once (reply path).
    static std::optional<int> take_requested_exit();
    // Where a request from the main thread goes; set by the running shell.
    std::function<void(int)> on_main_thread_exit;
};

// Native dialogs with Thai labels. Every function runs on the main thread and returns at once;
// the answers come later through the callbacks, also on the main thread.
class DialogFacility {
  public:
    // A message box; nothing waits for it to be closed.
    void message(GtkWindow* parent, const std::string& text, const std::optional<std::string>& title = {});
    // A modal yes/no question; `answered` gets true only for yes.
    void ask_yes_no(GtkWindow* parent, const std::string& text, std::function<void(bool)> answered);
    // The open-file dialog: answers a path, a list of paths (multiple), or null when cancelled.
    void open_file(GtkWindow* parent, const OpenDialogOptions& options,
                   std::function<void(nlohmann::ordered_json)> answered);
    // The save-file dialog: answers the chosen absolute path, or null when cancelled.
    void save_file(GtkWindow* parent, const SaveDialogOptions& options,
                   std::function<void(nlohmann::ordered_json)> answered);
};

// Runs once after the configured windows exist and before any page call is served; its
// failure text is printed as it is.
using SetupHook = std::function<Outcome<void>(Host&)>;

// What the shell is assembled from before its configuration exists.
struct ShellParts {
    std::unique_ptr<DialogFacility> dialogs;
    SetupHook setup;
    // Answers every call of a page; the shell adds its shell operations to it.
    CallRouter* router = nullptr;
    // Writes the bytes whole to a file the user chose, as the program writes every such file,
    // on the calling thread; a print to a file is written through it (Shell::print).
    using WriteChosenFile = std::function<Outcome<void>(const std::string& path, std::string_view bytes)>;
    WriteChosenFile write_chosen_file;

    // Set by test drivers only; the program leaves them unset. The print dialog of every print
    // that a page asks for comes up with "Print to File" to "<file name from its title>.pdf" in
    // this folder, and Print is pressed as soon as that printer is listed.
    std::filesystem::path print_folder;
    // A script added to every page after the bridge, before the page's own scripts; the page's
    // console messages then go to standard error.
    std::string page_script;
    // Every window is composited even on a machine without a GPU render node, where WebKit then
    // composites with its software renderer (for measuring that path without a GPU).
    bool composite = false;
};

// Sets up this process's environment for the web engine, before any other thread starts: its
// web processes inherit it.
void prepare_web_engine_environment();

// Builds the shell from its parts and the configuration and runs its event loop on the calling
// (main) thread. Answers the process exit code: 0 when the last window has closed or a command
// asked to end, 101 after a fatal start-up failure (its text written to standard error).
int run_shell(ShellParts parts, ShellConfig config, DesktopHost& host);

}  // namespace tallyrook
