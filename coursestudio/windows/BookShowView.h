#pragma once
// The base of every view of the main frame's right pane: it knows the section it shows and says
// whether the pane may leave it. The frame sets m_pNode and m_nPrompt before ShowNode and calls
// Leave when it switches away; what else the view asks of the frame goes through its host.

#include "coursestudio/PromptViewText.h"

#include <wx/panel.h>

class CNodeFile;
class IViewHost;

class CBookShowView : public wxPanel {
public:
    CBookShowView(wxWindow* parent, IViewHost& host);

    // May the right pane switch away from this view; without bCanCancel the view must not
    // offer Cancel. Only a question (the editor offers to save): commands ask it to have the page
    // saved before they work on the course, and the view goes on as it was.
    virtual bool CanLeave(bool bCanCancel) { return true; }
    // The pane switches away from this view, or shows it anew: it lets go of what it showed.
    virtual void Leave() {}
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
