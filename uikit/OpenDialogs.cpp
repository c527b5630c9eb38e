#include "uikit/OpenDialogs.h"

#include <wx/dialog.h>

#include <algorithm>

namespace Tamrovel::Ui {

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
