// window.alert shows a message box and returns at once; window.confirm blocks the page until
// the yes/no question is answered. Other script dialogs keep WebKit's own.
#include "shell/wkg.shell.h"

namespace tallyrook {

gboolean Shell::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* view = static_cast<View*>(data);
    DialogFacility& dialogs = *view->shell->parts_.dialogs;
    std::string text = webkit_script_dialog_get_message(dialog);
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            dialogs.message(view->window, text);
            return TRUE;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: {
            auto held = std::shared_ptr<WebKitScriptDialog>(webkit_script_dialog_ref(dialog),
                                                            ReleaseWith<webkit_script_dialog_unref>{});
            dialogs.ask_yes_no(view->window, text, [held](bool yes) {
                webkit_script_dialog_confirm_set_confirmed(held.get(), yes);
                webkit_script_dialog_close(held.get());
            });
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace tallyrook
