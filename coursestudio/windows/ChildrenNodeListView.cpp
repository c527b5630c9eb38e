/*
 * Shows one section's bold title and its children in a two-column report list (title with picture,
 * kind), with rows taken from CChildrenNodeListLogic::ListChildren. Each row's item data is an
 * index into m_ids, which holds the child ids in insertion order, and GetRowId maps a row back
 * through it. Activating a row passes its id to the callback given at construction. Selecting a
 * row copies its title into the label under the picture. ShowNode rebuilds everything on each
 * call, and a null node leaves the title and the list empty.
 */
#include "coursestudio/windows/ChildrenNodeListView.h"

#include "coursestudio/ChildrenNodeListLogic.h"
#include "coursestudio/windows/StudioPictures.h"
#include "uikit/WxText.h"
#include "coursestore/NodeFile.h"

#include <wx/dcscreen.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

using Tamrovel::Ui::U8;

namespace {

// The largest point size at which the font's character height is at most the given pixels, as
// wxFont::SetPixelSize finds it; it starts from the height at the font's own size, so that it
// measures two or three sizes where a search from that size measures five or more.
void SetCharHeight(wxFont& font, int pixels)
{
    wxScreenDC dc;
    const auto height = [&](int points) {
        font.SetPointSize(points);
        dc.SetFont(font);
        return dc.GetCharHeight();
    };
    const int start = font.GetPointSize();
    const int startHeight = height(start);
    // Proportional first guess, e.g. a 9-point font 12 pixels high and a target of 18 gives
    // 9*18/12 = 13 points. A zero height starts from the font's own size.
    int points = startHeight > 0 ? std::max(1, start * pixels / startHeight) : start;
    // Step down until the height fits, stopping at 1 point even if it still does not fit.
    while (points > 1 && height(points) > pixels)
        --points;
    // Then step up while the next size still fits, so the result is the largest fitting size.
    while (height(points + 1) <= pixels)
        ++points;
    // The loops' last measure may have left the font one point too large, so the chosen size is
    // set again.
    font.SetPointSize(points);
}

}  // namespace

CChildrenNodeListView::CChildrenNodeListView(wxWindow* parent, std::function<void(int)> selectChild)
    : wxPanel(parent, wxID_ANY),
      m_selectChild(std::move(selectChild)),
      m_imlList(18, 18, true, 2)
{
    SetBackgroundColour(*wxWHITE);
    m_imlList.Add(LoadListPicture(ListPicture::Branch));
    m_imlList.Add(LoadListPicture(ListPicture::Section));

    m_pPicture = new wxStaticBitmap(this, IDC_PICTURE, LoadListPicture(ListPicture::View));
    m_pTitle = new wxStaticText(this, IDC_TITLE, wxString());
    wxFont bold = m_pTitle->GetFont();
    SetCharHeight(bold, 18);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_pTitle->SetFont(bold);
    m_pChildTitle = new wxStaticText(this, IDC_CHILD_TITLE, wxString());
    m_wndList = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_wndList->SetImageList(&m_imlList, wxIMAGE_LIST_SMALL);
    m_wndList->InsertColumn(0, U8("子栏目"), wxLIST_FORMAT_LEFT, 200);
    m_wndList->InsertColumn(1, U8("类型"), wxLIST_FORMAT_LEFT, 200);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_pPicture, 0, wxALL, FromDIP(10));
    left->Add(m_pTitle, 0, wxLEFT | wxRIGHT, FromDIP(10));
    left->Add(m_pChildTitle, 0, wxALL, FromDIP(10));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 0, wxEXPAND);
    row->Add(m_wndList, 1, wxEXPAND);
    SetSizer(row);

    m_wndList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CChildrenNodeListView::OnItemActivated, this);
    m_wndList->Bind(wxEVT_LIST_ITEM_SELECTED, &CChildrenNodeListView::OnItemSelected, this);
}

void CChildrenNodeListView::ShowNode(CNodeFile* node)
{
    m_pNode = node;
    m_ids.clear();
    m_pTitle->SetLabelText(node ? U8(node->GetTitle()) : wxString());
    m_pChildTitle->SetLabel(wxString());
    m_wndList->DeleteAllItems();
    if (node) {
        long index = 0;
        for (const CChildrenNodeListLogic::Row& child : CChildrenNodeListLogic::ListChildren(*node)) {
            m_wndList->InsertItem(index, U8(child.strTitle), child.nImage);
            m_wndList->SetItem(index, 1, U8(child.strKind));
            // The item data is the row's index into m_ids, not the Book Id itself.
            m_wndList->SetItemData(index, static_cast<long>(m_ids.size()));
            m_ids.push_back(child.nId);
            ++index;
        }
    }
    // The title label's width changes with the text, so the sizers are laid out again.
    Layout();
}

int CChildrenNodeListView::GetRowId(long row) const
{
    // A row out of range, or item data past the end of m_ids, gives -1, which OnItemActivated
    // ignores.
    if (row < 0 || row >= m_wndList->GetItemCount())
        return -1;
    const auto at = static_cast<size_t>(m_wndList->GetItemData(row));
    return at < m_ids.size() ? m_ids[at] : -1;
}

void CChildrenNodeListView::OnItemActivated(wxListEvent& event)
{
    const int id = GetRowId(event.GetIndex());
    // The callback may be an empty std::function, so it is checked before the call.
    if (id >= 0 && m_selectChild)
        m_selectChild(id);
}

void CChildrenNodeListView::OnItemSelected(wxListEvent& event)
{
    // Column 0 holds the child's title.
    m_pChildTitle->SetLabelText(m_wndList->GetItemText(event.GetIndex(), 0));
    Layout();
}
