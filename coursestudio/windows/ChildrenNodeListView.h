#pragma once
// The child list (ViewKind 2): the direct children of a section with their kind; a double click
// selects the child in the course tree. The frame shows it for a section with children and no
// content, and for the root without children.

#include <wx/imaglist.h>
#include <wx/panel.h>

#include <functional>

class CNodeFile;
class wxListCtrl;
class wxListEvent;
class wxStaticBitmap;
class wxStaticText;

class CChildrenNodeListView : public wxPanel {
public:
    enum { IDC_LIST = 1132, IDC_PICTURE = 1053, IDC_TITLE = 1163, IDC_CHILD_TITLE = 1164 };

    // selectChild: the tree's SelectChildById, called with the Book Id of a double-clicked row.
    CChildrenNodeListView(wxWindow* parent, std::function<void(int id)> selectChild);

    // Lists the children of the section (read anew at every call).
    void ShowNode(CNodeFile* node);
    CNodeFile* GetNode() const { return m_pNode; }
    wxListCtrl* GetList() const { return m_wndList; }
    // Book Id of a row.
    int GetRowId(long row) const;

private:
    void OnItemActivated(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);

    std::function<void(int)> m_selectChild;
    CNodeFile* m_pNode = nullptr;
    wxImageList m_imlList;
    std::vector<int> m_ids;
    wxStaticBitmap* m_pPicture;
    wxStaticText* m_pTitle;
    wxStaticText* m_pChildTitle;
    wxListCtrl* m_wndList;
};
