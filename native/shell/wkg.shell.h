#pragma once

// The desktop shell on WebKitGTK 4.1, shared by its backend files:
//   wkg.shell.cpp           start-up, the web context, serving only once set up, ending
//   wkg.windows.cpp         windows with their web views, navigation, window operations
//   wkg.scheme.cpp          the application origin tallyrook://localhost from the embedded assets
//   wkg.bridge.cpp          calls of pages (script messages and byte POSTs) through the call router
//   wkg.operations.cpp      the shell operations that pages call, as one table
//   wkg.script_dialogs.cpp  window.alert and window.confirm
//   wkg.printing.cpp        printing on A4 as the page asks, through the print dialog
//   wkg.input.cpp           a window's input handed to its page in order, and held while it prints

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk.shell.h"
#include "shell/input_order.h"

namespace tallyrook {

// Releases one reference of a GLib-side object with the function that type needs.
template <auto Release>
struct ReleaseWith {
    template <class T>
    void operator()(T* p) const {
        Release(p);
    }
};

// One owned reference to a GObject; unreferenced when dropped.
template <class T>
using GObjectPtr = std::unique_ptr<T, ReleaseWith<g_object_unref>>;

// Takes over a reference the caller already owns (a *_new result).
template <class T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

// Takes a further reference to an object someone else owns.
template <class T>
GObjectPtr<T> retain(T* object) {
    g_object_ref(object);
    return GObjectPtr<T>(object);
}

// A further reference shared by copies (for callbacks that must be copyable).
template <class T>
std::shared_ptr<T> share(T* object) {
    g_object_ref(object);
    return std::shared_ptr<T>(object, ReleaseWith<g_object_unref>{});
}

using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReleaseWith<webkit_script_message_reply_unref>>;
using ScriptDialogPtr = std::unique_ptr<WebKitScriptDialog, ReleaseWith<webkit_script_dialog_unref>>;
using UserScriptPtr = std::unique_ptr<WebKitUserScript, ReleaseWith<webkit_user_script_unref>>;
using BytesPtr = std::unique_ptr<GBytes, ReleaseWith<g_bytes_unref>>;
using ErrorPtr = std::unique_ptr<GError, ReleaseWith<g_error_free>>;
using EventPtr = std::unique_ptr<GdkEvent, ReleaseWith<gdk_event_free>>;

// Runs `fn` on the main thread: at once when called there, otherwise from the main loop.
void on_main_thread(std::function<void()> fn);

// Where the answer to one call of a page goes. Used on the main thread only.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual void answer(const Reply& reply) = 0;
};

// Answers a request of the application origin with a body.
void finish_request(WebKitURISchemeRequest* request, int status, std::string body, const std::string& content_type);

class Shell;

// One window of the program: a GTK window holding one web view, known by its label.
struct View {
    Shell* shell = nullptr;
    std::string label;
    GtkWindow* window = nullptr;  // owned by GTK (destroyed with the window)
    WebKitWebView* web_view = nullptr;
    // Whether its page is asked to finish its edits before the window goes (the main window).
    bool finishes_edits = false;
    // Commands of its page that change something, and prints of its page, that the program is
    // still working on.
    int changes_in_flight = 0;
    // While a close request waits for the page: the request to the page (cancelled if the
    // window goes some other way), its step, the keys typed before it and how many of them the
    // page has taken, and the bound of the step, or while a command of the page that changes
    // something is in flight the longer bound of a save; each starts afresh whenever the page
    // shows progress.
    GObjectPtr<GCancellable> closing;
    // Whether that request is part of the end of the program: the window then goes whatever
    // the page answers.
    bool closing_ends = false;
    enum class Closing { TakingKeys, Finishing } closing_step = Closing::TakingKeys;
    std::uint64_t keys_to_take = 0;
    std::uint64_t keys_taken = 0;
    guint closing_bound = 0;
    // The window's input on its way to the page: one event at a time, and held while the page
    // prints (see wkg.input.cpp and input_order.h). What it has handed to the page since the
    // page began, counted as the page counts what it takes: key downs (the key presses, which a
    // page asked to finish takes first), key ups, button downs, button ups.
    std::unique_ptr<InputOrder> input;
    std::array<std::uint64_t, 4> handed{};
    static constexpr std::size_t kKeyDowns = 0;
};

class Shell {
  public:
    Shell(ShellParts parts, ShellConfig config, DesktopHost& host);
    int run();

