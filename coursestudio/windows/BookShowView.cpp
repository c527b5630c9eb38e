#include "coursestudio/windows/BookShowView.h"

#include <wx/sizer.h>

CBookShowView::CBookShowView(wxWindow* parent, IViewHost& host) : wxPanel(parent, wxID_ANY), m_host(host) {}

void CBookShowView::CentreGroup(wxSizer* group)
{
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->AddStretchSpacer();
    rows->Add(group, 0, wxALIGN_CENTER_HORIZONTAL);
    rows->AddStretchSpacer();
    SetSizer(rows);
}
