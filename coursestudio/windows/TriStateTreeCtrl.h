#pragma once
// A tree with three-state check boxes: ticking or clearing an item does the same to its branch,
// and every parent shows ticked, clear or mixed after its children.

#include <wx/treelist.h>

#include <string>

class CTriStateTreeCtrl : public wxTreeListCtrl {
public:
    CTriStateTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // Nothing to load: the check-box images are the toolkit's.
    void LoadStateImage() {}
    // A new last child of parent (GetRootItem() for the top level).
    wxTreeListItem AddNode(wxTreeListItem parent, const std::string& title);
    // 1 ticked, 2 mixed, 0 clear.
    int IsItemChecked(wxTreeListItem item) const;
    // Ticks or clears the item with its branch; its parents follow.
    void CheckItem(wxTreeListItem item, bool checked = true);

private:
    void OnChecked(wxTreeListEvent& event);
};
