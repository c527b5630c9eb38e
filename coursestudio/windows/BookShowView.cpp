#include "coursestudio/windows/BookShowView.h"

#include <wx/sizer.h>

// A view starts at the size of the pane that shows it, so that what it holds is first laid out at
// that size (the editor's pane tabs, laid out in wx's small default size, got less room than GTK's
// notebook needs, which GTK complained of).
CBookShowView::CBookShowView(wxWindow* parent, IViewHost& host)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize()),
      m_host(host)
{
}

void CBookShowView::CentreGroup(wxSizer* group)
{
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->AddStretchSpacer();
    rows->Add(group, 0, wxALIGN_CENTER_HORIZONTAL);
    rows->AddStretchSpacer();
    SetSizer(rows);
}
