/*
 * Wraps wxTreeListCtrl as a single-column, headerless, single-selection tree with three-state
 * boxes. Whenever an item is ticked, by code or by click, its branch and parents are kept
 * consistent.
 */
#include "coursestudio/windows/TriStateTreeCtrl.h"

CTriStateTreeCtrl::CTriStateTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTreeListCtrl(parent, id, pos, size, wxTL_SINGLE | wxTL_3STATE | wxTL_NO_HEADER)
{
    AppendColumn(wxString(), wxCOL_WIDTH_AUTOSIZE);
    Bind(wxEVT_TREELIST_ITEM_CHECKED, &CTriStateTreeCtrl::OnChecked, this);
}

wxTreeListItem CTriStateTreeCtrl::AddNode(wxTreeListItem parent, const std::string& title)
{
    return AppendItem(parent, wxString::FromUTF8(title));
}

int CTriStateTreeCtrl::IsItemChecked(wxTreeListItem item) const
{
    // The toolkit's states map to 1, 2 and 0, and any other value also reads as 0.
    switch (GetCheckedState(item)) {
    case wxCHK_CHECKED:
        return 1;
    case wxCHK_UNDETERMINED:
        return 2;
    default:
        return 0;
    }
}

void CTriStateTreeCtrl::CheckItem(wxTreeListItem item, bool checked)
{
    CheckItemRecursively(item, checked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    // Children first, then the parents from this item upward, so each parent's mixed state is
    // worked out from children that are already set.
    UpdateItemParentStateRecursively(item);
}

void CTriStateTreeCtrl::OnChecked(wxTreeListEvent& event)
{
    // A click leaves the item ticked or clear (never mixed); the branch and the parents follow.
    const wxTreeListItem item = event.GetItem();
    CheckItem(item, GetCheckedState(item) == wxCHK_CHECKED);
    event.Skip();
}
