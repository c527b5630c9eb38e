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
        // The pane shows and hides this window; the panel is told as if it were the view itself
        // (the content view blanks its page when hidden).
        Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            event.Skip();
            wxShowEvent shown(m_pPanel->GetId(), event.IsShown());
            shown.SetEventObject(m_pPanel);
            m_pPanel->HandleWindowEvent(shown);
        });
    }

    bool CanLeave(bool bCanCancel) override
    {
        if constexpr (requires(Panel & panel) { panel.CanLeave(true); })
            return m_pPanel->CanLeave(bCanCancel);
        else
            return true;
    }
    void Leave() override
    {
        if constexpr (requires(Panel & panel) { panel.Leave(); })
            m_pPanel->Leave();
    }
    void ShowNode() override { m_pPanel->ShowNode(m_pNode); }
    Panel& Inner() const { return *m_pPanel; }

private:
    Panel* m_pPanel;
};
