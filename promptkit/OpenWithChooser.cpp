#include "promptkit/OpenWithChooser.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <gtk/gtk.h>

// The dialog finds the file's type itself.
std::string COpenWithChooser::ChooseProgram(const std::filesystem::path& file, const std::string&)
{
    wxWindow* owner = m_owner ? wxGetTopLevelParent(m_owner) : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    // A top-level window's handle in wxGTK is its GtkWindow.
    GtkWindow* parent = owner ? GTK_WINDOW(owner->GetHandle()) : nullptr;
    GFile* gfile = g_file_new_for_path(file.c_str());
    GtkWidget* dialog = gtk_app_chooser_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), gfile);
    g_object_unref(gfile);
    if (!dialog)
        return {};
    // The heading is Pango markup: the file name is escaped for it.
    gchar* name = g_markup_escape_text(file.filename().c_str(), -1);
    gtk_app_chooser_dialog_set_heading(GTK_APP_CHOOSER_DIALOG(dialog),
                                       (std::string("选择打开“") + name + "”的程序").c_str());
    g_free(name);
    std::string line;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog))) {
            const char* text = g_app_info_get_commandline(app);
            line = text ? text : "";
            g_object_unref(app);
        }
    }
    gtk_widget_destroy(dialog);
    return line;
}
