#include "coursestudio/windows/ChildListView.h"

#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/ChildrenNodeListView.h"
#include "coursestudio/windows/MainFrame.h"

#include <wx/sizer.h>

CChildListView::CChildListView(wxWindow* parent, CMainFrame& frame)
    : CBookShowView(parent, frame),
      m_pList(new CChildrenNodeListView(this, [&frame](int id) {
          if (CBookTreeView* tree = frame.GetBookTreeView())
              tree->SelectChildById(id);
      }))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(sizer);
}

void CChildListView::ShowNode()
{
    m_pList->ShowNode(m_pNode);
}
