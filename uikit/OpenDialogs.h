#pragma once
// The modal dialogs open now, innermost last, as wx's modal hook sees them: the program's one
// list, for whatever must not act under a dialog (a course check) or must answer them first (a
// request to end the program). A dialog of ours entering the list is measured again and centred
// over its parent (the screen when it has none) as it shows, with the focus in its first control
// unless it chose one.

#include <wx/modalhook.h>
#include <wx/window.h>

#include <functional>
#include <vector>

namespace Tamrovel::Ui {

// The first control of the window, in the keyboard's order, that can take the focus now and that
// accepts takes (any such control without it); null for none.
wxWindow* FirstFocusableControl(wxWindow* window, const std::function<bool(const wxWindow&)>& accepts = {});

class COpenDialogs : public wxModalDialogHook {
public:
    // The list, watching from its first use on: a program asks for it before its first dialog.
    static COpenDialogs& Get();
    const std::vector<wxDialog*>& Dialogs() const { return m_dialogs; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    COpenDialogs();

    std::vector<wxDialog*> m_dialogs;
};

}  // namespace Tamrovel::Ui
