#pragma once
// What the converters' dialogs share: work on a worker thread while the dialog keeps painting,
// and the message boxes of their logic.

#include "converters/ConverterMessage.h"

#include <wx/dialog.h>

#include <functional>

// Runs work on a worker thread and dispatches the UI thread's events until it is done, so the
// calling dialog keeps painting; an exception of the work is thrown again here.
void RunWhilePainting(const std::function<void()>& work);
// The box as the logic gives it, owned by the window.
void ShowConverterMessage(wxWindow* owner, const ConverterMessage& message);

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
    wxWindow* m_focused = nullptr;
};
