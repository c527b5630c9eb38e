#pragma once
// What the converters' dialogs share: the busy dialog while the job runner does their work.

#include <wx/dialog.h>

// A converter's dialog, which takes no input and cannot be closed while its work runs.
class CConverterDialog : public wxDialog {
public:
    CConverterDialog(wxWindow* parent, int id, const wxString& title);

protected:
    // Busy: every button is disabled and every edit read-only, until the work ends.
    void SetBusy(bool busy);
    bool IsBusy() const { return m_bBusy; }

private:
    void OnClose(wxCloseEvent& event);

    bool m_bBusy = false;
};
