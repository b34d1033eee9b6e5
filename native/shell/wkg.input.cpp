// Input for a window whose page the engine is printing. While WebKitGTK prints a page, its web
// process takes key presses between the pages it draws but a click only once it is done: a
// click into a text box followed by keys would have the keys go to whatever held the focus when
// the print began (the print button), and the box would stay empty. Key presses taken then also
// change the page in the middle of its print. So from the moment the engine starts until it is
// done, the window's input is held; once the page has put itself back from its print, it is
// handed to the web view in the order it came, each event once the page has taken the one before
// (a script's answer comes after every event sent before it): a key typed after a click goes
// where the click put the focus.
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

// Input of the pointer, the keyboard and touch: what a window holds while its page prints.
// Focus, crossing, exposure and closing go on as ever.
bool is_input(const GdkEvent* event) {
    switch (event->type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
            return true;
        default:
            return false;
    }
}

// A script that does nothing: its answer says that the page has taken what came before it.
constexpr const char* kTaken = "0";

}  // namespace

View* Shell::view_of(const GdkEvent* event) const {
    if (event->any.window == nullptr) return nullptr;
    GdkWindow* toplevel = gdk_window_get_toplevel(event->any.window);
    for (const auto& view : views_)
        if (gtk_widget_get_window(GTK_WIDGET(view->window)) == toplevel) return view.get();
    return nullptr;
}

void Shell::deliver(GdkEvent* event) {
    if (event->type == GDK_KEY_PRESS)
        if (View* view = view_of(event)) ++view->keys;
    gtk_main_do_event(event);
}

bool Shell::held(GdkEvent* event) {
    if (!is_input(event)) return false;
    View* view = view_of(event);
    if (view == nullptr || (!view->printing && !view->handing_over && view->held_input.empty())) return false;
    // Only where the pointer went last counts: a motion after a motion takes its place.
    if (event->type == GDK_MOTION_NOTIFY && !view->held_input.empty() &&
        view->held_input.back()->type == GDK_MOTION_NOTIFY)
        view->held_input.pop_back();
    view->held_input.emplace_back(gdk_event_copy(event));
    return true;
}

void Shell::hold_input(View& view) { view.printing = true; }

void Shell::release_input(View& view) {
    view.printing = false;
    // First the page puts itself back from its print, which it does as the engine is done;
    // input that comes meanwhile waits too. Then what was held goes to the page in order.
    if (!view.handing_over) await_page(view);
}

void Shell::await_page(View& view) {
    view.handing_over = true;
    std::weak_ptr<View> handed;
    for (const auto& v : views_)
        if (v.get() == &view) handed = v;
    webkit_web_view_evaluate_javascript(view.web_view, kTaken, -1, nullptr, nullptr, nullptr, &Shell::on_input_taken,
                                        new std::weak_ptr<View>(std::move(handed)));
}

void Shell::hand_over_next(View& view) {
    view.handing_over = false;
    if (view.printing || view.held_input.empty()) return;
    EventPtr event = std::move(view.held_input.front());
    view.held_input.pop_front();
    deliver(event.get());
    await_page(view);
}

void Shell::on_input_taken(GObject* web_view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<View>> handed(static_cast<std::weak_ptr<View>*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(web_view), result, &error))
        g_object_unref(value);
    // A page that cannot answer (it is loading, or gone) has taken what it will take.
    if (error != nullptr) g_error_free(error);
    if (auto view = handed->lock()) view->shell->hand_over_next(*view);
}

}  // namespace tallyrook
