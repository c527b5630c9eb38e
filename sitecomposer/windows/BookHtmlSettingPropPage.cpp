/*
 * Builds and drives the course-site settings page. It shows the course project path, and offers an
 * optional application-site project chosen with a checkbox, a text field and a file browser.
 * OnSetActive leaves the decision to skip the page to the book-HTML logic. OnWizardNext passes the
 * checkbox state and the UTF-8 path to that logic, then either shows the logic's message and
 * stays, or moves on to the destination-folder page.
 */
#include "sitecomposer/windows/BookHtmlSettingPropPage.h"

#include "foundation/PathUtil.h"
#include "uikit/MessageBox.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

bool CBookHtmlSettingPropPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* projectBox = new wxStaticBoxSizer(wxVERTICAL, page, U8("课程网站工程"));
    projectBox->Add(
        new wxStaticText(page, 1021,
                         U8(Tamrovel::CompactPath(m_wizard.Logic().GetCommandLine().m_strBookProject, 50, '/'))),
        0, wxALL, 5);
    column->Add(projectBox, 0, wxEXPAND | wxALL, 5);

    auto* applyBox = new wxStaticBoxSizer(wxVERTICAL, page, U8("申报网站工程(可选)"));
    m_pWithApply = new wxCheckBox(page, 1023, U8("合申报网站一起合成"));
    applyBox->Add(m_pWithApply, 0, wxALL, 5);
    applyBox->Add(new wxStaticText(page, wxID_ANY, U8("请您选择申报网站工程，例如C:\\Projects\\大学语文\\大学语文.ktp")),
                  0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pEdit = new wxTextCtrl(page, 1000, U8(m_wizard.BookHtmlLogic().InitialApplyProject()), wxDefaultPosition,
                             wxSize(380, -1));
    m_pBrowse = new wxButton(page, 1005, U8("浏览(&B)"));
    row->Add(m_pEdit, 1, wxALL, 5);
    row->Add(m_pBrowse, 0, wxALL, 5);
    applyBox->Add(row, 0, wxEXPAND);
    column->Add(applyBox, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(column);

    // Starts checked; SetValue raises no checkbox event, and the edit and browse controls are
    // already enabled, so both agree.
    m_pWithApply->SetValue(true);
    m_pWithApply->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        m_pEdit->Enable(m_pWithApply->GetValue());
        m_pBrowse->Enable(m_pWithApply->GetValue());
    });
    m_pBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Opens in the projects folder and accepts only existing .dcp files; a cancelled dialog
        // leaves the edit unchanged.
        wxFileDialog dialog(GetWindow(), Tamrovel::Ui::FileDialogTitle("选择申报网站工程文件", wxFD_OPEN),
                            U8(m_wizard.Logic().GetProjectsFolder().string()), wxString(),
                            U8("申报网站工程文件 (*.dcp)|*.dcp"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK)
            m_pEdit->SetValue(dialog.GetPath());
    });
    return true;
}

bool CBookHtmlSettingPropPage::OnSetActive()
{
    if (!m_wizard.BookHtmlLogic().IsShown()) {
        // The jump is deferred with CallAfter so that it runs after this activation call has
        // returned; returning false declines the activation.
        m_wizard.CallAfter([this] { m_wizard.GoToPage(CCompilerWizardLogic::PageSelectDestDir); });
        return false;
    }
    return CReusePropertyPage::OnSetActive();
}

long CBookHtmlSettingPropPage::OnWizardNext()
{
    const Tamrovel::Message message = m_wizard.BookHtmlLogic().Next(m_pWithApply->GetValue(),
                                                                    m_pEdit->GetValue().utf8_string());
    if (message) {
        Tamrovel::Ui::ShowMessage(GetWindow(), message);
        // -1 keeps the wizard on this page so the entry can be corrected after the message.
        return -1;
    }
    return CCompilerWizardLogic::PageSelectDestDir;
}
