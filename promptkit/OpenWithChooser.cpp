#include "promptkit/OpenWithChooser.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <dlfcn.h>

namespace {

// The few GTK, GIO and GObject calls the dialog needs, as the running program has them.
struct CGtkCalls {
    void* (*fileForPath)(const char*) = nullptr;
    void* (*dialogNew)(void* parent, int flags, void* file) = nullptr;
    void (*setHeading)(void* dialog, const char* heading) = nullptr;
    int (*run)(void* dialog) = nullptr;
    void* (*chosenApp)(void* chooser) = nullptr;
    const char* (*commandLine)(void* app) = nullptr;
    void (*destroy)(void* widget) = nullptr;
    void (*unref)(void* object) = nullptr;

    bool Load()
    {
        return Find(fileForPath, "g_file_new_for_path") && Find(dialogNew, "gtk_app_chooser_dialog_new") &&
               Find(setHeading, "gtk_app_chooser_dialog_set_heading") && Find(run, "gtk_dialog_run") &&
               Find(chosenApp, "gtk_app_chooser_get_app_info") && Find(commandLine, "g_app_info_get_commandline") &&
               Find(destroy, "gtk_widget_destroy") && Find(unref, "g_object_unref");
    }

private:
    template <typename Function>
    static bool Find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
        return function != nullptr;
    }
};

// GtkDialogFlags and GtkResponseType values of GTK 3.
constexpr int DialogModal = 1;
constexpr int DialogDestroyWithParent = 2;
constexpr int ResponseOk = -5;

}  // namespace

// The dialog finds the file's type itself.
std::string COpenWithChooser::ChooseProgram(const std::filesystem::path& file, const std::string&)
{
    static CGtkCalls gtk;
    static const bool loaded = gtk.Load();
    if (!loaded)
        return {};
    wxWindow* owner = m_owner ? wxGetTopLevelParent(m_owner) : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    // A top-level window's handle in wxGTK is its GtkWindow.
    void* parent = owner ? owner->GetHandle() : nullptr;
    void* gfile = gtk.fileForPath(file.c_str());
    void* dialog = gtk.dialogNew(parent, DialogModal | DialogDestroyWithParent, gfile);
    gtk.unref(gfile);
    if (!dialog)
        return {};
    gtk.setHeading(dialog, ("选择打开“" + file.filename().string() + "”的程序").c_str());
    std::string line;
    if (gtk.run(dialog) == ResponseOk) {
        if (void* app = gtk.chosenApp(dialog)) {
            const char* text = gtk.commandLine(app);
            line = text ? text : "";
            gtk.unref(app);
        }
    }
    gtk.destroy(dialog);
    return line;
}
