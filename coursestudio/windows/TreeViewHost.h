#pragma once
// What the course tree (CBookTreeView) needs of the main frame. The frame implements it and
// gives it to the tree's constructor; the tree calls it on the UI thread only.
//
// The frame creates the tree as the splitter's left pane:
//     m_pTree = new CBookTreeView(splitter, *this);
// after CCourseSession::Open succeeded it calls m_pTree->Fill(session) (the session is the
// ICourseContext), and m_pTree->Clear() before the session is closed.

#include <string>

class CNodeFile;
class wxWindow;

class ITreeViewHost {
public:
    virtual ~ITreeViewHost() = default;

    // Shows the right-pane view of the ViewKind for the section (0 content, 1 editor, 2 child
    // list, 3 tool buttons, 5 nothing, 6 outside-editor prompt). The record stays valid until the
    // tree is cleared. extra: the mode of the outside-editor prompt (2 while editing), else 0.
    // False when the view shown now refused to be left (Cancel in the editor): nothing changed.
    virtual bool ShowRightView(int kind, CNodeFile* node, int extra) = 0;
    // CMainFrame::CanLeaveRightView(TRUE): false keeps the selection (the view may ask to save).
    virtual bool CanLeaveRightView() = 0;
    // CCourseSession::MarkChanged of the open course (a section's content is being edited).
    virtual void MarkCourseChanged() = 0;
    // The in-site link dialog for the new-section-file wizard: true and the link on OK. Without
    // one the wizard's in-site link stays as typed.
    virtual bool ChooseInSiteLink(wxWindow* parent, std::string& link) { return false; }
};
