#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/outcome.h"
#include "core/permissions.h"

namespace tallyrook {

// A window of the configuration: created when the shell starts.
struct WindowConfig {
    std::string label;
    std::string url;  // the page, on the application origin
    std::string title;
    int width = 0, height = 0;
    int min_width = 0, min_height = 0;
};

struct SemanticVersion {
    unsigned major = 0, minor = 0, patch = 0;
};

// What the shell reports about the program.
struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// The default window icon: 32 x 32 pixels of 8-bit RGBA, rows top to bottom, constant data.
struct WindowIcon {
    std::span<const unsigned char> rgba;
    int width = 0, height = 0;
};

// The desktop shell's settings beyond its windows, as plain values that the shell applies to GTK,
// the web engine and the process as it starts. A member left at its default is the toolkit's
// own behaviour.
struct DesktopSettings {
    // What a web process may keep: above `conservative_share` of `limit_mb`, and more so above
    // `strict_share` of it, the engine gives back what it can, measured every `poll_seconds`.
    struct WebMemory {
        unsigned limit_mb = 0;
        double strict_share = 0;
        double conservative_share = 0;
        double poll_seconds = 0;
    } web_memory;
    // Whether GTK shows its overlay scrollbars, which fade in and out.
    bool overlay_scrollbars = true;
    // The signals on which the program ends as when its windows are closed.
    std::vector<int> ending_signals;
};

// Whether a window draws with compositing: where the machine has a GPU that renders (a render
// node), or where a test driver forces it on.
bool draws_composited(bool has_render_node, bool forced);

// The value of a list of libraries to preload (as LD_PRELOAD holds them, `current`) with
// `library` first; as it was when it holds `library` already.
std::string preload_list_with(std::string_view current, std::string_view library);

// The immutable value the shell runs with, built once at start.
struct ShellConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    PackageInfo package;
    WindowIcon icon;
    AssetTable assets;
    PermissionSet permissions;
    DesktopSettings desktop;
};

// Parses "MAJOR.MINOR.PATCH" (no pre-release or build part).
Outcome<SemanticVersion> parse_version(std::string_view text);

// Builds the configuration over the embedded asset table.
Outcome<ShellConfig> make_shell_config(AssetTable assets);

// Runs `build` on a thread of its own with an 8 MiB stack while the calling thread waits.
// Answers the configuration, or the exit code 101 after writing the reason to `err`: the thread could
// not be created, or building failed (a failure or an exception).
struct ConfigOrExit {
    std::optional<ShellConfig> config;
    int exit_code = 0;
};
ConfigOrExit build_on_config_thread(const std::function<Outcome<ShellConfig>()>& build, std::ostream& err);

inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;

}  // namespace tallyrook
