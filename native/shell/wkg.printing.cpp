// Printing a web view on A4 the way the page asks. WebKitGTK paginates by the page's @page rule
// but lays the pages onto paper by the GtkPageSetup it is given (paper, orientation, margins),
// so the page setup must repeat what the rule says: a landscape rule printed on a portrait setup
// comes out shrunk to fit the width, and margins other than the rule's scale every page.
#include <dirent.h>
#include <fcntl.h>
#include <gtk/gtkunixprint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "shell/gtk.memory_file.h"
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

// The printer that a test driver's folder preselects.
constexpr const char* kTestPrinter = "Print to File";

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

// The suggested file name (the print dialog's "Print to File" adds the extension). A test
// driver's folder preselects "Print to File" with "<name>.pdf" in that folder.
GObjectPtr<GtkPrintSettings> print_settings(const PrintPage& page, const std::filesystem::path& folder) {
    auto settings = adopt(gtk_print_settings_new());
    auto name = page.file_name ? print_file_name(*page.file_name) : std::nullopt;
    if (name) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name->c_str());
    if (!folder.empty()) {
        std::string path = (folder / (name.value_or("output") + ".pdf")).string();
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        gtk_print_settings_set_printer(settings.get(), kTestPrinter);
        gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
    }
    return settings;
}

// A print to a file, made in memory first, and the file the user chose for it.
struct PrintToFile {
    std::unique_ptr<MemoryFile> memory;
    std::string target;
};

// Takes over a print to a file once it has been made: writes its bytes to its file and then
// answers the page through `reply`.
using HandOver = std::function<void(std::string target, std::string bytes, ReplyFn reply)>;

// Told true when the engine starts printing the page, and false once it is done.
using EnginePrints = std::function<void(bool printing)>;

