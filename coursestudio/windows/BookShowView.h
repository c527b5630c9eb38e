#pragma once
// The base of every view of the main frame's right pane: it knows the section it shows and says
// whether the pane may leave it. The frame sets m_pNode and m_nPrompt before ShowNode.

#include "coursestudio/ViewKind.h"

#include <wx/panel.h>

class CMainFrame;
class CNodeFile;

class CBookShowView : public wxPanel {
public:
    CBookShowView(wxWindow* parent, CMainFrame& frame);

    // May the right pane switch away from this view; without bCanCancel the view must not
    // offer Cancel.
    virtual bool CanLeave(bool bCanCancel) { return true; }
    // Shows m_pNode (the prompt view: m_nPrompt).
    virtual void ShowNode() {}

    // Not owned; set by CMainFrame::ShowRightView.
    CNodeFile* m_pNode = nullptr;
    // The prompt ShowRightView was given (PromptNone but for the prompt view).
    PromptKind m_nPrompt = PromptNone;

protected:
    CMainFrame& Frame() const { return m_frame; }
    // A sizer that keeps group centred in the view on every size.
    void CentreGroup(wxSizer* group);

private:
    CMainFrame& m_frame;
};
