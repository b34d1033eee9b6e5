// Windows of the desktop shell: one GTK window holding one web view each, known by its label,
// with the refusal of navigation away from the application origin.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

constexpr const char* kMessageHandler = "tallyrook";

// Whether the machine has a GPU that renders: a DRM render node.
bool has_render_node() {
    static const bool found = [] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
            if (entry.path().filename().string().starts_with("renderD")) return true;
        return false;
    }();
    return found;
}

// How long a closing window waits for its page, counted afresh whenever a command of the page
// that changes something has been answered (or the page took a key): while the page takes the
// keys typed before the request, 5 s without one of them (a slow machine can take most of a
// second for one), then 2 s for the page's answer. While such a command is in flight, the
// window waits for it: a save that waits for a busy tournament file takes up to SQLite's 5 s
// busy wait, and one queued behind others waits for theirs too; 20 s without any answer is a
// file system that does not answer, and the window goes. A page that waits for a backup or an
// export of its own gives up before that and keeps its window saying why: both bounds stand in
// web/src/platform/window-close.json, where the build reads this one.
constexpr guint kKeysBoundMs = 5000;
constexpr guint kClosingBoundMs = 2000;
constexpr guint kChangesBoundMs = TALLYROOK_SHELL_WAITS_FOR_CHANGES_MS;
// How long one question for the keys taken waits before the page answers how far it got.
constexpr double kKeysQuestionMs = 250;

// The page's answer to a close request, for the window that asked, unless that request is over
// (the window went, or a later request runs).
struct ClosingAnswer {
    View* view;
    GObjectPtr<GCancellable> request;
    // The request's answer, when it is still the window's request and the window is open.
    View* current() const {
        return g_cancellable_is_cancelled(request.get()) || view->closing.get() != request.get() ? nullptr : view;
    }
};

// The value of a finished JavaScript call, or null when it failed; the result is consumed.
JSCValue* call_result(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error != nullptr) g_error_free(error);
    return value;
}

}  // namespace

View* Shell::find(std::string_view label) const {
    for (const auto& v : views_)
        if (v->label == label) return v.get();
    return nullptr;
}

View* Shell::find(WebKitWebView* web_view) const {
    for (const auto& v : views_)
        if (v->web_view == web_view) return v.get();
    return nullptr;
}

bool Shell::is_open(const View* view) const {
    return std::any_of(views_.begin(), views_.end(), [view](const auto& v) { return v.get() == view; });
}

Outcome<View*> Shell::target_view(const Call& call) const {
    auto label = target_label(call);
    if (!label) return label.failure();
    View* view = find(*label);
    if (view == nullptr) return fail("window not found: " + *label);
    return view;
}