// A print that a page asked for: the print dialog, then WebKit's print operation with what was
// chosen in it. The page's reply goes out when the dialog has been cancelled, or the print has
// failed or been handed over whole (a print to a file: written to its file); until then the
// page keeps what it prints.
//
// The dialog is the shell's own rather than WebKit's: from WebKit's dialog, "Print to File"
// writes blank landscape pages. The settings that dialog hands back name no file format, and a
// landscape print to a file of no named format comes out blank (WebKitGTK 2.50, GTK 3.24); the
// shell names the format before it prints.
class PrintJob {
  public:
    PrintJob(WebKitWebView* web_view, GtkWindow* window, const PrintPage& page, const std::filesystem::path& folder,
             ReplyFn done, HandOver hand_over, EnginePrints engine_prints)
        : operation_(adopt(webkit_print_operation_new(web_view))),
          setup_(page_setup(page)),
          settings_(print_settings(page, folder)),
          parent_(window),
          driven_(!folder.empty()),
          reply_(std::move(done)),
          hand_over_(std::move(hand_over)),
          engine_prints_(std::move(engine_prints)) {
        g_object_add_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
        g_signal_connect(operation_.get(), "failed",
                         G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer self) {
                             static_cast<PrintJob*>(self)->failure_ = print_failed_text(error ? error->message : "");
                         }),
                         this);
        g_signal_connect(
            operation_.get(), "finished",
            G_CALLBACK(+[](WebKitPrintOperation*, gpointer self) { static_cast<PrintJob*>(self)->finish(); }), this);
    }
    ~PrintJob() {
        g_signal_handlers_disconnect_by_data(operation_.get(), this);
        if (parent_) g_object_remove_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Shows the dialog, modal to the page's window unless that has closed.
    void open_dialog() {
        GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent_);
        auto* unix_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
        gtk_print_unix_dialog_set_settings(unix_dialog, settings_.get());
        gtk_print_unix_dialog_set_page_setup(unix_dialog, setup_.get());
        gtk_print_unix_dialog_set_embed_page_setup(unix_dialog, TRUE);
        gtk_print_unix_dialog_set_manual_capabilities(
            unix_dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                                           GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                                           GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
                                                           GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                                                           GTK_PRINT_CAPABILITY_GENERATE_PDF));
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
        // Closed with its window, unanswered: the print is cancelled.
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             auto* job = static_cast<PrintJob*>(self);
                             if (!job->responded_) job->finish();
                         }),
                         this);
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer self) {
                             static_cast<PrintJob*>(self)->answered(GTK_PRINT_UNIX_DIALOG(d), response);
                         }),
                         this);
        // A test driver presses Print once the preselected printer is in the list.
        if (driven_)
            g_timeout_add_full(G_PRIORITY_DEFAULT, 50, &PrintJob::press_print_when_ready, g_object_ref(dialog),
                               g_object_unref);
        gtk_widget_show(dialog);
    }

  private:
    static gboolean press_print_when_ready(gpointer data) {
        auto* dialog = static_cast<GtkPrintUnixDialog*>(data);
        if (!gtk_widget_get_visible(GTK_WIDGET(dialog))) return G_SOURCE_REMOVE;
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        if (!printer || std::string_view(gtk_printer_get_name(printer)) != kTestPrinter) return G_SOURCE_CONTINUE;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return G_SOURCE_REMOVE;
    }

    void answered(GtkPrintUnixDialog* dialog, int response) {
        responded_ = true;
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        if (response != GTK_RESPONSE_OK || printer == nullptr) {
            gtk_widget_destroy(GTK_WIDGET(dialog));
            return finish();
        }
        auto settings = adopt(gtk_print_unix_dialog_get_settings(dialog));
        gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
        // "Print to File" writes PDF, the one format offered, which GTK leaves unnamed.
        if (gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI) &&
            !gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT))
            gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        print_to_memory(printer, settings.get());
        webkit_print_operation_set_print_settings(operation_.get(), settings.get());
        webkit_print_operation_set_page_setup(operation_.get(), gtk_print_unix_dialog_get_page_setup(dialog));
        gtk_widget_destroy(GTK_WIDGET(dialog));
        engine_printing_ = true;
        engine_prints_(true);
        webkit_print_operation_print(operation_.get());
    }

    // GTK's "Print to File" writes its file on the main thread, a piece at a time as the pages
    // come: to a file on a share that answers slowly (a USB stick, a network folder) no window
    // would draw or take input until the share had taken the whole file. So the print is made in
    // memory, and written from there to the chosen file on a thread of its own (Shell::print), as
    // the program writes every file the user chooses: whole, through a temporary file of its own
    // beside it, and nowhere else. Where GIO takes no file in memory, the print goes to the chosen
    // file itself.
    void print_to_memory(GtkPrinter* printer, GtkPrintSettings* settings) {
        GtkPrintBackend* backend = gtk_printer_get_backend(printer);
        const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
        if (!hand_over_ || backend == nullptr || uri == nullptr ||
            std::string_view(G_OBJECT_TYPE_NAME(backend)) != kFileBackend)
            return;
        gchar* target = g_filename_from_uri(uri, nullptr, nullptr);
        if (target == nullptr) return;
        PrintToFile file{nullptr, take_string(target)};
        file.memory = MemoryFile::create(file.target);
        if (!file.memory) return;
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, file.memory->uri().c_str());
        to_file_ = std::move(file);
    }

    // Answers the page, or hands a print made in memory over to be written to its file, and ends
    // the job.
    void finish() {
        if (engine_printing_) engine_prints_(false);
        if (to_file_ && !failure_) {
            if (auto bytes = to_file_->memory->take())
                hand_over_(std::move(to_file_->target), std::move(*bytes), std::move(reply_));
            else
                reply_(failure_reply(print_failed_text(kNothingPrintedText)));
        } else {
            reply_(failure_ ? failure_reply(*failure_) : value_reply(nullptr));
        }
        delete this;
    }

    // The type of GTK's backend of "Print to File".
    static constexpr std::string_view kFileBackend = "GtkPrintBackendFile";

    GObjectPtr<WebKitPrintOperation> operation_;
    GObjectPtr<GtkPageSetup> setup_;
    GObjectPtr<GtkPrintSettings> settings_;
    GtkWindow* parent_;  // a weak pointer: cleared when the window goes away
    bool driven_;
    bool responded_ = false;
    ReplyFn reply_;
    HandOver hand_over_;
    EnginePrints engine_prints_;
    bool engine_printing_ = false;
    std::optional<PrintToFile> to_file_;
    std::optional<std::string> failure_;
};

