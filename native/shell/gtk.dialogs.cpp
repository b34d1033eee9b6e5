// Native dialogs of the desktop shell: message boxes, the yes/no question behind
// window.confirm, and the open and save file choosers. All labels are Thai.
#include "core/identity.h"
#include "shell/gtk.shell.h"

namespace tallyrook {

namespace {

namespace fs = std::filesystem;

constexpr const char* kOk = "ตกลง";
constexpr const char* kYes = "ใช่";
constexpr const char* kNo = "ไม่ใช่";
constexpr const char* kCancel = "ยกเลิก";
constexpr const char* kOpen = "เปิด";
constexpr const char* kSave = "บันทึก";
// The titles used when the caller gives none. An empty title counts as given.
constexpr const char* kOpenTitle = "เปิดไฟล์";
constexpr const char* kSaveTitle = "บันทึกไฟล์";

// Makes a dialog without buttons and doesn't show it: the caller adds its own labelled buttons,
// connects the response and then shows it.
GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, const std::string& text, const char* title) {
    // The text goes through "%s" because GTK takes this argument as a printf format: a message
    // such as "50% done" would otherwise be read as a directive.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    return dialog;
}

// Adds one filter for each entry, and a file passes a filter when it matches one of its patterns.
// With no entries no filter is set and the chooser shows all files.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& extension : f.extensions)
            gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
}

// Owns a callback until its dialog answers; freed with the dialog. A dialog destroyed without
// an answer (its parent window closed) answers no / null, so no caller waits for ever.
template <class Arg>
struct Pending {
    // Empty once the response handler has taken it; this is how `free` knows whether an answer is
    // still owed.
    std::function<void(Arg)> answered;
    static void free(gpointer data, GClosure*) {
        auto* pending = static_cast<Pending*>(data);
        // `Arg{}` is false for the yes/no question and null for the choosers. The callback is
        // moved out before it runs, so it can't be called a second time from here.
        if (pending->answered) std::exchange(pending->answered, nullptr)(Arg{});
        delete pending;
    }
};

GtkWidget* file_chooser(GtkWindow* parent, GtkFileChooserAction action, const std::optional<std::string>& title,
                        const char* default_title, const char* accept) {
    // The buttons are passed as label and response pairs, and the list has to end with a null
    // pointer.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title ? title->c_str() : default_title, parent, action, kCancel,
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // Results are handed on as file paths, so places that have no local path are kept out of the
    // choice.
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    return dialog;
}

}  // namespace

// Returns at once and reports nothing back: the dialog isn't modal and has no callback.
void DialogFacility::message(GtkWindow* parent, const std::string& text, const std::optional<std::string>& title) {
    GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_INFO, text, title ? title->c_str() : kProductName);
    gtk_dialog_add_button(GTK_DIALOG(dialog), kOk, GTK_RESPONSE_OK);
    // Closing the window also counts as a response in GTK, so the dialog is destroyed that way as
    // well as by its button.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

// Returns before the user has answered; the callback runs later from the main loop, exactly once,
// either from the response handler or from `Pending::free`.
void DialogFacility::ask_yes_no(GtkWindow* parent, const std::string& text, std::function<void(bool)> answered) {
    GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_QUESTION, text, kProductName);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), kNo, GTK_RESPONSE_NO, kYes, GTK_RESPONSE_YES, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    using P = Pending<bool>;
    // The plus sign turns the lambda into a plain function pointer, which the `G_CALLBACK` cast
    // needs. Such a lambda can't capture, so the callback travels in the data pointer.
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                              auto* pending = static_cast<P*>(data);
                              // Taken out before the dialog is destroyed. If it stayed in
                              // `pending`, `free` would answer no as well, and a click on yes
                              // would reach the caller twice with different answers.
                              auto answered = std::exchange(pending->answered, nullptr);
                              gtk_widget_destroy(GTK_WIDGET(d));  // frees `pending`
                              // Only the yes button counts as yes; no, Escape and closing the
                              // window all give false.
                              if (answered) answered(response == GTK_RESPONSE_YES);
                          }),
                          new P{std::move(answered)}, &P::free, GConnectFlags(0));
    gtk_widget_show(dialog);
}

