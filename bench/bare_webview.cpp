// A bare WebKitGTK window for the display bench's floor (bench/display-desktop.mjs): one GTK
// window with one web view showing an HTML file, nothing of the program. Its console messages go
// to standard error.
//
//   bare_webview FILE.html WIDTHxHEIGHT+X+Y TITLE never|always
//
// never: the web view draws without compositing (hardware acceleration policy "never"), as the
// program's display windows do on a machine without a GPU; always: with compositing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    int width = 0, height = 0, x = 0, y = 0;
    if (argc != 5 || std::sscanf(argv[2], "%dx%d+%d+%d", &width, &height, &x, &y) != 4 ||
        (std::strcmp(argv[4], "never") != 0 && std::strcmp(argv[4], "always") != 0)) {
        std::fprintf(stderr, "usage: bare_webview FILE.html WIDTHxHEIGHT+X+Y TITLE never|always\n");
        return 2;
    }
    gtk_init(nullptr, nullptr);
    WebKitSettings* settings = webkit_settings_new_with_settings("enable-write-console-messages-to-stdout", TRUE,
                                                                 "allow-file-access-from-file-urls", TRUE, nullptr);
    webkit_settings_set_hardware_acceleration_policy(settings, std::strcmp(argv[4], "never") == 0
                                                                   ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    GtkWidget* view = webkit_web_view_new_with_settings(settings);
    g_object_unref(settings);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argv[3]);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_move(GTK_WINDOW(window), x, y);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    if (uri == nullptr) {
        std::fprintf(stderr, "bare_webview: %s is not an absolute path\n", argv[1]);
        return 2;
    }
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
