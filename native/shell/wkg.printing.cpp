// Printing a web view: A4 paper with its default margins, in WebKit's print dialog.
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

using PaperSizePtr = std::unique_ptr<GtkPaperSize, ReleaseWith<gtk_paper_size_free>>;

// A print operation whose dialog opens from the event loop, parented to its window unless that
// has closed by then.
struct PrintJob {
    GObjectPtr<WebKitPrintOperation> operation;
    GtkWindow* parent;  // a weak pointer: cleared when the window goes away

    PrintJob(WebKitWebView* web_view, GtkWindow* window)
        : operation(adopt(webkit_print_operation_new(web_view))), parent(window) {
        g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
    }
    ~PrintJob() {
        if (parent) g_object_remove_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
};

}  // namespace

void Shell::set_a4(WebKitPrintOperation* operation) {
    auto setup = adopt(gtk_page_setup_new());
    PaperSizePtr a4(gtk_paper_size_new(GTK_PAPER_NAME_A4));
    gtk_page_setup_set_paper_size_and_default_margins(setup.get(), a4.get());
    webkit_print_operation_set_page_setup(operation, setup.get());
}

// window.print() of a page: WebKit shows its print dialog with this page setup.
gboolean Shell::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
    set_a4(operation);
    return FALSE;
}

// The print dialog runs after the reply, from the event loop.
void Shell::print(View& view) {
    auto* job = new PrintJob(view.web_view, view.window);
    set_a4(job->operation.get());
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* job = static_cast<PrintJob*>(data);
            webkit_print_operation_run_dialog(job->operation.get(), job->parent);
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<PrintJob*>(data); });
}

}  // namespace tallyrook
