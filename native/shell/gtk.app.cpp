#include <glib.h>

#include "core/identity.h"
#include "core/running_program.h"
#include "shell/gtk.shell.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {
thread_local std::optional<int> t_requested_exit;
}

std::string take_string(gchar* owned) {
    std::string out = owned ? owned : "";
    g_free(owned);
    return out;
}

std::optional<fs::path> DesktopHost::executable_path() const { return running_program_file(); }

Outcome<fs::path> DesktopHost::per_user_data_dir() const {
    // GLib follows the XDG rules: $XDG_DATA_HOME when it is an absolute path, else
    // ~/.local/share (the home folder from $HOME or the password database).
    const char* base = g_get_user_data_dir();
    if (base == nullptr || *base == '\0') return fail("no per-user data folder");
    return fs::path(base) / kIdentifier;
}

void DesktopHost::request_exit(int code) {
    if (g_main_context_is_owner(g_main_context_default())) {
        if (on_main_thread_exit) on_main_thread_exit(code);
        return;
    }
    t_requested_exit = code;
}

std::optional<int> DesktopHost::take_requested_exit() { return std::exchange(t_requested_exit, std::nullopt); }

}  // namespace tallyrook
