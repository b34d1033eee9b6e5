// The shell operations that pages call ("plugin:<plugin>|<command>"), as one table. The call
// router checks the calling window's grant before any of them runs; a granted operation that
// is not in this table is answered as not available. The application version is the router's.
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

using nlohmann::ordered_json;

// Turns the outcome of an operation into its one reply: the value on success, the error text on
// failure.
void answer(const ReplyFn& reply, Outcome<ordered_json> result) {
    reply(result ? value_reply(*result) : failure_reply(result.error()));
}

}  // namespace

// Builds the table from command name to handler. The handlers capture this Shell, so the table
// must not outlive it. Every path through a handler has to lead to one reply, at once or later,
// since the page's promise is settled only through it; hence the early returns that reply with a
// failure.
ShellOperations Shell::shell_operations() {
    // Enough for listen and unlisten, because emit goes to every window whether or not it has
    // asked for events.
    auto null_answer = [](const Call&, ReplyFn reply) { reply(value_reply(nullptr)); };
    // A window operation on the window the call names (its `label`), else on the caller's.
    auto on_window = [this](std::function<Outcome<ordered_json>(const Call&, View&)> operation) {
        // The operation is captured by value, as the handler lives on after on_window has
        // returned. The window is looked up anew at each call, because windows come and go while
        // the table stays.
        return [this, operation](const Call& call, ReplyFn reply) {
            auto view = target_view(call);
            if (!view) return answer(reply, view.failure());
            answer(reply, operation(call, **view));
        };
    };
    // The parent for a dialog is the window the call came from, whatever `label` says, or null
    // when no window has that label.
    auto caller_window = [this](const Call& call) -> GtkWindow* {
        View* view = find(call.window);
        return view ? view->window : nullptr;
    };
    // Moves the reply into a callback, so that it lives until the dialog has a result, long after
    // the handler has returned.
    auto answer_later = [](ReplyFn reply) {
        return [reply = std::move(reply)](ordered_json value) { reply(value_reply(value)); };
    };

    return {
        {"plugin:event|listen", null_answer},
        {"plugin:event|unlisten", null_answer},
        {"plugin:event|emit",
         [this](const Call& call, ReplyFn reply) {
             auto event = decode_argument<std::string>(call, call.name, "event");
             if (!event) return reply(failure_reply(event.error()));
             // The event is handed to the pages before the sender gets its answer.
             emit(*event, call);
             reply(value_reply(nullptr));
         }},
        {"plugin:window|get_all_windows",
         [this](const Call&, ReplyFn reply) {
             // Made as an array from the start, so that having no windows would answer [] and not
             // null.
             ordered_json labels = ordered_json::array();
             for (const auto& v : views_) labels.push_back(v->label);
             reply(value_reply(labels));
         }},
        {"plugin:window|close", on_window([](const Call&, View& view) -> Outcome<ordered_json> {
             // This asks the window to close, as its close button does. The answer therefore does
             // not mean that the window has gone.
             gtk_window_close(view.window);
             return ordered_json(nullptr);
         })},
        {"plugin:window|set_focus", on_window([](const Call&, View& view) -> Outcome<ordered_json> {
             gtk_window_present(view.window);
             return ordered_json(nullptr);
         })},
        {"plugin:window|set_fullscreen", on_window([](const Call& call, View& view) -> Outcome<ordered_json> {
             // A missing or wrongly typed `value` is answered as a failure and leaves the window
             // as it is.
             auto value = decode_argument<bool>(call, call.name, "value");
             if (!value) return value.failure();
             if (*value)
                 gtk_window_fullscreen(view.window);
             else
                 gtk_window_unfullscreen(view.window);
             // The window manager makes the change in its own time, so is_fullscreen may still
             // give the old state just after this answer.
             return ordered_json(nullptr);
         })},
        {"plugin:window|is_fullscreen", on_window([](const Call&, View& view) -> Outcome<ordered_json> {
             // A window that is not yet realized has no GdkWindow and counts as not fullscreen.
             // The state is read from GDK and not from a flag of our own, so a change made by the
             // window manager is seen too.
             GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view.window));
             return ordered_json(window != nullptr &&
                                 (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
         })},
        {"plugin:webview|print",
         [this](const Call& call, ReplyFn reply) {
             auto view = target_view(call);
             if (!view) return reply(failure_reply(view.error()));
             auto page = print_page(call);
             if (!page) return reply(failure_reply(page.error()));
             // The window and the page settings are both checked first, while the reply is still
             // here to carry a failure; from here on print owns it.
             print(**view, *page, std::move(reply));
         }},
        {"plugin:webview|create_webview_window",
         [this](const Call& call, ReplyFn reply) {
             auto options = window_options(call);
             if (!options) return reply(failure_reply(options.error()));
             auto made = create_window(*options);
             if (!made) return reply(failure_reply(made.error()));
             reply(value_reply(nullptr));
         }},
        {"plugin:dialog|message",
         [this, caller_window](const Call& call, ReplyFn reply) {
             auto text = decode_argument<std::string>(call, call.name, "message");
             if (!text) return reply(failure_reply(text.error()));
             // The title may be left out, which gives an empty optional, but one of the wrong type
             // is a failure.
             auto title = decode_argument<std::optional<std::string>>(call, call.name, "title");
             if (!title) return reply(failure_reply(title.error()));
             parts_.dialogs->message(caller_window(call), *text, *title);
             reply(value_reply(nullptr));
         }},
        {"plugin:dialog|open",
         [this, caller_window, answer_later](const Call& call, ReplyFn reply) {
             auto options = open_dialog_options(call);
             if (!options) return reply(failure_reply(options.error()));
             // The reply is moved away only after the options have been accepted, because the
             // failure path above still needs it.
             parts_.dialogs->open_file(caller_window(call), *options, answer_later(std::move(reply)));
         }},
        {"plugin:dialog|save",
         [this, caller_window, answer_later](const Call& call, ReplyFn reply) {
             auto options = save_dialog_options(call);
             if (!options) return reply(failure_reply(options.error()));
             parts_.dialogs->save_file(caller_window(call), *options, answer_later(std::move(reply)));
         }},
    };
}

// Hands {event, payload} to every window as the DOM event "tallyrook:event", the sender
// included. The payload is taken from the message text itself so its key order is kept.
void Shell::emit(const std::string& event, const Call& call) {
    // Stays null when the message has no payload, so listeners still get the event.
    ordered_json payload = nullptr;
    // With exceptions turned off, a text that is not JSON gives a discarded value instead of
    // throwing; it is tested first below, before anything is looked up in it.
    auto message = ordered_json::parse(call.text, nullptr, false);
    if (!message.is_discarded() && message.is_object() && message.contains("args") && message["args"].is_object() &&
        message["args"].contains("payload"))
        payload = std::move(message["args"]["payload"]);
    // Built once and run in each window, so all pages get the same text. No callback is passed, so
    // a script that fails in one page is not reported here and does not keep the others from
    // getting the event.
    std::string script = event_script(event, payload);
    for (const auto& v : views_)
        webkit_web_view_evaluate_javascript(v->web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tallyrook
