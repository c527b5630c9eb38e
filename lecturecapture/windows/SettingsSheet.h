#pragma once
// The window of a settings page: the container frame ("frameContainer") whose controls a
// dialog shows on a tab or a wizard step, bound to the page's logic.

#include "lecturecapture/SettingsPage.h"

#include <wx/panel.h>

#include <string>

class wxFlexGridSizer;
class wxSizer;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

namespace Tamrovel::Recorder {

class CSettingsSheet : public wxPanel {
public:
    explicit CSettingsSheet(wxWindow* parent);
    virtual ISettingsPage& Page() = 0;
    // The controls show what the logic holds (after SetSetting).
    virtual void ShowSetting() = 0;

protected:
    // A labelled text box in a two-column grid.
    wxTextCtrl* AddTextRow(wxFlexGridSizer* grid, const char* label, long style = 0);
    // A warning icon with its text, hidden while the text is "".
    wxSizer* MakeWarning();
    void ShowWarning(const std::string& text);
    void Finish(wxSizer* content);

    static wxString Text(const std::string& text) { return wxString::FromUTF8(text); }
    static std::string Utf8(const wxString& text) { return text.utf8_string(); }
    // Multi-line boxes show LF; the project keeps CR LF.
    static wxString ToBox(const std::string& text);
    static std::string FromBox(const wxString& text);

private:
    wxStaticBitmap* m_pWarningIcon = nullptr;
    wxStaticText* m_pWarningText = nullptr;
};

}  // namespace Tamrovel::Recorder
