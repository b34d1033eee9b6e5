// The print bench's floor (bench/prints-desktop.mjs): a bare WebKitGTK window, no script and no
// dialog, that loads one HTML file and prints it to a PDF on A4 with WebKit's own print
// operation. Standard output gets one line once the print is finished:
//   bare_print: {"loaded": MS, "printed": MS}
// the milliseconds (monotonic) from the start of the load until the page had loaded, and until
// the engine said the print was finished. The window stays until the program is ended (the bench
// watches its web process fall idle after the print).
//
//   bare_print FILE.html OUT.pdf portrait|landscape MARGIN_MM
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Print {
    const char* out;
    bool landscape;
    double margin_mm;
    gint64 start;
    gint64 loaded = 0;
};

double since(const Print& print, gint64 now) { return static_cast<double>(now - print.start) / 1000.0; }

void print_it(WebKitWebView* view, Print& print) {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(setup,
                                   print.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup, print.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, print.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, print.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, print.margin_mm, GTK_UNIT_MM);

    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gchar* uri = g_filename_to_uri(print.out, nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");

    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    webkit_print_operation_set_page_setup(operation, setup);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(setup);
    g_object_unref(settings);
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                         std::fprintf(stderr, "bare_print: the print failed: %s\n", error ? error->message : "");
                         std::exit(1);
                     }),
                     nullptr);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer data) {
                         auto* p = static_cast<Print*>(data);
                         std::printf("bare_print: {\"loaded\": %.1f, \"printed\": %.1f}\n", since(*p, p->loaded),
                                     since(*p, g_get_monotonic_time()));
                         std::fflush(stdout);
                         g_object_unref(op);
                     }),
                     &print);
    webkit_print_operation_print(operation);
}

}  // namespace

int main(int argc, char** argv) {
    double margin = 0;
    if (argc != 5 || (std::strcmp(argv[3], "portrait") != 0 && std::strcmp(argv[3], "landscape") != 0) ||
        std::sscanf(argv[4], "%lf", &margin) != 1) {
        std::fprintf(stderr, "usage: bare_print FILE.html OUT.pdf portrait|landscape MARGIN_MM\n");
        return 2;
    }
    gtk_init(nullptr, nullptr);
    Print print{argv[2], std::strcmp(argv[3], "landscape") == 0, margin, g_get_monotonic_time()};
    WebKitSettings* settings = webkit_settings_new_with_settings("enable-javascript", FALSE, nullptr);
    GtkWidget* view = webkit_web_view_new_with_settings(settings);
    g_object_unref(settings);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         auto* p = static_cast<Print*>(data);
                         p->loaded = g_get_monotonic_time();
                         print_it(v, *p);
                     }),
                     &print);
    gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    if (uri == nullptr) {
        std::fprintf(stderr, "bare_print: %s is not an absolute path\n", argv[1]);
        return 2;
    }
    gtk_widget_show_all(window);
    print.start = g_get_monotonic_time();
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
    gtk_main();
    return 0;
}
