/*
 * A wizard page for the apply project's link settings. OnInitDialog builds the controls and starts
 * on the HTML choice. Each radio choice goes to the wizard's ApplyLogic, whose answer decides the
 * explanation, the edit box and the browse button. On Next, ApplyLogic checks the edit text.
 * OnSetActive skips the page when ApplyLogic says it is not shown.
 */
#include "sitecomposer/windows/ApplySettingPropPage.h"

#include "sitecomposer/windows/CompilerWizard.h"
#include "sitecomposer/windows/TvkLinkDlg.h"

#include "foundation/PathUtil.h"
#include "uikit/MessageBox.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Choice = CApplySettingPageLogic::Choice;

bool CApplySettingPropPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* projectBox = new wxStaticBoxSizer(wxVERTICAL, page, U8("申报网站工程"));
    // The project path is shortened to 50 characters with '/' separators.
    projectBox->Add(
        new wxStaticText(page, 1019,
                         U8(Tamrovel::CompactPath(m_wizard.Logic().GetCommandLine().m_strApplyProject, 50, '/'))),
        0, wxALL, 5);
    column->Add(projectBox, 0, wxEXPAND | wxALL, 5);

    auto* linkBox = new wxStaticBoxSizer(wxVERTICAL, page, U8("课程网站链接设置"));
    linkBox->Add(new wxStaticText(page, wxID_ANY, U8("链接方式")), 0, wxALL, 5);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP on the first button starts the group of four, so only one of them is set at a
    // time.
    m_pHtml = new wxRadioButton(page, Choice::ChoiceHtml, U8("HTML格式(&H)"), wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
    radios->Add(m_pHtml, 0, wxALL, 5);
    radios->Add(new wxRadioButton(page, Choice::ChoiceClassroom, U8("翠岭课堂格式(&S)")), 0, wxALL, 5);
    radios->Add(new wxRadioButton(page, Choice::ChoiceCustom, U8("自定义链接(&U)")), 0, wxALL, 5);
    radios->Add(new wxRadioButton(page, Choice::ChoiceNone, U8("无(&N)")), 0, wxALL, 5);
    linkBox->Add(radios);
    m_pExplain = new wxStaticText(page, 1020, wxString());
    linkBox->Add(m_pExplain, 0, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pEdit = new wxTextCtrl(page, 1002, wxString(), wxDefaultPosition, wxSize(380, -1));
    m_pButton = new wxButton(page, 1003, U8("浏览(&B)"));
    row->Add(m_pEdit, 1, wxALL, 5);
    row->Add(m_pButton, 0, wxALL, 5);
    linkBox->Add(row, 0, wxEXPAND);
    column->Add(linkBox, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(column);

    // Each radio button's id is its Choice value, so one Bind per choice on the page catches just
    // that button's event.
    for (Choice choice : {Choice::ChoiceHtml, Choice::ChoiceClassroom, Choice::ChoiceCustom, Choice::ChoiceNone})
        page->Bind(
            wxEVT_RADIOBUTTON, [this, choice](wxCommandEvent&) { Choose(choice); }, choice);
    m_pButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButton(); });
    m_pHtml->SetValue(true);
    // SetValue sends no event, so the first choice is applied directly.
    Choose(Choice::ChoiceHtml);
    return true;
}

void CApplySettingPropPage::Choose(Choice choice)
{
    const auto view = m_wizard.ApplyLogic().Choose(choice);
    m_pExplain->SetLabel(U8(view.Explanation));
    m_pEdit->Show(view.EditShown);
    // The edit text is replaced on every choice.
    m_pEdit->SetValue(U8(view.EditText));
    m_pButton->Show(view.ButtonShown);
    if (view.ButtonShown)
        m_pButton->SetLabel(U8(view.ButtonLabel));
    // Showing or hiding controls changes the sizer, so the page is laid out again.
    GetWindow()->Layout();
}

void CApplySettingPropPage::OnButton()
{
    // The classroom choice opens the link dialog, the HTML choice picks a .ktp file, and the other
    // choices do nothing.
    if (m_wizard.ApplyLogic().GetChoice() == Choice::ChoiceClassroom) {
        CTvkLinkDlg dialog(GetWindow());
        if (dialog.ShowModal() == wxID_OK)
            m_pEdit->SetValue(U8(dialog.m_strLink));
        return;
    }
    if (m_wizard.ApplyLogic().GetChoice() != Choice::ChoiceHtml)
        return;
    wxFileDialog dialog(GetWindow(), Tamrovel::Ui::FileDialogTitle("选择课程网站工程文件", wxFD_OPEN),
                        U8(m_wizard.Logic().GetProjectsFolder().string()), wxString(),
                        U8("课程网站工程文件 (*.ktp)|*.ktp"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        m_pEdit->SetValue(dialog.GetPath());
}

bool CApplySettingPropPage::OnSetActive()
{
    if (!m_wizard.ApplyLogic().IsShown()) {
        // When the page is not shown, HTML site mode jumps to the book HTML settings and any other
        // mode to the destination folder.
        const unsigned target = m_wizard.Logic().GetCommandLine().m_nMode == ComposeCommandLine::ModeHtmlSite
                                    ? CCompilerWizardLogic::PageBookHtmlSetting
                                    : CCompilerWizardLogic::PageSelectDestDir;
        // Returning false refuses this page; CallAfter runs the jump once the current page change
        // is over.
        m_wizard.CallAfter([this, target] { m_wizard.GoToPage(target); });
        return false;
    }
    return CReusePropertyPage::OnSetActive();
}

long CApplySettingPropPage::OnWizardNext()
{
    // A non-empty message is shown and -1 keeps the wizard on this page.
    const Tamrovel::Message message = m_wizard.ApplyLogic().Next(m_pEdit->GetValue().utf8_string());
    if (message) {
        Tamrovel::Ui::ShowMessage(GetWindow(), message);
        return -1;
    }
    return CCompilerWizardLogic::PageSelectDestDir;
}
