// A window's input on its way to its page, in the order it came (input_order.h says why and
// how). Every event of the pointer, the keyboard and touch for a view's window passes through
// the view's input order; the page says through the message handler "tallyrookInput" what it
// holds its input for while it prints ("page", "paper", "free"), and the engine's print holds it
// too. The page counts the key and button downs and ups it takes, and says when it has taken as
// many as were handed to it: that is how the shell knows it may hand over the next event.
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

// Input of the pointer, the keyboard and touch: what goes through a window's input order. Focus,
// crossing, exposure and closing go to GTK as they come.
std::optional<InputKind> input_kind(const GdkEvent* event) {
    switch (event->type) {
        case GDK_MOTION_NOTIFY:
            return InputKind::Motion;
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
            return InputKind::Press;
        case GDK_BUTTON_RELEASE:
            return InputKind::Release;
        case GDK_KEY_PRESS:
            return InputKind::KeyPress;
        case GDK_KEY_RELEASE:
            return InputKind::KeyRelease;
        case GDK_SCROLL:
            return InputKind::Scroll;
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
            return InputKind::Touch;
        default:
            return std::nullopt;
    }
}

// Answers once the page has taken as many key downs and ups and button downs and ups as were
// handed to it, or after a moment (an event the page never sees: a press the engine keeps for
// itself). The engine sends keys and the pointer's events to the page apart, so that the answer
// of a script alone may come before an event handed over earlier has reached the page.
constexpr const char* kTakenScript =
    "return window.__TALLYROOK__.inputTaken([keyDowns, keyUps, buttonDowns, buttonUps], ms)";
constexpr double kTakenQuestionMs = 500;

// Where an event is counted in View::handed, as the page counts it; none for those it does not count.
std::optional<std::size_t> counted_as(const GdkEvent* event) {
    switch (event->type) {
        case GDK_KEY_PRESS:
            return View::kKeyDowns;
        case GDK_KEY_RELEASE:
            return 1;
        case GDK_BUTTON_PRESS:
            return 2;
        case GDK_BUTTON_RELEASE:
            return 3;
        default:
            return std::nullopt;
    }
}

// Tells the page that what it held during its print has all been handed to it and taken.
constexpr const char* kHandedOver = "window.dispatchEvent(new Event(\"tallyrook:input-handed-over\"))";
// The message handler through which the page says what it holds its input for.
constexpr const char* kHoldHandler = "tallyrookInput";

std::optional<InputOrder::Hold> hold_named(std::string_view name) {
    if (name == "page") return InputOrder::Hold::Page;
    if (name == "paper") return InputOrder::Hold::Paper;
    if (name == "free") return InputOrder::Hold::None;
    return std::nullopt;
}

}  // namespace

View* Shell::view_of(const GdkEvent* event) const {
    if (event->any.window == nullptr) return nullptr;
    GdkWindow* toplevel = gdk_window_get_toplevel(event->any.window);
    for (const auto& view : views_)
        if (gtk_widget_get_window(GTK_WIDGET(view->window)) == toplevel) return view.get();
    return nullptr;
}

bool Shell::ordered(GdkEvent* event) {
    auto kind = input_kind(event);
    if (!kind) return false;
    View* view = view_of(event);
    if (view == nullptr || !view->input) return false;
    // While a modal dialog of the program stands over the window, GTK decides at once what
    // becomes of its input (nothing): held, it would reach the page once the dialog had gone.
    GtkWidget* grab = gtk_grab_get_current();
    if (grab != nullptr && gtk_widget_get_toplevel(grab) != GTK_WIDGET(view->window)) return false;
    unsigned button = (*kind == InputKind::Press || *kind == InputKind::Release) ? event->button.button : 0;
    view->input->take(Input{*kind, button, std::shared_ptr<void>(gdk_event_copy(event), [](void* copy) {
                                gdk_event_free(static_cast<GdkEvent*>(copy));
                            })});
    return true;
}

void Shell::order_input(View& view, WebKitUserContentManager* content) {
    View* v = &view;
    auto hand_over = [this, v](const Input& input) {
        auto* event = static_cast<GdkEvent*>(input.event.get());
        if (auto counted = counted_as(event)) ++v->handed[*counted];
        gtk_main_do_event(event);
    };
    auto handed_over = [v] {
        webkit_web_view_evaluate_javascript(v->web_view, kHandedOver, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    auto now = [] { return g_get_monotonic_time() / 1000; };
    view.input = std::make_unique<InputOrder>(
        hand_over, [this, v] { await_page(*v); }, handed_over, now);
    g_signal_connect(content, (std::string("script-message-received::") + kHoldHandler).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
                         auto* view = static_cast<View*>(data);
                         JSCValue* value = webkit_javascript_result_get_js_value(message);
                         if (!jsc_value_is_string(value)) return;
                         if (auto hold = hold_named(take_string(jsc_value_to_string(value))))
                             view->input->hold_for_page(*hold);
                     }),
                     v);
    webkit_user_content_manager_register_script_message_handler(content, kHoldHandler);
    // A page that goes (another page loads, its process ends) holds nothing any more.
    g_signal_connect(view.web_view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event == WEBKIT_LOAD_STARTED) static_cast<View*>(data)->input->page_gone();
                     }),
                     v);
    g_signal_connect(view.web_view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                         static_cast<View*>(data)->input->page_gone();
                     }),
                     v);
}

void Shell::await_page(View& view) {
    std::weak_ptr<View> asked;
    for (const auto& v : views_)
        if (v.get() == &view) asked = v;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    const char* names[] = {"keyDowns", "keyUps", "buttonDowns", "buttonUps"};
    for (std::size_t i = 0; i < view.handed.size(); ++i)
        g_variant_dict_insert_value(&arguments, names[i], g_variant_new_double(static_cast<double>(view.handed[i])));
    g_variant_dict_insert_value(&arguments, "ms", g_variant_new_double(kTakenQuestionMs));
    webkit_web_view_call_async_javascript_function(view.web_view, kTakenScript, -1, g_variant_dict_end(&arguments),
                                                   nullptr, nullptr, nullptr, &Shell::on_input_taken,
                                                   new std::weak_ptr<View>(std::move(asked)));
}

void Shell::on_input_taken(GObject* web_view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<View>> asked(static_cast<std::weak_ptr<View>*>(data));
    GError* error = nullptr;
    if (JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(web_view), result, &error))
        g_object_unref(value);
    // A page that cannot answer (it is loading, or gone) has taken what it will take.
    if (error != nullptr) g_error_free(error);
    if (auto view = asked->lock()) view->input->page_answered();
}

}  // namespace tallyrook
