#pragma once
// The desktop's own "open with" dialog (GTK's GtkAppChooserDialog) as the chooser OpenWithEditor
// (desktop/FileType.h) offers when no program is registered for a file's type. A program with windows makes
// one at start and hands it to Tamrovel::SetOpenWithChooser.
//
// GTK is the toolkit under wx in every program with windows; its functions are looked up in the
// running program, so this library links no GTK of its own. Where they cannot be found the
// chooser offers nothing.

#include "desktop/FileType.h"

#include <filesystem>
#include <string>

class wxWindow;

class COpenWithChooser : public Tamrovel::IOpenWithChooser {
public:
    // owner: the window the dialog stays above (null: the application's top window).
    explicit COpenWithChooser(wxWindow* owner = nullptr) : m_owner(owner) {}

    // Shows the dialog for the file (modal, on the UI thread): the chosen program's command line
    // in the desktop's Exec form, or "" when the user cancelled or GTK is not there.
    std::string ChooseProgram(const std::filesystem::path& file, const std::string& contentType) override;

private:
    wxWindow* m_owner;
};
