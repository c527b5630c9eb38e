/*
 * Lays out the main frame as a vertical split: the constructor makes the simplebook that holds
 * every right-pane view, and SplitPanes puts the caller's tree pane to its left. AddView registers
 * views and ShowView switches the visible one. Every drag of the divider passes through ClampSash,
 * and double clicks on it are refused.
 */
#include "coursestudio/windows/BookSplitterWnd.h"

#include "coursestudio/windows/BookShowView.h"

#include <wx/simplebook.h>

#include <algorithm>

CBookSplitterWnd::CBookSplitterWnd(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH)
{
    m_pBook = new wxSimplebook(this, wxID_ANY);
    SetMinimumPaneSize(MinTreeWidth);
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& event) {
        // Runs while the divider moves, so it never leaves the allowed range. In a 1000-pixel
        // window a drag to 700 stops at 500, and a drag to 40 stops at 150.
        event.SetSashPosition(ClampSash(event.GetSashPosition(), GetClientSize().x));
    });
    // The panes are fixed: a double click on the divider does not remove one.
    Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& event) { event.Veto(); });
}

wxWindow* CBookSplitterWnd::RightPane() const
{
    return m_pBook;
}

void CBookSplitterWnd::SplitPanes(wxWindow* treePane, int treeWidth)
{
    SplitVertically(treePane, m_pBook, treeWidth);
}

int CBookSplitterWnd::ClampSash(int position, int windowWidth)
{
    // The minimum wins. In a window narrower than 300 pixels, half the width is under 150, so the
    // divider stays at 150.
    return std::max(MinTreeWidth, std::min(position, windowWidth / 2));
}

int CBookSplitterWnd::AddView(CBookShowView* view)
{
    // The page is added unselected. Book pages and m_views are appended together, so a view's
    // index in m_views is also its page number.
    m_pBook->AddPage(view, wxString(), false);
    m_views.push_back(view);
    return static_cast<int>(m_views.size()) - 1;
}

CBookShowView* CBookSplitterWnd::GetView(int index) const
{
    return index >= 0 && index < GetViewCount() ? m_views[static_cast<size_t>(index)] : nullptr;
}

void CBookSplitterWnd::ShowView(int index)
{
    if (index >= 0 && index < GetViewCount())
        m_pBook->ChangeSelection(static_cast<size_t>(index));
}
