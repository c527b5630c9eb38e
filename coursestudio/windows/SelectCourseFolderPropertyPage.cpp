/*
 * Page of the new-course wizard that takes the course name and its folder. OnSetActive has
 * CCourseFolderLogic work out the values from page 1's course info and the projects folder, then
 * puts them in the boxes. Leaving the page either way reads the boxes back into the logic. Next
 * also has the logic check them: when it returns a message, the page shows it and stays. Browse
 * builds the folder from the chosen directory and the name typed now.
 */
#include "coursestudio/windows/SelectCourseFolderPropertyPage.h"

#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/GetCourseInfoPropertyPage.h"
#include "coursestudio/windows/WizardPageColumn.h"
#include "uikit/WxText.h"
#include "coursestore/AppInfo.h"
#include "promptkit/SelectDir.h"
#include "coursestudio/windows/DialogMessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

CSelectCourseFolderPropertyPage::CSelectCourseFolderPropertyPage(CCreateProjectWizard& wizard)
    : CReusePropertyPage(IDD, "新建课程向导－设置课程目录"),
      m_wizard(wizard)
{
}

bool CSelectCourseFolderPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    wxBoxSizer* sizer = StartWizardPage(page);
    sizer->Add(new wxStaticText(page, wxID_ANY, U8("课程名(&M)")), 0, wxLEFT | wxRIGHT, 8);
    m_pName = new wxTextCtrl(page, IDC_NAME, wxString());
    sizer->Add(m_pName, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(page, wxID_ANY, U8("目录(&D)")), 0, wxLEFT | wxRIGHT, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pFolder = new wxTextCtrl(page, IDC_FOLDER, wxString(), wxDefaultPosition, page->FromDIP(wxSize(360, -1)));
    row->Add(m_pFolder, 1, wxRIGHT, 6);
    row->Add(new wxButton(page, IDC_BROWSE, U8("浏览(&W)...")));
    sizer->Add(row, 0, wxEXPAND | wxALL, 8);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
    return true;
}

bool CSelectCourseFolderPropertyPage::OnSetActive()
{
    // The boxes are then filled from whatever the logic holds after this call, so the logic
    // decides whether earlier typing is kept.
    m_logic.OnSetActive(m_wizard.CoursePage().GetCourseInfo(), m_wizard.GetAppInfo().GetProjectsFolder());
    // ChangeValue raises no text events, so filling the boxes triggers no handler.
    m_pName->ChangeValue(U8(m_logic.CourseName));
    m_pFolder->ChangeValue(U8(m_logic.Folder));
    return CReusePropertyPage::OnSetActive();
}

void CSelectCourseFolderPropertyPage::OnBrowse()
{
    std::filesystem::path chosen;
    // If the folder chooser returns false, the folder box keeps its text.
    if (SelectDir(chosen, GetWindow(), CreateProjectText::ChooseFolder, std::filesystem::path()))
        m_pFolder->ChangeValue(U8(CCourseFolderLogic::BrowseResult(chosen, m_pName->GetValue().utf8_string()).string()));
}

bool CSelectCourseFolderPropertyPage::OnKillActive()
{
    ReadBoxes();
    return CReusePropertyPage::OnKillActive();
}

void CSelectCourseFolderPropertyPage::ReadBoxes()
{
    m_logic.CourseName = m_pName->GetValue().utf8_string();
    m_logic.Folder = m_pFolder->GetValue().utf8_string();
}

bool CSelectCourseFolderPropertyPage::_OnPageNext()
{
    // The boxes are read first, so the check sees what is typed now rather than what OnSetActive
    // put there.
    ReadBoxes();
    const DialogMessage message = m_logic.OnWizardNext();
    // An empty message means the values passed and the wizard may go on.
    if (!message)
        return true;
    ShowDialogMessage(GetWindow(), message);
    return false;
}
