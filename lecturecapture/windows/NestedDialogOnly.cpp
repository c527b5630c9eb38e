/*
 * Embeds a wxFileCtrl at the top of a container's sizer instead of showing a separate file dialog.
 */
#include "lecturecapture/windows/NestedDialogOnly.h"

#include <wx/filectrl.h>
#include <wx/sizer.h>

namespace Tamrovel::Recorder {

wxFileCtrl* ShowNestedOpenDialog(wxWindow* container, const std::string& filter, int filterIndex,
                                 const std::string& initialFolder)
{
    auto* chooser = new wxFileCtrl(container, wxID_ANY, wxString::FromUTF8(initialFolder), wxString(),
                                   wxString::FromUTF8(filter), wxFC_OPEN);
    // filterIndex is 1-based while wx counts from 0: 2 becomes 1, and 0 or a negative value falls
    // back to the first filter.
    chooser->SetFilterIndex(filterIndex > 0 ? filterIndex - 1 : 0);
    // A container without a sizer gets a vertical one, so the chooser can be inserted first and
    // expand.
    if (!container->GetSizer())
        container->SetSizer(new wxBoxSizer(wxVERTICAL));
    container->GetSizer()->Insert(0, chooser, 1, wxEXPAND);
    chooser->SetFocus();
    return chooser;
}

}  // namespace Tamrovel::Recorder
