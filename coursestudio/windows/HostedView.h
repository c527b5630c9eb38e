#pragma once
// A right-pane view around a panel that knows only the view host: the editor, the content view and
// the tool-button view are made with (parent, IViewHost&) and shown with ShowNode(node), so
// programs built on the same frame can hold them too.

#include "coursestudio/windows/BookShowView.h"
#include "coursestudio/windows/ViewHost.h"

#include <wx/sizer.h>

template <class Panel>
class CHostedView : public CBookShowView {
public:
    CHostedView(wxWindow* parent, IViewHost& host) : CBookShowView(parent, host), m_pPanel(new Panel(this, host))
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pPanel, 1, wxEXPAND);
        SetSizer(sizer);
    }

    bool CanLeave(bool bCanCancel) override
    {
        if constexpr (requires(Panel & panel) { panel.CanLeave(true); })
            return m_pPanel->CanLeave(bCanCancel);
        else
            return true;
    }
    void ShowNode() override { m_pPanel->ShowNode(m_pNode); }
    Panel& Inner() const { return *m_pPanel; }

private:
    Panel* m_pPanel;
};
