#include "shell/shell_config.h"

#include <pthread.h>

#include <charconv>
#include <csignal>
#include <cstring>
#include <ostream>

#include "core/identity.h"
#include "shell/plugin_calls.h"
#include "shell/window_icon.h"

namespace tallyrook {

Outcome<SemanticVersion> parse_version(std::string_view text) {
    SemanticVersion version;
    unsigned* parts[] = {&version.major, &version.minor, &version.patch};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != '.') return fail("invalid version: " + std::string(text));
            ++p;
        }
        // No leading zeros except a lone 0.
        if (p != end && *p == '0' && p + 1 != end && std::isdigit(static_cast<unsigned char>(p[1])))
            return fail("invalid version: " + std::string(text));
        auto [next, ec] = std::from_chars(p, end, *parts[i]);
        if (ec != std::errc()) return fail("invalid version: " + std::string(text));
        p = next;
    }
    if (p != end) return fail("invalid version: " + std::string(text));
    return version;
}

namespace {

DesktopSettings desktop_settings() {
    return DesktopSettings{
        // Each time the engine gives memory back, the page pauses, so the conservative share lies
        // above what the pages keep in use: drawn without compositing, the web process keeps 150
        // to 200 MB after every page has been shown ten times at 2,500 athletes, and 200 to 300
        // MB at 5,000; composited in software, 450 to 650 MB. Above 900 MB it is released at once.
        .web_memory = {.limit_mb = 1200, .strict_share = 0.75, .conservative_share = 0.5, .poll_seconds = 10},
        // Scrollbars that stay, as in a browser on the desktop: the overlay indicators fade in and
        // out after every change of a page and every scroll, and the web process paints each step
        // of that fade (a page stayed busy for 3 to 10 s after its first rows; with these
        // scrollbars it is idle once they are drawn).
        .overlay_scrollbars = false,
        // The system asks the program to end: the session ends or the machine shuts down
        // (SIGTERM), Ctrl+C in its terminal (SIGINT), its terminal closes (SIGHUP).
        .ending_signals = {SIGTERM, SIGINT, SIGHUP},
    };
}

}  // namespace

// Without a GPU, WebKit composites with Mesa's software renderer (llvmpipe), which spreads every
// frame over several cores: a display window's moving rows cost about five cores, and the score
// board, which changes nothing once its first rows are drawn, kept the renderer busy for 6 to 30 s
// after them (13 to 16 s of processor time, where the board drawn without compositing took 1 to
// 3 s) and its web process at 400 to 500 MB instead of 150 to 200 MB.
bool draws_composited(bool has_render_node, bool forced) { return has_render_node || forced; }

std::string preload_list_with(std::string_view current, std::string_view library) {
    // The dynamic loader takes the list's entries apart at blanks and colons.
    for (std::size_t start = 0; start < current.size();) {
        std::size_t end = current.find_first_of(" :", start);
        if (end == std::string_view::npos) end = current.size();
        if (current.substr(start, end - start) == library) return std::string(current);
        start = end + 1;
    }
    std::string list(library);
    if (current.find_first_not_of(" :") != std::string_view::npos) list.append(":").append(current);
    return list;
}

Outcome<ShellConfig> make_shell_config(AssetTable assets) {
    auto main_page = app_url("index.html");
    if (!main_page) return fail("the main window's page is not on the application origin");
    auto version = parse_version(kVersion);
    if (!version) return version.failure();
    return ShellConfig{
        .product_name = kProductName,
        .version = kVersion,
        .identifier = kIdentifier,
        .windows = {WindowConfig{.label = "main",
                                 .url = *main_page,
                                 .title = kProductName,
                                 .width = 1280,
                                 .height = 800,
                                 .min_width = 800,
                                 .min_height = 600}},
        .package = PackageInfo{.name = kProductName,
                               .version = *version,
                               .authors = "you",
                               .description = "A desktop application for managing woodball competitions.",
                               .package_name = "tallyrook"},
        .icon = WindowIcon{.rgba = kWindowIconRgba, .width = 32, .height = 32},
        .assets = assets,
        .permissions = window_permissions(),
        .desktop = desktop_settings(),
    };
}

namespace {

struct ThreadWork {
    const std::function<Outcome<ShellConfig>()>* build;
    std::optional<ShellConfig> config;
    std::string failure;
};

void* config_thread(void* arg) {
    auto* work = static_cast<ThreadWork*>(arg);
    try {
        auto built = (*work->build)();
        if (built)
            work->config.emplace(std::move(built).value());
        else
            work->failure = built.error();
    } catch (const std::exception& e) {
        work->failure = e.what();
    } catch (...) {
        work->failure = "unknown error";
    }
    return nullptr;
}

}  // namespace

ConfigOrExit build_on_config_thread(const std::function<Outcome<ShellConfig>()>& build, std::ostream& err) {
    ThreadWork work{&build, std::nullopt, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = pthread_attr_setstacksize(&attr, kConfigThreadStack);
    pthread_t thread;
    if (rc == 0) rc = pthread_create(&thread, &attr, &config_thread, &work);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        err << "unable to create thread with 8MiB stack: " << std::strerror(rc) << " (os error " << rc << ")\n";
        return {std::nullopt, kFatalExitCode};
    }
    pthread_join(thread, nullptr);
    if (!work.config) {
        err << "the generated shell context failed during creation: " << work.failure << "\n";
        return {std::nullopt, kFatalExitCode};
    }
    return {std::move(work.config), 0};
}

}  // namespace tallyrook
