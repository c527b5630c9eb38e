#pragma once
// What the course tree (CBookTreeView) needs of the main frame. The frame implements it and
// gives it to the tree's constructor; the tree calls it on the UI thread only.
//
// The frame creates the tree as the splitter's left pane:
//     m_pTree = new CBookTreeView(splitter, *this);
// after CCourseSession::Open succeeded it calls m_pTree->Fill(session) (the session is the
// ICourseContext), and m_pTree->Clear() before the session is closed.

#include "coursestudio/ViewKind.h"

#include <string>

class CNodeFile;
class wxWindow;

class ITreeViewHost {
public:
    virtual ~ITreeViewHost() = default;

    // Shows the right-pane view of the kind for the section (the prompt view with its prompt). The
    // record stays valid until the tree is cleared. False when the view shown now refused to be
    // left (Cancel in the editor): nothing changed.
    virtual bool ShowRightView(ViewKind kind, CNodeFile* node, PromptKind prompt = PromptNone) = 0;
    // CMainFrame::CanLeaveRightView(TRUE): false keeps the selection (the view may ask to save).
    virtual bool CanLeaveRightView() = 0;
    // CCourseSession::MarkChanged of the open course (a section's content is being edited).
    virtual void MarkCourseChanged() = 0;
    // The in-site link dialog for the new-section-file wizard: true and the link on OK. Without
    // one the wizard's in-site link stays as typed.
    virtual bool ChooseInSiteLink(wxWindow* parent, std::string& link) { return false; }
};
