// Start-up of the desktop shell: the configured windows, the setup hook, then serving.
#include "shell/wkg.shell.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScheme = "tallyrook";

using PressureSettingsPtr =
    std::unique_ptr<WebKitMemoryPressureSettings, ReleaseWith<webkit_memory_pressure_settings_free>>;

PressureSettingsPtr web_memory_settings(const DesktopSettings::WebMemory& memory) {
    PressureSettingsPtr settings(webkit_memory_pressure_settings_new());
    webkit_memory_pressure_settings_set_memory_limit(settings.get(), memory.limit_mb);
    // The strict share first: the conservative share must stay below it.
    webkit_memory_pressure_settings_set_strict_threshold(settings.get(), memory.strict_share);
    webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), memory.conservative_share);
    webkit_memory_pressure_settings_set_poll_interval(settings.get(), memory.poll_seconds);
    return settings;
}

}  // namespace

void on_main_thread(std::function<void()> fn) {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

Shell::Shell(ShellParts parts, ShellConfig config, DesktopHost& host)
    : parts_(std::move(parts)), config_(std::move(config)), host_(host) {
    parts_.router->set_shell_operations(shell_operations());
}

int Shell::run() {
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        std::cerr << "error while running shell application: cannot open display: " << (display ? display : "") << "\n";
        return kFatalExitCode;
    }
    const DesktopSettings& desktop = config_.desktop;
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", desktop.overlay_scrollbars ? TRUE : FALSE,
                 nullptr);
    auto gtk_app = adopt(gtk_application_new(config_.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    gtk_app_ = gtk_app.get();
    g_signal_connect(gtk_app_, "activate",
                     G_CALLBACK(+[](GtkApplication*, gpointer self) { static_cast<Shell*>(self)->activate(); }), this);
    host_.on_main_thread_exit = [this](int code) {
        auto* request = new std::pair<Shell*, int>(this, code);
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* r = static_cast<std::pair<Shell*, int>*>(data);
                r->first->end(r->second);
                return G_SOURCE_REMOVE;
            },
            request, [](gpointer data) { delete static_cast<std::pair<Shell*, int>*>(data); });
    };
    // The system asks the program to end: it ends as when its windows are closed, the pages
    // finishing their edits first, but within its bounds whatever is under way (end).
    std::vector<guint> signal_sources;
    for (int signal : desktop.ending_signals)
        signal_sources.push_back(g_unix_signal_add(
            signal,
            [](gpointer self) -> gboolean {
                static_cast<Shell*>(self)->end(0);
                return G_SOURCE_CONTINUE;
            },
            this));
    // The program takes no arguments: GApplication sees the program name only.
    char program[] = "tallyrook";
    char* argv[] = {program, nullptr};
    int status = g_application_run(G_APPLICATION(gtk_app_), 1, argv);
    for (guint source : signal_sources) g_source_remove(source);
    gdk_event_handler_set(+[](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
    gtk_app_ = nullptr;
    if (exit_code_) return *exit_code_;
    return status;
}

// Every event of the display passes here once, as it comes, before GTK delivers it. The web
// view hands a key press its page leaves alone back to GTK, which delivers it a second time
// without passing here: so a window's key presses are counted on their way here, once each, as
// its input order hands them to the page (wkg.input.cpp).
void Shell::on_display_event(GdkEvent* event, gpointer self) {
    if (!static_cast<Shell*>(self)->ordered(event)) gtk_main_do_event(event);
}

// The event loop is ready: create the configured windows, run the setup hook, then serve.
void Shell::activate() {
    if (activated_) return;
    activated_ = true;
    gdk_event_handler_set(&Shell::on_display_event, this, nullptr);
    set_default_icon();
    if (auto made = make_web_context(); !made) return fatal("Failed to setup app: " + made.error());
    for (const auto& window : config_.windows) {
        WindowOptions options{window.label, window.url, window.title, window.width, window.height, {}, {}};
        auto view = create_window(options, window.min_width, window.min_height);
        if (!view) return fatal("Failed to setup app: " + view.error());
        // Only the main window holds pages that edit; the display windows close at once.
        finish_edits_before_closing(**view);
    }
    if (auto setup = parts_.setup(host_); !setup) return fatal(setup.error());
    remove_old_print_copies();
    serving_ = true;
    for (auto& request : std::exchange(held_, {})) request();
}

void Shell::fatal(const std::string& text) {
    std::cerr << text << std::endl;
    quit(kFatalExitCode);
}

void Shell::quit(int code) {
    if (!exit_code_) exit_code_ = code;
    serving_ = false;
    std::vector<GtkWindow*> windows;
    for (const auto& view : views_) windows.push_back(view->window);
    for (GtkWindow* window : windows) gtk_widget_destroy(GTK_WIDGET(window));
    g_application_quit(G_APPLICATION(gtk_app_));
}

void Shell::end(int code) {
    if (!exit_code_) exit_code_ = code;
    ending_ = true;
    if (views_.empty()) return g_application_quit(G_APPLICATION(gtk_app_));
    // The event loop ends by itself when the last window has gone.
    auto views = views_;
    for (const auto& view : views) {
        if (!is_open(view.get())) continue;
        if (view->finishes_edits)
            ask_page_to_finish(*view);
        else
            gtk_widget_destroy(GTK_WIDGET(view->window));
    }
}

void Shell::set_default_icon() {
    const auto& icon = config_.icon;
    // The pixels stay constant data of the program; the pixbuf only points at them.
    auto pixbuf = adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                 icon.width * 4, nullptr, nullptr));
    gtk_window_set_default_icon(pixbuf.get());
}