  private:
    ShellParts parts_;
    ShellConfig config_;
    DesktopHost& host_;
    GtkApplication* gtk_app_ = nullptr;
    GObjectPtr<WebKitWebContext> web_context_;
    std::vector<std::shared_ptr<View>> views_;  // in creation order
    bool activated_ = false;
    bool serving_ = false;
    std::vector<std::function<void()>> held_;  // page requests that came before serving began
    std::optional<int> exit_code_;
    // The program ends (a signal, a command's request): every window goes, a page's edits
    // finished first within their bounds, whatever the page answers.
    bool ending_ = false;

    // wkg.shell.cpp
    void activate();
    void fatal(const std::string& text);
    // Ends at once: every window goes and the event loop stops (a failed start-up).
    void quit(int code);
    // Ends the way closing every window does, except that no window stays: a page that
    // finishes its edits is asked first, told that the program ends, and its window goes when
    // it has answered or its bound has passed, whatever it answered; the event loop stops when
    // the last window has gone (a command's request to end, a signal to end).
    void end(int code);
    void set_default_icon();
    static void on_display_event(GdkEvent* event, gpointer self);
    Outcome<void> make_web_context();
    void when_serving(std::function<void()> request);

    // wkg.windows.cpp
    View* find(std::string_view label) const;
    View* find(WebKitWebView* web_view) const;
    bool is_open(const View* view) const;
    Outcome<View*> create_window(const WindowOptions& options, int min_width = 0, int min_height = 0);
    void forget(View* view);
    // A request to close the window (its close button, the window manager, a page's close
    // operation, the end of the program) first lets its page finish its edits: the page takes
    // the keys typed before the request, then its waits settle. The window goes when they all
    // succeeded, and stays when one failed (the page shows why), unless the program ends. A page that takes none of
    // those keys for 5 s is asked to finish all the same, and one that answers nothing lets the
    // window go after 2 s; while a command of the page that changes something, or a print of the
    // page, is in flight, the window waits for it instead, until 20 s pass without an answer of
    // one (a file that never answers). Commands that change nothing are not waited for.
    void finish_edits_before_closing(View& view);
    void ask_page_to_finish(View& view);
    void ask_for_keys_taken(View& view);
    void ask_to_finish_edits(View& view);
    void restart_closing_bound(View& view);
    static void on_keys_taken(GObject* web_view, GAsyncResult* result, gpointer data);
    static void on_page_finished(GObject* web_view, GAsyncResult* result, gpointer data);
    // The window a window operation names (its `label`, else the caller's).
    Outcome<View*> target_view(const Call& call) const;
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer);

    // wkg.scheme.cpp
    void on_scheme_request(WebKitURISchemeRequest* request);
    void serve(WebKitURISchemeRequest* request);

    // wkg.bridge.cpp
    void on_message(View* view, JSCValue* value, WebKitScriptMessageReply* reply);
    void on_bytes_call(WebKitURISchemeRequest* request, std::string_view encoded_name);
    // Hands the call of the page in `view` (if any) to the router; the reply reaches the
    // responder on the main thread.
    void take_call(Call call, std::shared_ptr<Responder> responder, View* view);

    // wkg.operations.cpp
    ShellOperations shell_operations();
    void emit(const std::string& event, const Call& call);

    // wkg.script_dialogs.cpp
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data);

    // wkg.input.cpp
    // The window an event of the display is for, if it is one of the views'.
    View* view_of(const GdkEvent* event) const;
    // Takes `event` into the order of its window's input when it is input for a view's page (and
    // says so); everything else goes to GTK as it comes.
    bool ordered(GdkEvent* event);
    // Gives the view its input order, and hears the page say what it holds the input for.
    void order_input(View& view, WebKitUserContentManager* content);
    // Asks the page for an answer, which comes once it has taken what was handed to it.
    void await_page(View& view);
    static void on_input_taken(GObject* web_view, GAsyncResult* result, gpointer data);

    // wkg.printing.cpp
    static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer);
    // Prints the window's page as `page` says; `reply` gets null once the print has been
    // printed (a print to a file: written to its file) or cancelled, or the failure.
    void print(View& view, const PrintPage& page, ReplyFn reply);
    // Removes what earlier versions left in the temporary folder of prints to a file.
    static void remove_old_print_copies();
};

}  // namespace tallyrook
