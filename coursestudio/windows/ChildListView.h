#pragma once
// The right pane's child list (ViewKind 2): the children of a section, a double click selecting the
// child in the course tree.

#include "coursestudio/windows/BookShowView.h"

class CChildrenNodeListView;

class CChildListView : public CBookShowView {
public:
    CChildListView(wxWindow* parent, IViewHost& host);

    void ShowNode() override;
    CChildrenNodeListView& List() const { return *m_pList; }

private:
    CChildrenNodeListView* m_pList;
};
