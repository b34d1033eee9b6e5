// Printing a web view on A4 the way the page asks. WebKitGTK paginates by the page's @page rule
// but lays the pages onto paper by the GtkPageSetup it is given (paper, orientation, margins),
// so the page setup must repeat what the rule says: a landscape rule printed on a portrait setup
// comes out shrunk to fit the width, and margins other than the rule's scale every page.
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

using PaperSizePtr = std::unique_ptr<GtkPaperSize, ReleaseWith<gtk_paper_size_free>>;

GObjectPtr<GtkPageSetup> page_setup(const PrintPage& page) {
    auto setup = adopt(gtk_page_setup_new());
    PaperSizePtr a4(gtk_paper_size_new(GTK_PAPER_NAME_A4));
    gtk_page_setup_set_paper_size(setup.get(), a4.get());
    gtk_page_setup_set_orientation(setup.get(),
                                   page.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    // The same margin on every side: GTK counts the margins of a landscape setup from the
    // unturned sheet and WebKit places the page by them as if turned, which agree only then.
    gtk_page_setup_set_top_margin(setup.get(), page.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup.get(), page.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup.get(), page.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup.get(), page.margin_mm, GTK_UNIT_MM);
    return setup;
}

// The suggested file name (the print dialog's "Print to File" adds the extension); with a
// folder, the print goes to "<name>.pdf" there without a dialog.
GObjectPtr<GtkPrintSettings> print_settings(const PrintPage& page, const std::filesystem::path& folder) {
    auto settings = adopt(gtk_print_settings_new());
    auto name = page.title ? print_file_name(*page.title) : std::nullopt;
    if (name) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name->c_str());
    if (!folder.empty()) {
        std::string path = (folder / (name.value_or("output") + ".pdf")).string();
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        gtk_print_settings_set_printer(settings.get(), "Print to File");
        gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
    }
    return settings;
}

// A print that a page asked for. The page's reply goes out when the print has been cancelled,
// has failed or has been handed over whole; until then the page keeps what it prints.
struct PrintJob {
    GObjectPtr<WebKitPrintOperation> operation;
    GtkWindow* parent;  // a weak pointer: cleared when the window goes away
    bool to_folder;
    ReplyFn reply;
    std::optional<std::string> failure;

    PrintJob(WebKitWebView* web_view, GtkWindow* window, bool to_folder, ReplyFn done)
        : operation(adopt(webkit_print_operation_new(web_view))),
          parent(window),
          to_folder(to_folder),
          reply(std::move(done)) {
        g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
    }
    ~PrintJob() {
        g_signal_handlers_disconnect_by_data(operation.get(), this);
        if (parent) g_object_remove_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Answers the page and ends the job.
    void finish() {
        reply(failure ? failure_reply(*failure) : value_reply(nullptr));
        delete this;
    }
};

}  // namespace

// window.print() of a page that did not ask through the bridge: WebKit's print dialog on the
// general print page.
gboolean Shell::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
    webkit_print_operation_set_page_setup(operation, page_setup(PrintPage{}).get());
    return FALSE;
}

// The dialog runs from the event loop, after this call has returned.
void Shell::print(View& view, const PrintPage& page, ReplyFn reply) {
    auto* job = new PrintJob(view.web_view, view.window, !parts_.print_folder.empty(), std::move(reply));
    WebKitPrintOperation* operation = job->operation.get();
    webkit_print_operation_set_page_setup(operation, page_setup(page).get());
    webkit_print_operation_set_print_settings(operation, print_settings(page, parts_.print_folder).get());
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                         static_cast<PrintJob*>(data)->failure = print_failed_text(error ? error->message : "");
                     }),
                     job);
    g_signal_connect(operation, "finished",
                     G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) { static_cast<PrintJob*>(data)->finish(); }),
                     job);
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* job = static_cast<PrintJob*>(data);
            if (job->to_folder)
                webkit_print_operation_print(job->operation.get());
            else if (webkit_print_operation_run_dialog(job->operation.get(), job->parent) ==
                     WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
                job->finish();
            return G_SOURCE_REMOVE;
        },
        job, nullptr);
}

}  // namespace tallyrook
