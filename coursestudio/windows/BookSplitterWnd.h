#pragma once
// The main frame's splitter: the course tree on the left, and on the right one pane that holds
// every right-pane view and shows one of them. The divider stays between 150 pixels from the left
// edge and half the frame's width.

#include <wx/splitter.h>

#include <vector>

class CBookShowView;
class wxSimplebook;

class CBookSplitterWnd : public wxSplitterWindow {
public:
    static constexpr int MinTreeWidth = 150;

    explicit CBookSplitterWnd(wxWindow* parent);

    // The window the right-pane views are made in.
    wxWindow* RightPane() const;
    // Splits into the tree pane (made by the caller in this window) and the right pane.
    void SplitPanes(wxWindow* treePane, int treeWidth);

    // Adds a view made in RightPane(), hidden; the index stays valid for the frame's life.
    int AddView(CBookShowView* view);
    CBookShowView* GetView(int index) const;
    // Makes the view the one visible view of the right pane.
    void ShowView(int index);
    int GetViewCount() const { return static_cast<int>(m_views.size()); }

    // Where the divider may go for a window this wide.
    static int ClampSash(int position, int windowWidth);

private:
    wxSimplebook* m_pBook;
    std::vector<CBookShowView*> m_views;
};
