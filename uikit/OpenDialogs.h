#pragma once
// The modal dialogs open now, innermost last, as wx's modal hook sees them: the program's one
// list, for whatever must not act under a dialog (a course check) or must answer them first (a
// request to end the program). A dialog of ours entering the list is measured again and centred
// over its parent (the screen when it has none) as it shows, with the focus in its first control
// unless it chose one.

#include <wx/modalhook.h>
#include <wx/window.h>

#include <vector>

namespace Tamrovel::Ui {

// The control a window or page starts with the focus in: the first, in the keyboard's order, that
// can take the focus now and that the teacher types into or picks from (an edit box, a list, a
// choice); null for none. A button, check box or radio is passed over, as Enter there would act on
// it instead of going on and GTK shows no focus on it before a key is pressed; so is text that
// cannot be edited, which shows no caret. The pages of a book without tabs (a wizard's) are searched
// as the controls they are, the shown one alone.
wxWindow* FirstEntryControl(wxWindow* window);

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
