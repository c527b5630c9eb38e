#pragma once
// The base of every view of the main frame's right pane: it knows the section it shows and says
// whether the pane may leave it. The frame sets m_pNode and m_nPrompt before ShowNode; what else
// the view asks of the frame goes through its host.

#include "coursestudio/PromptViewText.h"

#include <wx/panel.h>

class CNodeFile;
class IViewHost;

class CBookShowView : public wxPanel {
public:
    CBookShowView(wxWindow* parent, IViewHost& host);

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
    IViewHost& Host() const { return m_host; }
    // A sizer that keeps group centred in the view on every size.
    void CentreGroup(wxSizer* group);

private:
    IViewHost& m_host;
};