// One web context for every window, with persistent website data (local storage) in the
// per-user folder, so it survives restarts and is shared by all windows, and web processes that
// give memory back.
Outcome<void> Shell::make_web_context() {
    auto per_user = host_.per_user_data_dir();
    if (!per_user) return per_user.failure();
    fs::path data = *per_user / "webview";
    fs::path cache = fs::path(g_get_user_cache_dir()) / config_.identifier / "webview";
    auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                         cache.c_str(), nullptr));
    web_context_ = adopt(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), "memory-pressure-settings",
                     web_memory_settings(config_.desktop.web_memory).get(), nullptr)));
    webkit_web_context_register_uri_scheme(
        web_context_.get(), kScheme,
        [](WebKitURISchemeRequest* request, gpointer self) { static_cast<Shell*>(self)->on_scheme_request(request); },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    return {};
}

// Page requests wait until the setup hook has returned.
void Shell::when_serving(std::function<void()> request) {
    if (serving_)
        request();
    else if (!exit_code_)
        held_.push_back(std::move(request));
}

// The engine's own allocator marks every 16 KB page of memory it gives back, and each it takes
// again, with a flag of the process's memory maps (left out of core dumps), so each such page
// becomes a map of its own. A web process holding a few gigabytes scattered (the score cards of
// every group of a large tournament, while they print) reaches the system's bound on maps
// (vm.max_map_count, 65,530 by default); the allocator then retries the call the kernel refuses
// for ever, and the page hangs with its process busy: the print never ends. "Malloc" set makes
// the engine use the process's malloc, which keeps no such flags: the web process keeps about a
// thousand maps whatever it holds. Its malloc is jemalloc, preloaded into the web processes where
// it is installed: the C library's own took a third to a half longer over the prints of a large
// tournament, and kept the gigabytes of a large print after it.
void prepare_web_engine_environment() {
    ::setenv("Malloc", "1", 1);
#ifdef TALLYROOK_WEB_ALLOCATOR
    if (::access(TALLYROOK_WEB_ALLOCATOR, R_OK) == 0) {
        const char* current = std::getenv("LD_PRELOAD");
        ::setenv("LD_PRELOAD", preload_list_with(current ? current : "", TALLYROOK_WEB_ALLOCATOR).c_str(), 1);
    }
#endif
}

int run_shell(ShellParts parts, ShellConfig config, DesktopHost& host) {
    Shell shell(std::move(parts), std::move(config), host);
    return shell.run();
}

}  // namespace tallyrook
