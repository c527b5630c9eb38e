/*
 * Shows a prompt text and a refresh button on a white page. ShowNode sets the text, and whether
 * the button shows, from PromptViewText for m_nPrompt. The button asks the host to show the
 * section's content view again.
 */
#include "coursestudio/windows/PromptView.h"

#include "coursestudio/windows/ViewHost.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/NodeFile.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CPromptView::CPromptView(wxWindow* parent, IViewHost& host) : CBookShowView(parent, host)
{
    SetBackgroundColour(*wxWHITE);
    auto* group = new wxPanel(this, IDC_FRAME);
    group->SetBackgroundColour(*wxWHITE);
    m_pText = new wxStaticText(group, IDC_TEXT, wxString(), wxDefaultPosition, wxSize(420, -1));
    m_pRefresh = new wxButton(group, IDC_REFRESH, wxString::FromUTF8("刷新显示(&R)"));
    m_pRefresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pText, 0, wxALL, 10);
    column->Add(m_pRefresh, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    group->SetSizer(column);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(group);
    CentreGroup(outer);
}

void CPromptView::ShowNode()
{
    const PromptViewText shown = PromptViewText::For(m_nPrompt);
    m_pText->SetLabel(wxString::FromUTF8(shown.Text));
    // Wrapping is done after the label is set, at the same 420 width the text control was made
    // with.
    m_pText->Wrap(420);
    // Unchanged leaves the button shown or hidden, as the previous prompt left it.
    if (shown.RefreshButton != PromptViewText::Unchanged)
        m_pRefresh->Show(shown.RefreshButton == PromptViewText::Shown);
    Layout();
}

void CPromptView::OnRefresh()
{
    // With no section, the refresh has nothing to show again.
    if (!m_pNode)
        return;
    // A file section edited outside is shown by the browser view, whatever its file type now.
    const ViewKind kind = m_pNode->GetType() == NodeContentFile ? ViewContent : m_pNode->GetViewKind();
    Host().ShowRightView(kind, m_pNode);
}