void DialogFacility::open_file(GtkWindow* parent, const OpenDialogOptions& options,
                               std::function<void(nlohmann::ordered_json)> answered) {
    GtkWidget* dialog = file_chooser(parent, GTK_FILE_CHOOSER_ACTION_OPEN, options.title, kOpenTitle, kOpen);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    add_filters(chooser, options.filters);
    // Tries the default path from exact to vague. For "/data/list.csv" an existing file is
    // selected, a missing one still opens "/data" if that folder exists, and otherwise the chooser
    // keeps its own starting place.
    if (options.default_path) {
        // With an error code these checks don't throw: a path that can't be examined simply counts
        // as not there.
        std::error_code ec;
        fs::path p(*options.default_path);
        if (fs::is_directory(p, ec))
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
        else if (fs::exists(p, ec))
            gtk_file_chooser_set_filename(chooser, p.c_str());
        else if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec))
            gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
    }
    using P = Pending<nlohmann::ordered_json>;
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                              auto* pending = static_cast<P*>(data);
                              auto* chooser = GTK_FILE_CHOOSER(d);
                              // Stays null unless something is chosen. A choice is an array of
                              // paths when several files are allowed, even for one file, and a
                              // single string otherwise.
                              nlohmann::ordered_json result = nullptr;
                              if (response == GTK_RESPONSE_ACCEPT) {
                                  // Asked of the chooser because the handler can't capture
                                  // `options`, which may be gone by the time the user answers.
                                  if (gtk_file_chooser_get_select_multiple(chooser)) {
                                      result = nlohmann::ordered_json::array();
                                      // The caller owns both the list and its strings:
                                      // `take_string` frees each name, and `g_slist_free` then
                                      // frees only the list's nodes.
                                      GSList* names = gtk_file_chooser_get_filenames(chooser);
                                      for (GSList* n = names; n != nullptr; n = n->next)
                                          result.push_back(take_string(static_cast<gchar*>(n->data)));
                                      g_slist_free(names);
                                      // Accepting without a usable path is reported like a cancel,
                                      // so the caller never gets an empty array.
                                      if (result.empty()) result = nullptr;
                                  } else if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
                                      result = take_string(name);
                                  }
                              }
                              auto answered = std::exchange(pending->answered, nullptr);
                              gtk_widget_destroy(GTK_WIDGET(d));
                              // Called after the dialog is destroyed, so a callback that opens
                              // another dialog doesn't find this one still in the way.
                              if (answered) answered(std::move(result));
                          }),
                          new P{std::move(answered)}, &P::free, GConnectFlags(0));
    gtk_widget_show(dialog);
}

void DialogFacility::save_file(GtkWindow* parent, const SaveDialogOptions& options,
                               std::function<void(nlohmann::ordered_json)> answered) {
    GtkWidget* dialog = file_chooser(parent, GTK_FILE_CHOOSER_ACTION_SAVE, options.title, kSaveTitle, kSave);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK asks before an existing file is chosen, and the accept response comes only once the user
    // has agreed.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, options.filters);
    if (options.default_path) {
        std::error_code ec;
        fs::path p(*options.default_path);
        if (fs::is_directory(p, ec)) {
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
        } else {
            // Folder and name are set independently: for "/gone/list.csv" with no such folder, the
            // chooser keeps its own folder but still proposes "list.csv".
            if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec))
                gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
            // Sets the text of the name field, which works for a file that doesn't exist yet. A
            // path ending in a slash has no file name and leaves the field alone.
            if (p.has_filename()) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
        }
    }
    using P = Pending<nlohmann::ordered_json>;
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                              auto* pending = static_cast<P*>(data);
                              // Null stands for a cancel and also for an accepted choice without a
                              // local path.
                              nlohmann::ordered_json result = nullptr;
                              if (response == GTK_RESPONSE_ACCEPT)
                                  if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)))
                                      result = take_string(name);
                              auto answered = std::exchange(pending->answered, nullptr);
                              gtk_widget_destroy(GTK_WIDGET(d));
                              if (answered) answered(std::move(result));
                          }),
                          new P{std::move(answered)}, &P::free, GConnectFlags(0));
    gtk_widget_show(dialog);
}

}  // namespace tallyrook
