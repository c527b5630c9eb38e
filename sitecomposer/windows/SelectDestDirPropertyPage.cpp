/*
 * Builds the target-folder page and checks the typed folder before the wizard moves on.
 * OnInitDialog lays out the edit box, the browse button and the proposal note once. OnSetActive
 * refills the box and the note from the wizard's destination logic each time the page shows, and
 * relabels Next. OnWizardNext asks that logic in turn for a refusal, a yes/no question and the
 * result of Next; any of them stops the move with -1. The label goes back to the plain Next text
 * when the page is left by either button.
 */
#include "sitecomposer/windows/SelectDestDirPropertyPage.h"
#include "uikit/MessageBox.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

bool CSelectDestDirPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, U8("选择目标文件夹"));
    box->Add(new wxStaticText(page, wxID_ANY, U8("请您选择要导出的位置，例如D:\\合成结果\\大学语文")), 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pEdit = new wxTextCtrl(page, 1000, wxString(), wxDefaultPosition, wxSize(380, -1));
    auto* browse = new wxButton(page, 1001, U8("浏览(&B)..."));
    row->Add(m_pEdit, 1, wxALL, 5);
    row->Add(browse, 0, wxALL, 5);
    box->Add(row, 0, wxEXPAND);
    m_pProposal = new wxStaticText(page, wxID_ANY, wxString());
    box->Add(m_pProposal, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    column->Add(box, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(column);
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The dialog opens at the folder typed in the box, and the chosen path goes through
        // ChosenFolderText before it replaces the text.
        wxDirDialog dialog(GetWindow(), Tamrovel::Ui::FolderDialogTitle("请您选择导出目录"), m_pEdit->GetValue());
        if (dialog.ShowModal() == wxID_OK)
            m_pEdit->SetValue(U8(CSelectDestDirPageLogic::ChosenFolderText(dialog.GetPath().utf8_string())));
    });
    return true;
}

bool CSelectDestDirPropertyPage::OnSetActive()
{
    m_wizard.SetNextLabel("开始合成(&S)");
    m_pEdit->SetValue(U8(m_wizard.DestDirLogic().InitialDir()));
    m_pProposal->SetLabelText(U8(m_wizard.DestDirLogic().ProposalNote()));
    return CReusePropertyPage::OnSetActive();
}

long CSelectDestDirPropertyPage::OnWizardBack()
{
    m_wizard.SetNextLabel("下一步(&N) >");
    return m_wizard.DestDirLogic().BackTarget();
}

long CSelectDestDirPropertyPage::OnWizardNext()
{
    const std::string dir = m_pEdit->GetValue().utf8_string();
    // A folder refused is not asked about.
    if (const Tamrovel::Message refusal = m_wizard.DestDirLogic().Refusal(dir)) {
        Tamrovel::Ui::ShowMessage(GetWindow(), refusal);
        return -1;
    }
    // Asked before anything is written or remembered: No (or the box closed without an answer)
    // keeps the page and the folder as they are.
    if (const Tamrovel::Message question = m_wizard.DestDirLogic().TargetQuestion(dir);
        question && Tamrovel::Ui::ShowMessage(GetWindow(), question, Tamrovel::MessageButtons::YesNo) !=
                        Tamrovel::MessageAnswer::Yes)
        return -1;
    // Next is reached only after the refusal and the question have passed, and a message from it
    // also keeps the page.
    const Tamrovel::Message message = m_wizard.DestDirLogic().Next(dir);
    if (message) {
        Tamrovel::Ui::ShowMessage(GetWindow(), message);
        return -1;
    }
    m_wizard.SetNextLabel("下一步(&N) >");
    return 0;
}
