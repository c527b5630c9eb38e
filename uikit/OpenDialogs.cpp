#include "uikit/OpenDialogs.h"

#include <gtk/gtk.h>
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace Tamrovel::Ui {

namespace {

void ForgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        ForgetBestSizes(child);
}

// The first dialog of a run shows before wx knows the size of the window manager's frame; when it
// learned it, it took the frame from the dialog's own room, squashing its buttons to slivers, and
// left it at the screen's corner. As it shows, the dialog is measured again, its sizer's size made
// its least size (a dialog made larger keeps its size), and it is centred over its parent (the
// screen when it has none). The size is given as the client's: a whole size given then, the frame
// still unknown, put a dialog without parent at the screen's corner whatever its centring. The
// toolkit's own boxes (no window yet) and dialogs without a sizer, which size and place themselves,
// are left as they are.
void PlaceAsItShows(wxDialog* dialog)
{
    wxSizer* sizer = dialog->GetSizer();
    if (!dialog->GetHandle() || !sizer)
        return;
    ForgetBestSizes(dialog);
    const wxSize made = dialog->GetClientSize();
    sizer->SetSizeHints(dialog);
    const wxSize least = dialog->GetClientSize();
    dialog->SetClientSize(wxSize(std::max(made.x, least.x), std::max(made.y, least.y)));
    dialog->CentreOnParent();
}

// wx's standard buttons put the focus on the default button, 确定, and what the user types first
// is lost. As on the desktop's dialogs, the focus starts in the first entry control instead. A
// dialog that put the focus elsewhere itself keeps it; one without an entry control (a message
// box) keeps it on the default button.
void FocusFirstControl(wxDialog* dialog)
{
    GtkWidget* widget = dialog->GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    const wxWindow* defaultButton = dialog->GetDefaultItem();
    if (focus && !(defaultButton && defaultButton->GetHandle() == focus))
        return;
    if (wxWindow* first = FirstEntryControl(dialog))
        first->SetFocus();
}

// A book without tabs only holds pages: given the focus, it hands it to its page's first control
// that takes one, a check box as readily as a box. Its shown page is searched instead.
bool IsEntry(const wxWindow& window)
{
    const auto* text = dynamic_cast<const wxTextCtrl*>(&window);
    return dynamic_cast<const wxControl*>(&window) && !dynamic_cast<const wxAnyButton*>(&window) &&
           !dynamic_cast<const wxCheckBox*>(&window) && !dynamic_cast<const wxRadioButton*>(&window) &&
           !dynamic_cast<const wxStaticBox*>(&window) && !dynamic_cast<const wxSimplebook*>(&window) &&
           !(text && !text->IsEditable());
}

}  // namespace

wxWindow* FirstEntryControl(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        if (child->CanAcceptFocusFromKeyboard() && IsEntry(*child))
            return child;
        if (wxWindow* inner = FirstEntryControl(child))
            return inner;
    }
    return nullptr;
}

COpenDialogs& COpenDialogs::Get()
{
    static COpenDialogs dialogs;
    return dialogs;
}

COpenDialogs::COpenDialogs()
{
    Register();
}

int COpenDialogs::Enter(wxDialog* dialog)
{
    m_dialogs.push_back(dialog);
    PlaceAsItShows(dialog);
    FocusFirstControl(dialog);
    // A hook called after this one may answer the dialog before it shows, and then no Exit comes
    // for it: the dialog's end takes it off the list.
    dialog->Bind(wxEVT_DESTROY, [this, dialog](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dialog)
            std::erase(m_dialogs, dialog);
        event.Skip();
    });
    return wxID_NONE;
}

void COpenDialogs::Exit(wxDialog* dialog)
{
    // A dialog shown before the list watched, or answered by a hook called before this one, had
    // no Enter here.
    const auto it = std::find(m_dialogs.rbegin(), m_dialogs.rend(), dialog);
    if (it != m_dialogs.rend())
        m_dialogs.erase(std::next(it).base());
}

}  // namespace Tamrovel::Ui