// Whether a name is that of a folder in which an earlier version of the program made a print to a
// file first: "tallyrook-print-" and six letters or digits (g_dir_make_tmp's).
bool is_old_print_folder_name(std::string_view name) {
    constexpr std::string_view kPrefix = "tallyrook-print-";
    if (name.size() != kPrefix.size() + 6 || !name.starts_with(kPrefix)) return false;
    return std::all_of(name.begin() + kPrefix.size(), name.end(), [](char c) { return g_ascii_isalnum(c); });
}

// The names in the open folder `dir` when it holds nothing but plain files, else none.
std::optional<std::vector<std::string>> only_files(int dir) {
    DIR* entries = ::fdopendir(::dup(dir));
    if (entries == nullptr) return std::nullopt;
    std::vector<std::string> names;
    bool only = true;
    while (dirent* entry = ::readdir(entries)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        only = only && ::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        names.emplace_back(name);
    }
    ::closedir(entries);
    if (!only) return std::nullopt;
    return names;
}

}  // namespace

// Earlier versions made a print to a file in a folder of its own in the temporary folder first,
// and one that ended during the print (told to end, or killed) left it there for good, with the
// printed page in it: athletes' names and phone numbers. Such folders of this user are removed,
// each with its files; a link, or a folder that holds anything but plain files, is left alone.
void Shell::remove_old_print_copies() {
    int tmp = ::open(g_get_tmp_dir(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tmp < 0) return;
    DIR* entries = ::fdopendir(tmp);
    if (entries == nullptr) return (void)::close(tmp);
    while (dirent* entry = ::readdir(entries)) {
        if (!is_old_print_folder_name(entry->d_name)) continue;
        int dir = ::openat(tmp, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) continue;
        struct stat st {};
        if (::fstat(dir, &st) == 0 && st.st_uid == ::geteuid())
            if (auto files = only_files(dir)) {
                for (const auto& file : *files) ::unlinkat(dir, file.c_str(), 0);
                ::unlinkat(tmp, entry->d_name, AT_REMOVEDIR);
            }
        ::close(dir);
    }
    ::closedir(entries);
}

// window.print() of a page that did not ask through the bridge: WebKit's print dialog on the
// general print page.
gboolean Shell::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
    webkit_print_operation_set_page_setup(operation, page_setup(PrintPage{}).get());
    return FALSE;
}

// The dialog opens from the event loop, after this call has returned. From now until its answer
// the print keeps its window as a command of the page that changes something does: a close of the
// window meanwhile waits for it, and the page says so. A print to a file is written to its file on
// a thread of its own, which the end of the program waits for as for such a command.
void Shell::print(View& view, const PrintPage& page, ReplyFn reply) {
    if (page.paper_fault) std::cerr << paper_fault_line(*page.paper_fault) << std::flush;
    std::weak_ptr<View> counted;
    for (const auto& v : views_)
        if (v.get() == &view) counted = v;
    if (auto v = counted.lock(); v && v->changes_in_flight++ == 0) restart_closing_bound(*v);
    ReplyFn answer = [this, counted, reply = std::move(reply)](Reply answered) {
        reply(std::move(answered));
        if (auto v = counted.lock()) {
            --v->changes_in_flight;
            restart_closing_bound(*v);
        }
    };
    HandOver hand_over;
    if (parts_.write_chosen_file)
        hand_over = [this, write = parts_.write_chosen_file](std::string target, std::string bytes, ReplyFn answer) {
            // Held once, however often the work is copied on its way to its thread.
            auto printed = std::make_shared<const std::string>(std::move(bytes));
            parts_.router->run_change([write, target = std::move(target), printed, answer]() {
                auto written = write(target, *printed);
                Reply reply =
                    written ? value_reply(nullptr) : failure_reply(print_write_failed_text(target, written.error()));
                on_main_thread([answer, reply = std::move(reply)] { answer(reply); });
            });
        };
    // Input that comes while the engine prints the page waits until it is done (wkg.input.cpp).
    EnginePrints engine_prints = [counted](bool printing) {
        if (auto v = counted.lock()) v->input->engine_prints(printing);
    };
    auto* job = new PrintJob(view.web_view, view.window, page, parts_.print_folder, std::move(answer),
                             std::move(hand_over), std::move(engine_prints));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            static_cast<PrintJob*>(data)->open_dialog();
            return G_SOURCE_REMOVE;
        },
        job, nullptr);
}

}  // namespace tallyrook
