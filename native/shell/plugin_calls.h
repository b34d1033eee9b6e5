#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/identity.h"
#include "core/outcome.h"

namespace tallyrook {

// The arguments of the shell operations that pages call ("plugin:<plugin>|<command>"), decoded
// without a display so that the desktop backend only carries them out. Failures use the
// bridge's argument failure text, "invalid args `<key>` for command `<command>`: <reason>".

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct OpenDialogOptions {
    bool multiple = false;
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;
    std::optional<std::string> title;
};

struct SaveDialogOptions {
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;
    std::optional<std::string> title;
};

// A window that a page opens: its label, its page (already resolved against the application
// origin), and the title, size and position it asks for.
struct WindowOptions {
    std::string label;
    std::string url;
    std::optional<std::string> title;
    std::optional<double> width, height, x, y;
};

Outcome<OpenDialogOptions> open_dialog_options(const Call& call);
Outcome<SaveDialogOptions> save_dialog_options(const Call& call);
Outcome<WindowOptions> window_options(const Call& call);

// How a page asks to be printed: on A4 in the orientation of its print rule, with the rule's
// margin on every side (millimetres), and the file name (without extension) that the print
// dialog proposes for a PDF. The general print page of the program is A4 portrait with 12 mm
// margins.
struct PrintPage {
    bool landscape = false;
    double margin_mm = 12;
    std::optional<std::string> file_name;
    // Why the page could not be laid out for paper (it prints as it is), when it could not.
    std::optional<std::string> paper_fault;
};

// The arguments of "plugin:webview|print": `orientation` ("portrait" or "landscape"), `margin`
// (0 up to a quarter of A4's width), `fileName` and `paperFault`, each optional.
Outcome<PrintPage> print_page(const Call& call);

// The line the shell writes to its standard error for a page that could not be laid out for
// paper: the page's text on one line (control characters as blanks), at most 1,000 bytes of it.
std::string paper_fault_line(std::string_view fault);

// The failure of a print that the print system reported.
inline std::string print_failed_text(std::string_view reason) {
    return "the page could not be printed: " + std::string(reason);
}

// Why a print to a file that the print system reported done was not: it printed nothing.
inline constexpr std::string_view kNothingPrintedText = "nothing was printed";

// The failure of a print to a file whose file could not be written: that file, and why.
inline std::string print_write_failed_text(std::string_view file, std::string_view reason) {
    return "the page could not be printed to " + std::string(file) + ": " + std::string(reason);
}

// The file name, without its extension, that a print suggests for the name a page proposed:
// without control characters, slashes standing for "-", leading dots and blanks and trailing
// blanks dropped, and short enough to take ".pdf" within 255 bytes. The page makes its names
// that short itself, keeping what says which document it is; a longer one is cut at its end,
// at a character boundary. Nothing when no character is left.
std::optional<std::string> print_file_name(std::string_view proposed);

// The label a window operation names; the calling window when the call names none.
Outcome<std::string> target_label(const Call& call);

// The address of a page text on the application origin: exactly "index.html" (or nothing) is
// the root "/", a path is taken as it is, any other text is resolved below the root. Nothing
// when the text names another origin.
std::optional<std::string> app_url(std::string_view page);

// True when `uri` lies under the application origin.
bool is_app_origin(std::string_view uri);

// A file-chooser pattern matching the extension in any letter case ("xlsx" gives
// "*.[xX][lL][sS][xX]"); "*" matches every file.
std::string extension_pattern(std::string_view extension);

// The script that hands one global event to a page, as the DOM event "tallyrook:event" with
// the detail {event, payload}.
std::string event_script(const nlohmann::ordered_json& event, const nlohmann::ordered_json& payload);

// The script injected at document start into every page of a window: the window's label, whether
// the window draws with compositing (a moving page then costs little per frame), and the invoke
// function of the bridge.
std::string bridge_script(std::string_view label, bool composited);

// The body of an async function run in a page whose window is about to close, with the
// arguments `keys`, the number of key presses the window has handed to the page, and `ms`: it
// answers how many key presses the page has taken, once that is `keys`, or after `ms` (the
// page may still be working through keys typed faster than it takes them).
extern const char* const kKeysTakenScript;

// The body of an async function run in a page whose window is about to close, once the page
// has taken the keys typed before, with the argument `ending`, 1 when the program ends (the
// window goes whatever the page answers), else 0: it hands the page the DOM event
// "tallyrook:close-requested", whose detail's `waitUntil` takes the promises of what the page
// must finish first, and whose `ending` says whether the program ends. It answers true once they all have
// been fulfilled, false when one was rejected (the page could not finish, and shows why). The
// page's window holds them until then, so that work which never settles keeps the request
// waiting (the window goes after its bound) however the page's garbage is collected.
extern const char* const kCloseRequestScript;

}  // namespace tallyrook
