#include "gtk/save_dialog.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <utility>

#include "core/app_identity.hpp"
#include "gtk/gobject_ptr.hpp"

namespace quillmere {

namespace {

struct WaitingChoice {
    std::shared_ptr<std::string> last_folder;
    SaveChosen chosen;
};

/** The application's window, found by its role, so the dialog can stay over it. */
GtkWindow* main_window() {
    const std::string label(WindowOptions{}.label);
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item && !found; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        const char* role = gtk_window_get_role(window);
        if (role && label == role && gtk_widget_get_visible(GTK_WIDGET(window))) found = window;
    }
    g_list_free(windows);
    return found;
}

std::string first_folder() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (documents && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
    return g_get_home_dir();
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* waiting = static_cast<WaitingChoice*>(data);
    SaveChosen chosen = std::exchange(waiting->chosen, nullptr);
    if (chosen) {
        if (response != GTK_RESPONSE_ACCEPT) {
            chosen(SaveChoice(std::nullopt));
        } else if (GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))); !path) {
            chosen(unexpected(std::string("the chosen place is not a local file")));
        } else {
            GCharPtr folder(g_path_get_dirname(path.get()));
            *waiting->last_folder = folder.get();
            chosen(SaveChoice(std::optional<std::string>(path.get())));
        }
    }
    // Drops the reference the dialog was made with; GTK allows this from the response handler.
    g_object_unref(dialog);
}

}  // namespace

void NativeSaveDialog::choose(const SaveRequest& request, SaveChosen chosen) {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new("Save As", main_window(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, last_folder_->empty() ? first_folder().c_str() : last_folder_->c_str());
    gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());

    // Files of the same type only, under the type's name in the user's language.
    GtkFileFilter* filter = gtk_file_filter_new();
    GCharPtr description(g_content_type_get_description(request.mime_type.c_str()));
    gtk_file_filter_set_name(filter, description.get());
    gtk_file_filter_add_mime_type(filter, request.mime_type.c_str());
    gtk_file_chooser_add_filter(chooser, filter);

    // The waiting choice goes with the dialog: closed unanswered, `chosen` is dropped and the call fails.
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new WaitingChoice{last_folder_, std::move(chosen)},
                          [](gpointer data, GClosure*) { delete static_cast<WaitingChoice*>(data); },
                          GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace quillmere
