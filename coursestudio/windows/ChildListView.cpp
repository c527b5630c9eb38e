/*
 * Fills the pane with one CChildrenNodeListView and passes the id of a child activated there to
 * the host's SelectChildSection.
 */
#include "coursestudio/windows/ChildListView.h"

#include "coursestudio/windows/ChildrenNodeListView.h"
#include "coursestudio/windows/ViewHost.h"

#include <wx/sizer.h>

CChildListView::CChildListView(wxWindow* parent, IViewHost& host)
    : CBookShowView(parent, host),
      m_pList(new CChildrenNodeListView(this, [&host](int id) { host.SelectChildSection(id); }))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(sizer);
}

void CChildListView::ShowNode()
{
    m_pList->ShowNode(m_pNode);
}
