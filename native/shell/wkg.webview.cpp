// The desktop shell's windows and web views on WebKitGTK 4.1: the application origin
// (tallyrook://localhost) answered from the embedded assets, the invoke bridge, the shell
// operations that pages call under the window permission set, global events, script dialogs,
// printing, and the refusal of navigation away from the origin.
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk.shell.h"
#include "core/identity.h"
#include "core/permissions.h"

namespace tallyrook {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr const char* kScheme = "tallyrook";
// The signal detail "script-message-with-reply-received::tallyrook" in create_window repeats this
// name as a literal, so the two have to change together or messages of pages no longer arrive.
constexpr const char* kMessageHandler = "tallyrook";
// Includes the closing slash: on_bytes_call cuts exactly this many characters (10) off the path,
// and what is left is the command name, still percent-encoded.
constexpr std::string_view kInvokePath = "/__invoke/";

// Runs `fn` on the main thread: at once when called there, otherwise from the main loop.
void on_main_thread(std::function<void()> fn) {
    // GLib hands a callback one pointer, so the function object travels on the heap. The destroy
    // notify deletes it after it has run, or when the source is dropped without running.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Takes over a string that GLib or JavaScriptCore allocated and frees it here, so the caller must
// not use the pointer again. Null becomes an empty string.
std::string take_string(gchar* owned) {
    std::string out = owned ? owned : "";
    g_free(owned);
    return out;
}

// Where the answer to one call of a page goes. Used and deleted on the main thread.
class Responder {
  public:
    // Virtual because answer_once deletes responders through this base type, and the destructors
    // of the derived classes give back the WebKit references they hold.
    virtual ~Responder() = default;
    // Sends the answer but leaves the object alive. Callers go through answer_once, which also
    // deletes it, so that a call gets one answer.
    virtual void answer(const Reply& reply) = 0;
};

// A call that came as a script message: the reply resolves or rejects the page's promise with
// JSON text, which the injected script parses.
class MessageResponder final : public Responder {
  public:
    // The signal lends both objects for the length of its handler, while a command may answer much
    // later. The constructor therefore takes a reference of its own on the reply and on the script
    // context, in which the answer string has to be made.
    MessageResponder(WebKitScriptMessageReply* reply, JSCValue* value)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))) {}
    ~MessageResponder() override {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    void answer(const Reply& reply) override {
        // Both outcomes carry JSON text. A success is passed as a JavaScript string holding that
        // text, not as a parsed value; a failure becomes the error message the promise is rejected
        // with.
        if (reply.ok) {
            JSCValue* text = jsc_value_new_string(context_, reply.json.c_str());
            webkit_script_message_reply_return_value(reply_, text);
            g_object_unref(text);
        } else {
            webkit_script_message_reply_return_error_message(reply_, reply.json.c_str());
        }
    }

  private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Builds the whole response in memory. The body moves into a heap string that the GBytes owns and
// deletes once the stream has been read or dropped, so nothing is copied and the caller's string
// may go at once.
void finish_request(WebKitURISchemeRequest* request, int status, std::string body, const std::string& content_type) {
    // Read before the move below, which leaves `body` without its content; the response needs the
    // true length.
    std::size_t size = body.size();
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    // The reason phrase knows two cases, matching the callers: 200 for assets and successful
    // calls, 400 for failed calls. A further status would also be labelled "Bad Request".
    webkit_uri_scheme_response_set_status(response, status, status == 200 ? "OK" : "Bad Request");
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// A call that came as a POST of raw bytes: 200 with the JSON value, 400 with the error text
// as a JSON string.
class RequestResponder final : public Responder {
  public:
    // The reference keeps the request open until the answer comes, which for a command is after
    // on_bytes_call has returned.
    explicit RequestResponder(WebKitURISchemeRequest* request)
        : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
    ~RequestResponder() override { g_object_unref(request_); }
    void answer(const Reply& reply) override {
        finish_request(request_, reply.ok ? 200 : 400, reply.json, "application/json");
    }

  private:
    WebKitURISchemeRequest* request_;
};

// Uses up the responder: it is deleted here, so a caller has to return or drop its pointer right
// afterwards. Answering the same one again would touch freed memory.
void answer_once(Responder* responder, const Reply& reply) {
    responder->answer(reply);
    delete responder;
}

// Turns an operation's result into a reply: the value on success, the error text on failure, both
// made into JSON text by reply_json so that the page can parse either.
void answer_once(Responder* responder, Outcome<ordered_json> result) {
    answer_once(responder, result ? Reply{true, reply_json(*result)} : Reply{false, reply_json(result.error())});
}

// The answer to a command that route_call sends to the shell but that no branch of shell_operation
// handles.
std::string not_available_text(std::string_view command) {
    return "Command " + std::string(command) + " is not available in this program on Linux";
}

// Declared ahead because View points back to its Shell, while Shell holds the views.
class Shell;

// One window of the program: a GTK window holding one web view, known by its label.
struct View {
    // The way back to the shell for signal handlers, which are plain functions and get nothing but
    // the View as their data.
    Shell* shell;
    std::string label;
    // Null until create_window has made the GTK window. It stays valid as long as the View is in
    // the list, because the window's destroy signal removes the View.
    GtkWindow* window;
    WebKitWebView* web_view;
};

// Runs the program's windows on the GTK main thread. Script messages and scheme requests both pass
// when_serving; calls then meet in take_call, which refuses them, hands them to the dispatcher or
// runs a shell operation, while other requests are answered with assets. Commands may finish on a
// worker thread, and their replies come back through on_main_thread before any member is touched.
class Shell {
  public:
    // Builder and context are moved in and live as long as the shell, while the app is held by
    // reference and has to outlive it.
    Shell(ShellBuilder builder, AppContext context, DesktopApp& app)
        : builder_(std::move(builder)), context_(std::move(context)), app_(app) {}

    // Blocks until the event loop ends and returns the exit code of the process. Windows are not
    // made here but in activate, which GApplication calls once the loop is ready.
    int run() {
        // Checked before the application object exists, so that a missing display ends with this
        // message and kFatalExitCode instead of GTK's own failure.
        if (!gtk_init_check(nullptr, nullptr)) {
            const char* display = g_getenv("DISPLAY");
            std::cerr << "error while running shell application: cannot open display: " << (display ? display : "")
                      << "\n";
            return kFatalExitCode;
        }
        // Non-unique: a second start of the program runs its own activate instead of handing over
        // to an instance that is already running.
        gtk_app_ = gtk_application_new(context_.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
        g_signal_connect(gtk_app_, "activate",
                         G_CALLBACK(+[](GtkApplication*, gpointer self) { static_cast<Shell*>(self)->activate(); }),
                         this);
        // Queues the end instead of calling quit directly. The windows are then destroyed from the
        // event loop and not underneath whatever code asked for the exit, whichever thread that
        // runs on.
        app_.on_main_thread_exit = [this](int code) {
            auto* request = new std::pair<Shell*, int>(this, code);
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                [](gpointer data) -> gboolean {
                    auto* r = static_cast<std::pair<Shell*, int>*>(data);
                    r->first->quit(r->second);
                    return G_SOURCE_REMOVE;
                },
                request, [](gpointer data) { delete static_cast<std::pair<Shell*, int>*>(data); });
        };
        // The program takes no arguments: GApplication sees the program name only.
        char program[] = "tallyrook";
        char* argv[] = {program, nullptr};
        int status = g_application_run(G_APPLICATION(gtk_app_), 1, argv);
        g_object_unref(gtk_app_);
        // g_application_quit takes no code, so the one given to quit is kept in exit_code_ and
        // wins here: after quit(3) the program returns 3. When the user closes the last window,
        // exit_code_ is unset and GApplication's own status is returned.
        if (exit_code_) return *exit_code_;
        return status;
    }

  private:
    ShellBuilder builder_;
    AppContext context_;
    DesktopApp& app_;
    GtkApplication* gtk_app_ = nullptr;
    WebKitWebContext* web_context_ = nullptr;
    // Held by pointer because signal handlers keep the address of their View: the vector may grow
    // or shrink without moving the View itself.
    std::vector<std::unique_ptr<View>> views_;  // in creation order
    bool activated_ = false;
    // True from the successful end of setup until quit. when_serving decides by it whether a
    // request runs now.
    bool serving_ = false;
    std::vector<std::function<void()>> held_;  // page requests that came before serving began
    // Set by the first call of quit and never overwritten. A set value also tells when_serving to
    // stop collecting requests.
    std::optional<int> exit_code_;

    // The event loop is ready: create the configured windows, run the setup hook, then serve.
    void activate() {
        // GApplication can emit activate more than once; a second pass would set the program up
        // again.
        if (activated_) return;
        activated_ = true;
        set_default_icon();
        // Comes before the windows, since a web view is given its context when it is constructed
        // and cannot change it later.
        if (auto made = make_web_context(); !made) return fatal("Failed to setup app: " + made.error());
        // The windows open before setup runs. Their pages begin to load at once, but what they
        // request from the application origin waits in held_ until serving starts.
        for (const auto& config : context_.windows) {
            WindowOptions options{config.label, config.url, config.title, config.width, config.height, {}, {}};
            auto view = create_window(options, config.min_width, config.min_height);
            if (!view) return fatal("Failed to setup app: " + view.error());
        }
        // A failed setup ends the program before any held request has run, so no page reaches a
        // command on data that was not set up.
        if (auto setup = builder_.setup(app_); !setup)
            return fatal("failed to split legacy database: " + setup.error());
        // Set before the held requests run. The list is emptied into a temporary first, so a
        // request that arrives meanwhile runs directly and does not change the list being walked.
        serving_ = true;
        for (auto& request : std::exchange(held_, {})) request();
    }

    // Ends a failed start-up: the text goes to standard error, and quit stops the loop with
    // kFatalExitCode. Callers in activate return right after it.
    void fatal(const std::string& text) {
        std::cerr << text << std::endl;
        quit(kFatalExitCode);
    }

    void quit(int code) {
        // The first code stays: after quit(2), a later quit(0) still ends the program with 2.
        if (!exit_code_) exit_code_ = code;
        serving_ = false;
        // Destroying a window runs forget, which erases its View from views_. The loop therefore
        // walks a copy of the pointers, as erasing would invalidate an iterator over views_
        // itself.
        for (auto& view : std::vector<View*>(raw_views())) gtk_widget_destroy(GTK_WIDGET(view->window));
        g_application_quit(G_APPLICATION(gtk_app_));
    }

    std::vector<View*> raw_views() const {
        std::vector<View*> out;
        for (const auto& v : views_) out.push_back(v.get());
        return out;
    }

    void set_default_icon() {
        // Four bytes per pixel (8 bits each for red, green, blue and alpha) without padding
        // between rows, so the row stride is width * 4: an icon 32 pixels wide has rows of 128
        // bytes.
        const auto& icon = context_.icon;
        // The pixels stay constant data of the program; the pixbuf only points at them.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                     icon.height, icon.width * 4, nullptr, nullptr);
        gtk_window_set_default_icon(pixbuf);
        g_object_unref(pixbuf);
    }

    // One web context for every window, with persistent website data (local storage) in the
    // per-user folder, so it survives restarts and is shared by all windows.
    Outcome<void> make_web_context() {
        // Without a per-user folder there is nowhere to keep the website data, so the failure goes
        // back to activate, which ends the start-up.
        auto per_user = app_.per_user_data_dir();
        if (!per_user) return per_user.failure();
        fs::path data = *per_user / "webview";
        // The cache lies outside the data folder, under the user's cache directory, with the
        // program's identifier keeping it apart from other programs.
        fs::path cache = fs::path(g_get_user_cache_dir()) / context_.identifier / "webview";
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        web_context_ = webkit_web_context_new_with_website_data_manager(manager);
        // The web context holds its own reference to the manager, so the one from creation is
        // given up here.
        g_object_unref(manager);
        // Must be registered before the first page loads, because the windows load their pages
        // through this scheme. The shell travels as the callback's data.
        webkit_web_context_register_uri_scheme(
            web_context_, kScheme,
            [](WebKitURISchemeRequest* request, gpointer self) {
                static_cast<Shell*>(self)->on_scheme_request(request);
            },
            this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
        // Makes WebKit treat the pages as a secure context, which some web features demand,
        // although the scheme is not https. The next call allows CORS requests to the scheme.
        webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
        return {};
    }

    View* find(std::string_view label) const {
        // create_window refuses a label already in use, so the first match is the only one.
        for (const auto& v : views_)
            if (v->label == label) return v.get();
        return nullptr;
    }

    View* find(WebKitWebView* web_view) const {
        // Tells which window a scheme request came from; null when the web view belongs to no
        // window in the list, such as one that has closed.
        for (const auto& v : views_)
            if (v->web_view == web_view) return v.get();
        return nullptr;
    }

    // Makes a window in an order that matters: the View first, since handlers carry its address,
    // then the page's script set-up, the web view and the GTK window. The View joins views_ before
    // loading starts, so the first request of the page already finds its window. A label in use
    // fails before anything is made.
    Outcome<View*> create_window(const WindowOptions& options, int min_width = 0, int min_height = 0) {
        if (find(options.label)) return fail("a window with the label " + options.label + " already exists");

        auto view = std::make_unique<View>(View{this, options.label, nullptr, nullptr});
        View* v = view.get();

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        // Connected before the handler is registered, as a message could otherwise arrive with no
        // one listening. Returning TRUE tells WebKit that the reply is taken care of, even though
        // it may be sent later.
        g_signal_connect(content, "script-message-with-reply-received::tallyrook",
                         G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer data) -> gboolean {
                             auto* view = static_cast<View*>(data);
                             view->shell->on_message(view, value, reply);
                             return TRUE;
                         }),
                         v);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
        // Injected at document start so that the bridge is in place before the page's own scripts
        // run, and into the top frame only, so embedded frames do not get it. The label is built
        // into the script, hence one script per window.
        WebKitUserScript* script =
            webkit_user_script_new(bridge_script(options.label).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);

        // Turns off the developer tools, windows opened by scripts without a user action, and
        // swipe gestures for going back and forward.
        WebKitSettings* settings = webkit_settings_new_with_settings(
            "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
            "enable-back-forward-navigation-gestures", FALSE, nullptr);
        // Made with g_object_new because the web context can be given only at construction; the
        // content manager and settings are set in the same step.
        GtkWidget* web_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                                      "user-content-manager", content, "settings", settings, nullptr));
        // The web view has taken its own references to both objects, so the ones from their
        // creation end here.
        g_object_unref(content);
        g_object_unref(settings);
        if (web_view == nullptr) return fail("the web view of window " + options.label + " could not be created");
        v->web_view = WEBKIT_WEB_VIEW(web_view);

        g_signal_connect(web_view, "decide-policy", G_CALLBACK(&Shell::on_decide_policy), v);
        g_signal_connect(web_view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) {
                             return static_cast<GtkWidget*>(nullptr);  // window.open opens nothing
                         }),
                         v);
        g_signal_connect(web_view, "script-dialog", G_CALLBACK(&Shell::on_script_dialog), v);
        // Covers prints the page starts itself, such as window.print. The print operation of the
        // shell makes its own WebKitPrintOperation and sets A4 there.
        g_signal_connect(web_view, "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
                             set_a4(operation);
                             return FALSE;  // WebKit shows its print dialog with this page setup
                         }),
                         v);

        GtkWidget* window = gtk_application_window_new(gtk_app_);
        if (window == nullptr) {
            // No container has taken the web view yet, so its reference is still floating. Sinking
            // it first turns it into a normal reference, which the unref then releases.
            g_object_ref_sink(web_view);
            g_object_unref(web_view);
            return fail("the window " + options.label + " could not be created");
        }
        v->window = GTK_WINDOW(window);
        // The configured values are optional: without a title the product name is shown, and
        // without a width or height the window opens at 800 by 600.
        gtk_window_set_title(v->window, options.title ? options.title->c_str() : context_.product_name.c_str());
        gtk_window_set_default_size(v->window, options.width ? static_cast<int>(*options.width) : 800,
                                    options.height ? static_cast<int>(*options.height) : 600);
        // The minimum is requested on the web view, and the window cannot shrink below what its
        // child asks for. With 400 and 0, the width has a minimum and the height has none from
        // here.
        if (min_width > 0 || min_height > 0) gtk_widget_set_size_request(web_view, min_width, min_height);
        // A position counts only when both coordinates are given; with one alone the window
        // manager places the window.
        if (options.x && options.y)
            gtk_window_move(v->window, static_cast<int>(*options.x), static_cast<int>(*options.y));
        // The window takes over the floating reference of the web view, which from here on is
        // destroyed together with it.
        gtk_container_add(GTK_CONTAINER(window), web_view);
        g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                             auto* view = static_cast<View*>(data);
                             view->shell->forget(view);
                         }),
                         v);
        // Moving the pointer into the list leaves the View where it is, so `v` and the data of the
        // signal handlers stay valid.
        views_.push_back(std::move(view));
        webkit_web_view_load_uri(v->web_view, options.url.c_str());
        gtk_widget_show_all(window);
        return v;
    }

    // The window is going away: its web view no longer reaches the shell.
    void forget(View* view) {
        // Handlers go first, the View last. The web view or its content manager can outlive this
        // moment through other references, and a signal sent then would reach a deleted View.
        g_signal_handlers_disconnect_by_data(view->web_view, view);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view->web_view), view);
        // Deletes the View, so nothing may use `view` after this line.
        std::erase_if(views_, [view](const auto& v) { return v.get() == view; });
    }

    static void set_a4(WebKitPrintOperation* operation) {
        // Shared by both ways to print. The page setup copies the paper size and the print
        // operation keeps its own reference to the setup, so both are released here.
        GtkPageSetup* setup = gtk_page_setup_new();
        GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
        gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
        gtk_paper_size_free(a4);
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
    }

    // Only pages of the application origin may stay in a window: a link, a script or a
    // dropped file that leads anywhere else is ignored, and no new window opens from a page.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
        // Answered before the origin is looked at: even a link to the application's own pages
        // opens no new window.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // Decisions about responses are left to WebKit; FALSE means that this handler did not
        // decide.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A missing address is treated as an empty one, so the view below never starts from a null
        // pointer.
        std::string_view target = uri ? uri : "";
        // The two about: pages are compared as whole strings, as blank and inline frames use them;
        // any other address has to pass is_app_origin. TRUE afterwards tells WebKit that the
        // decision is made.
        if (is_app_origin(target) || target == "about:blank" || target == "about:srcdoc")
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    // window.alert shows a message box and returns at once; window.confirm blocks the page
    // until the yes/no question is answered. Other script dialogs keep WebKit's own.
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        auto* view = static_cast<View*>(data);
        DialogFacility& dialogs = *view->shell->builder_.dialogs;
        std::string text = webkit_script_dialog_get_message(dialog);
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
            case WEBKIT_SCRIPT_DIALOG_ALERT:
                dialogs.message(view->window, text);
                return TRUE;
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
                // The extra reference lets the dialog outlive this handler, and WebKit keeps the
                // page waiting until the dialog is closed. The callback sets the answer before
                // closing, since closing is what lets window.confirm return, and then drops the
                // reference; it must therefore run exactly once.
                webkit_script_dialog_ref(dialog);
                dialogs.ask_yes_no(view->window, text, [dialog](bool yes) {
                    webkit_script_dialog_confirm_set_confirmed(dialog, yes);
                    webkit_script_dialog_close(dialog);
                    webkit_script_dialog_unref(dialog);
                });
                return TRUE;
            default:
                return FALSE;
        }
    }

    // Page requests wait until the setup hook has returned.
    void when_serving(std::function<void()> request) {
        // Runs the request now or keeps it for activate to run in order of arrival. Once an exit
        // code is set, nothing more is collected.
        if (serving_)
            request();
        else if (!exit_code_)
            held_.push_back(std::move(request));
    }

    // Looks at the address the web view shows at the moment of the call, so the answer follows the
    // page and not the window's label.
    bool own_origin(WebKitWebView* web_view) const {
        const char* uri = webkit_web_view_get_uri(web_view);
        return uri != nullptr && is_app_origin(uri);
    }

    void on_message(View* view, JSCValue* value, WebKitScriptMessageReply* reply) {
        // Made before any waiting, because the reply and the value are lent only while the signal
        // handler runs. The text is copied out of the value for the same reason; a value that is
        // not a string gives an empty text, which fails to parse below.
        auto* responder = new MessageResponder(reply, value);
        std::string text = jsc_value_is_string(value) ? take_string(jsc_value_to_string(value)) : std::string();
        // The captured `view` may be stale by the time this runs, so it is compared with the list
        // by address and not followed until it has been found there.
        when_serving([this, view, responder, text = std::move(text)] {
            // The window may have closed while the request waited.
            if (std::find_if(views_.begin(), views_.end(), [view](const auto& v) { return v.get() == view; }) ==
                views_.end()) {
                delete responder;
                return;
            }
            // The third argument turns exceptions off: bad JSON gives a discarded value, which the
            // check below answers with an error. {"cmd": 5} is refused in the same way, because
            // the name has to be a string.
            auto message = json::parse(text, nullptr, false);
            if (message.is_discarded() || !message.is_object() || !message.contains("cmd") ||
                !message["cmd"].is_string())
                return answer_once(responder, Reply{false, reply_json("the bridge takes a JSON text {cmd, args}")});
            Call call;
            call.name = message["cmd"].get<std::string>();
            // A call without args gets an empty object, so decoding an argument reports it missing
            // instead of meeting a body of another kind.
            call.body = message.contains("args") ? std::move(message["args"]) : json::object();
            call.window = view->label;
            // The text goes along with the parsed call because json sorts object keys, and emit
            // needs them in the order the page wrote.
            take_call(*view, std::move(call), text, responder);
        });
    }

    // A POST of raw bytes to /__invoke/<command>, the bridge for byte payloads.
    void on_bytes_call(WebKitURISchemeRequest* request, std::string_view path) {
        // The calling window is found from the web view that sent the request, not from anything
        // the request says about itself.
        View* view = find(webkit_uri_scheme_request_get_web_view(request));
        auto* responder = new RequestResponder(request);
        // Cuts off the prefix and undoes the percent-encoding: "/__invoke/a%7Cb" leaves "a%7Cb"
        // and then the name "a|b". If the escapes are malformed, the decoder returns null and the
        // name is used as it came. The caller has already checked that the path starts with the
        // prefix.
        std::string encoded(path.substr(kInvokePath.size()));
        gchar* decoded = g_uri_unescape_string(encoded.c_str(), nullptr);
        std::string name = decoded ? take_string(decoded) : encoded;
        Call call;
        call.name = name;
        call.window = view ? view->label : "";
        // A cross-origin request says where it comes from; a same-origin one sends no Origin.
        SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
        const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
        // Refused before the body is read, so a request from elsewhere costs no memory for its
        // bytes.
        if (view == nullptr || (origin != nullptr && std::string_view(origin) != kAppOrigin))
            return answer_once(responder, Reply{false, reply_json(refused_text(name))});
        Bytes body;
        // A POST without a body has no stream and becomes a call with empty bytes.
        if (GInputStream* in = webkit_uri_scheme_request_get_http_body(request)) {
            char chunk[64 * 1024];
            GError* error = nullptr;
            // Reads until 0 (the end) or a negative count (an error). With full reads, a body of
            // 150000 bytes arrives as 65536, 65536 and 18928.
            gssize n;
            while ((n = g_input_stream_read(in, chunk, sizeof chunk, nullptr, &error)) > 0)
                body.insert(body.end(), chunk, chunk + n);
            g_object_unref(in);
            if (error != nullptr) {
                std::string reason = error->message;
                g_error_free(error);
                return answer_once(responder,
                                   Reply{false, reply_json("the request body could not be read: " + reason)});
            }
        }
        call.body = std::move(body);
        // There is no message text on this path, as the body is bytes and not JSON.
        take_call(*view, std::move(call), {}, responder);
    }

    // The gate, then the dispatcher or the shell operation.
    void take_call(View& view, Call call, const std::string& message_text, Responder* responder) {
        // The decision rests on the permission set, the command, the window's label and whether
        // the window now shows a page of the application. Each branch passes the responder on to
        // exactly one place that answers it.
        switch (route_call(context_.permissions, call.name, view.label, own_origin(view.web_view))) {
            case Route::Refused:
                return answer_once(responder, Reply{false, reply_json(refused_text(call.name))});
            case Route::Dispatcher: {
                // Copied because the call is moved away in the next statement, while the answer
                // for an unknown command still needs its name.
                std::string name = call.name;
                bool taken = builder_.invoke(std::move(call), [this, responder](Reply reply) {
                    // On the command's worker thread: hand the reply to the main thread, and end
                    // the application afterwards when the command asked for it.
                    auto exit = DesktopApp::take_requested_exit();
                    // The reply goes out before quit, because quitting destroys the window whose
                    // page waits for it. The exit request was taken on the worker thread and is
                    // carried over as a value.
                    on_main_thread([this, responder, reply = std::move(reply), exit] {
                        answer_once(responder, reply);
                        if (exit) quit(*exit);
                    });
                });
                // A false result means that no command took the call, so its callback must not run
                // as well: the responder is answered and deleted here.
                if (!taken) answer_once(responder, Reply{false, reply_json(not_found_text(name))});
                return;
            }
            case Route::Shell:
                return shell_operation(view, call, message_text, responder);
        }
    }

    // Compares the name with the known operations one after the other. A branch either answers at
    // once or gives the responder to a file dialog that answers later; each returns, so the last
    // line is reached only by an unknown name.
    void shell_operation(View& caller, const Call& call, const std::string& message_text, Responder* responder) {
        const std::string& name = call.name;
        DialogFacility& dialogs = *builder_.dialogs;
        // For the file dialogs, whose result comes through a callback: wraps the value as a
        // success and uses up the responder, so the dialog has to call it once.
        auto answer_later = [responder](ordered_json value) {
            answer_once(responder, Outcome<ordered_json>(std::move(value)));
        };

        if (name == "plugin:app|version") return answer_once(responder, ordered_json(context_.version));
        // The shell keeps no list of listeners. An event goes to every window, so there is nothing
        // to add or remove here and the page gets null.
        if (name == "plugin:event|listen" || name == "plugin:event|unlisten")
            return answer_once(responder, ordered_json(nullptr));
        if (name == "plugin:event|emit") return answer_once(responder, emit(call, message_text));
        if (name == "plugin:window|get_all_windows") {
            ordered_json labels = ordered_json::array();
            for (const auto& v : views_) labels.push_back(v->label);
            return answer_once(responder, labels);
        }
        // These act on the window that the call names through target_label, which need not be the
        // caller's.
        if (name == "plugin:window|close" || name == "plugin:window|set_focus" ||
            name == "plugin:window|set_fullscreen" || name == "plugin:window|is_fullscreen" ||
            name == "plugin:webview|print")
            return answer_once(responder, window_operation(call));
        if (name == "plugin:webview|create_webview_window") {
            auto options = window_options(call);
            // Bad options are answered before any window is made. A label already in use comes
            // back from create_window as a failure in the same way.
            if (!options) return answer_once(responder, options.failure());
            auto made = create_window(*options);
            if (!made) return answer_once(responder, made.failure());
            return answer_once(responder, ordered_json(nullptr));
        }
        if (name == "plugin:dialog|message") {
            auto text = decode_argument<std::string>(call, name, "message");
            if (!text) return answer_once(responder, text.failure());
            auto title = decode_argument<std::optional<std::string>>(call, name, "title");
            if (!title) return answer_once(responder, title.failure());
            dialogs.message(caller.window, *text, *title);
            return answer_once(responder, ordered_json(nullptr));
        }
        if (name == "plugin:dialog|open") {
            auto options = open_dialog_options(call);
            if (!options) return answer_once(responder, options.failure());
            // Returns without an answer: the page's promise stays open until the dialog hands its
            // result to answer_later.
            return dialogs.open_file(caller.window, *options, answer_later);
        }
        if (name == "plugin:dialog|save") {
            auto options = save_dialog_options(call);
            if (!options) return answer_once(responder, options.failure());
            return dialogs.save_file(caller.window, *options, answer_later);
        }
        answer_once(responder, fail(not_available_text(name)));
    }

    // Hands {event, payload} to every window as the DOM event "tallyrook:event", the sender
    // included. The payload is taken from the message text itself so its key order is kept.
    Outcome<ordered_json> emit(const Call& call, const std::string& message_text) {
        auto event = decode_argument<std::string>(call, call.name, "event");
        if (!event) return event.failure();
        // Stays null when the call has no payload, so listeners still get the event.
        ordered_json payload = nullptr;
        // Parsed a second time, now as ordered_json: a payload {"b":1,"a":2} would reach the pages
        // as {"a":2,"b":1} if it were taken from call.body.
        auto message = ordered_json::parse(message_text, nullptr, false);
        if (!message.is_discarded() && message.is_object() && message.contains("args") && message["args"].is_object() &&
            message["args"].contains("payload"))
            payload = std::move(message["args"]["payload"]);
        std::string script = event_script(*event, payload);
        // Sent without a completion callback, so the sender's answer does not wait for any page
        // and does not tell whether the script ran there.
        for (const auto& v : views_)
            webkit_web_view_evaluate_javascript(v->web_view, script.c_str(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
        return ordered_json(nullptr);
    }

    Outcome<ordered_json> window_operation(const Call& call) {
        // Finds the window first; an unknown label fails here for all the operations below. Those
        // that have nothing to report end in null.
        auto label = target_label(call);
        if (!label) return label.failure();
        View* view = find(*label);
        if (view == nullptr) return fail("window not found: " + *label);
        const std::string& name = call.name;
        if (name == "plugin:window|close") {
            // Asks the window to close as its close button does, instead of destroying it at once.
            // The View goes later, when the destroy signal reaches forget.
            gtk_window_close(view->window);
        } else if (name == "plugin:window|set_focus") {
            gtk_window_present(view->window);
        } else if (name == "plugin:window|set_fullscreen") {
            auto value = decode_argument<bool>(call, name, "value");
            if (!value) return value.failure();
            if (*value)
                gtk_window_fullscreen(view->window);
            else
                gtk_window_unfullscreen(view->window);
        } else if (name == "plugin:window|is_fullscreen") {
            // The GDK window does not exist until GTK has realized the widget; until then the
            // answer is false.
            GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view->window));
            return ordered_json(window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
        } else if (name == "plugin:webview|print") {
            // The print dialog runs after the reply, from the event loop; it is parented to the
            // window unless that has closed by then.
            struct Job {
                WebKitPrintOperation* operation;
                GtkWindow* parent;
            };
            // On the heap because it outlives this call and because the weak pointer below writes
            // to the address of its `parent` field, which must not move.
            auto* job = new Job{webkit_print_operation_new(view->web_view), view->window};
            set_a4(job->operation);
            // GObject sets job->parent to null when the window goes away, so the dialog then opens
            // without a parent instead of with a dangling one.
            g_object_add_weak_pointer(G_OBJECT(job->parent), reinterpret_cast<gpointer*>(&job->parent));
            g_idle_add_full(
                G_PRIORITY_DEFAULT_IDLE,
                [](gpointer data) -> gboolean {
                    auto* job = static_cast<Job*>(data);
                    webkit_print_operation_run_dialog(job->operation, job->parent);
                    return G_SOURCE_REMOVE;
                },
                job,
                [](gpointer data) {
                    auto* job = static_cast<Job*>(data);
                    // Unregisters the weak pointer before the job is deleted, or GObject would
                    // later write into freed memory. When the window has already gone, the field
                    // is null and nothing is registered any more.
                    if (job->parent)
                        g_object_remove_weak_pointer(G_OBJECT(job->parent), reinterpret_cast<gpointer*>(&job->parent));
                    g_object_unref(job->operation);
                    delete job;
                });
        }
        return ordered_json(nullptr);
    }

    void on_scheme_request(WebKitURISchemeRequest* request) {
        // WebKit's reference may end when the callback returns, while the request can wait in
        // held_ until setup is done. This one is given back once serve has run; a command that
        // answers later keeps its own through RequestResponder.
        g_object_ref(request);
        when_serving([this, request] {
            serve(request);
            g_object_unref(request);
        });
    }

    // Answers one request of tallyrook://localhost from the embedded assets; a POST to
    // /__invoke/<command> is a bridge call with a byte payload.
    void serve(WebKitURISchemeRequest* request) {
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        // The scheme alone is not enough: an address with the right scheme but another origin ends
        // in an error instead of an asset.
        if (uri == nullptr || !is_app_origin(uri)) {
            GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such origin: %s", uri ? uri : "");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        const char* raw_path = webkit_uri_scheme_request_get_path(request);
        // An empty or missing path asks for the root, so resolve_asset is always given a path that
        // is not empty.
        std::string path = raw_path && *raw_path ? raw_path : "/";
        // Only POST counts as a call; another method on the same path is looked up among the
        // assets.
        if (method != nullptr && std::string_view(method) == "POST" && path.starts_with(kInvokePath))
            return on_bytes_call(request, path);
        auto served = resolve_asset(context_.assets, path);
        finish_request(request, 200, std::move(served.body), served.content_type);
    }
};

}  // namespace

// The shell lives on this stack frame for the whole event loop, which is why callbacks may hold
// plain pointers to it while the loop runs.
int run_shell(ShellBuilder builder, AppContext context, DesktopApp& app) {
    Shell shell(std::move(builder), std::move(context), app);
    return shell.run();
}

}  // namespace tallyrook
