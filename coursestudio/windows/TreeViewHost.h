#pragma once
// What the course tree (CBookTreeView) needs of the main frame: what every right-pane view asks
// (IViewHost), and whether the view shown now may be left. The frame implements it and gives
// itself to the tree's constructor; the tree calls it on the UI thread only.
//
// The frame creates the tree as the splitter's left pane:
//     m_pTree = new CBookTreeView(splitter, *this);
// after CCourseSession::Open succeeded it calls m_pTree->Fill(session) (the session is the
// ICourseContext), and m_pTree->Clear() before the session is closed.

#include "coursestudio/windows/ViewHost.h"

class ITreeViewHost : public IViewHost {
public:
    // CMainFrame::CanLeaveRightView(TRUE), and false while a view is being shown: false keeps the
    // selection (the view may ask to save).
    virtual bool CanLeaveRightView() = 0;
};