Outcome<View*> Shell::create_window(const WindowOptions& options, int min_width, int min_height) {
    if (find(options.label)) return fail("a window with the label " + options.label + " already exists");

    auto owned = std::make_shared<View>();
    View* view = owned.get();
    view->shell = this;
    view->label = options.label;

    auto content = adopt(webkit_user_content_manager_new());
    g_signal_connect(content.get(), "script-message-with-reply-received::tallyrook",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) -> gboolean {
                         auto* view = static_cast<View*>(data);
                         view->shell->on_message(view, value, reply);
                         return TRUE;
                     }),
                     view);
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kMessageHandler, nullptr);
    // Every window is drawn without compositing where the machine has no GPU, unless a test
    // driver forces it on; its page is told (a display window moves its rows in fewer,
    // whole-pixel steps then).
    bool composited = draws_composited(has_render_node(), parts_.composite);
    UserScriptPtr script(webkit_user_script_new(bridge_script(options.label, composited).c_str(),
                                                WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
    // A test driver's script, whose console messages go to standard error.
    bool driven = !parts_.page_script.empty();
    if (driven) {
        UserScriptPtr driver(webkit_user_script_new(parts_.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), driver.get());
    }

    auto settings = adopt(webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
        "enable-back-forward-navigation-gestures", FALSE, "enable-write-console-messages-to-stdout", driven, nullptr));
    if (!composited)
        webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* web_view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager",
                                content.get(), "settings", settings.get(), nullptr));
    if (web_view == nullptr) return fail("the web view of window " + options.label + " could not be created");
    // Ours until the window's container takes its own reference below.
    auto web_view_ref = adopt(static_cast<GtkWidget*>(g_object_ref_sink(web_view)));
    view->web_view = WEBKIT_WEB_VIEW(web_view);
    order_input(*view, content.get());

    g_signal_connect(web_view, "decide-policy", G_CALLBACK(&Shell::on_decide_policy), view);
    g_signal_connect(web_view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) {
                         return static_cast<GtkWidget*>(nullptr);  // window.open opens nothing
                     }),
                     view);
    g_signal_connect(web_view, "script-dialog", G_CALLBACK(&Shell::on_script_dialog), view);
    g_signal_connect(web_view, "print", G_CALLBACK(&Shell::on_print), view);
    g_signal_connect(web_view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event == WEBKIT_LOAD_COMMITTED) static_cast<View*>(data)->handed = {};
                     }),
                     view);

    GtkWidget* window = gtk_application_window_new(gtk_app_);
    if (window == nullptr) return fail("the window " + options.label + " could not be created");
    view->window = GTK_WINDOW(window);
    gtk_window_set_title(view->window, options.title ? options.title->c_str() : config_.product_name.c_str());
    gtk_window_set_default_size(view->window, options.width ? static_cast<int>(*options.width) : 800,
                                options.height ? static_cast<int>(*options.height) : 600);
    if (min_width > 0 || min_height > 0) gtk_widget_set_size_request(web_view, min_width, min_height);
    if (options.x && options.y)
        gtk_window_move(view->window, static_cast<int>(*options.x), static_cast<int>(*options.y));
    gtk_container_add(GTK_CONTAINER(window), web_view);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* view = static_cast<View*>(data);
                         view->shell->forget(view);
                     }),
                     view);
    views_.push_back(std::move(owned));
    webkit_web_view_load_uri(view->web_view, options.url.c_str());
    gtk_widget_show_all(window);
    return view;
}

void Shell::finish_edits_before_closing(View& view) {
    view.finishes_edits = true;
    g_signal_connect(view.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* view = static_cast<View*>(data);
                         view->shell->ask_page_to_finish(*view);
                         return TRUE;  // the window stays until the page has answered
                     }),
                     &view);
}

void Shell::ask_page_to_finish(View& view) {
    if (view.closing) {
        // Asked already: that request still runs, unless the program ends now and the request
        // was a close of the window, which the page may answer by keeping it. That one gives
        // way to a request that tells the page the program ends.
        if (view.closing_ends || !ending_) return;
        g_cancellable_cancel(view.closing.get());
        view.closing.reset();
    }
    view.closing_ends = ending_;
    view.closing = adopt(g_cancellable_new());
    view.closing_step = View::Closing::TakingKeys;
    // Keys still on their way to the page count too: the page takes them first.
    view.keys_to_take = view.handed[View::kKeyDowns] + view.input->key_presses_waiting();
    view.keys_taken = 0;
    restart_closing_bound(view);
    ask_for_keys_taken(view);
}

// Asks the page how many key presses it has taken, answered once it has taken them all, or
// after a moment with how far it got.
void Shell::ask_for_keys_taken(View& view) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "keys", g_variant_new_double(static_cast<double>(view.keys_to_take)));
    g_variant_dict_insert_value(&arguments, "ms", g_variant_new_double(kKeysQuestionMs));
    webkit_web_view_call_async_javascript_function(view.web_view, kKeysTakenScript, -1, g_variant_dict_end(&arguments),
                                                   nullptr, nullptr, view.closing.get(), &Shell::on_keys_taken,
                                                   new ClosingAnswer{&view, retain(view.closing.get())});
}

void Shell::on_keys_taken(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ClosingAnswer> answer(static_cast<ClosingAnswer*>(data));
    JSCValue* value = call_result(source, result);
    // A page that cannot answer has no keys to take.
    double taken = std::numeric_limits<double>::infinity();
    if (value != nullptr) {
        if (jsc_value_is_number(value)) taken = jsc_value_to_double(value);
        g_object_unref(value);
    }
    View* view = answer->current();
    if (view == nullptr || view->closing_step != View::Closing::TakingKeys) return;
    if (taken >= static_cast<double>(view->keys_to_take)) return view->shell->ask_to_finish_edits(*view);
    if (taken > static_cast<double>(view->keys_taken)) {
        view->keys_taken = static_cast<std::uint64_t>(taken);
        view->shell->restart_closing_bound(*view);
    }
    view->shell->ask_for_keys_taken(*view);
}

void Shell::ask_to_finish_edits(View& view) {
    view.closing_step = View::Closing::Finishing;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // As a number: WebKitGTK 2.50 turns no boolean argument into a JavaScript value, and the call fails.
    g_variant_dict_insert_value(&arguments, "ending", g_variant_new_double(view.closing_ends ? 1 : 0));
    webkit_web_view_call_async_javascript_function(
        view.web_view, kCloseRequestScript, -1, g_variant_dict_end(&arguments), nullptr, nullptr, view.closing.get(),
        &Shell::on_page_finished, new ClosingAnswer{&view, retain(view.closing.get())});
    restart_closing_bound(view);
}

// The page has answered a close request: true (or anything but false) lets the window go,
// false keeps it open, unless the program ends. A page that failed or could not run the request
// has nothing more to finish.
void Shell::on_page_finished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ClosingAnswer> answer(static_cast<ClosingAnswer*>(data));
    bool stays = false;
    if (JSCValue* value = call_result(source, result)) {
        stays = jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
        g_object_unref(value);
    }
    View* view = answer->current();
    if (view == nullptr) return;
    if (!stays || view->closing_ends) return gtk_widget_destroy(GTK_WIDGET(view->window));
    // A later request asks the page again.
    view->closing.reset();
    view->shell->restart_closing_bound(*view);
}

void Shell::restart_closing_bound(View& view) {
    if (view.closing_bound != 0) g_source_remove(view.closing_bound);
    view.closing_bound = 0;
    if (!view.closing) return;
    bool taking_keys = view.closing_step == View::Closing::TakingKeys;
    view.closing_bound = g_timeout_add(
        view.changes_in_flight > 0 ? kChangesBoundMs : taking_keys ? kKeysBoundMs : kClosingBoundMs,
        [](gpointer data) -> gboolean {
            auto* view = static_cast<View*>(data);
            view->closing_bound = 0;
            // Keys that do not come are not waited for; a page that does not answer is not, nor
            // are saves that get no answer.
            if (view->closing_step == View::Closing::TakingKeys && view->changes_in_flight == 0)
                view->shell->ask_to_finish_edits(*view);
            else
                gtk_widget_destroy(GTK_WIDGET(view->window));
            return G_SOURCE_REMOVE;
        },
        &view);
}

// The window is going away: its web view no longer reaches the shell, and a close request
// still waiting for its page is dropped.
void Shell::forget(View* view) {
    if (view->closing) g_cancellable_cancel(view->closing.get());
    if (view->closing_bound != 0) g_source_remove(view->closing_bound);
    g_signal_handlers_disconnect_by_data(view->web_view, view);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view->web_view), view);
    std::erase_if(views_, [view](const auto& v) { return v.get() == view; });
}

// Only pages of the application origin may stay in a window: a link, a script or a dropped
// file that leads anywhere else is ignored, and no new window opens from a page.
gboolean Shell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view target = uri ? uri : "";
    if (is_app_origin(target) || target == "about:blank" || target == "about:srcdoc")
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace tallyrook
