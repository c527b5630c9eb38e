/*
 * Builds the wizard's summary page and its Finish step. Each time the page becomes active, it
 * rebuilds the summary from the course, folder, node and template pages, so changes made after
 * going back show up here. Finish copies the same values into the wizard's m_params. The initial
 * nodes come from the variant's LoadInitialNodes for the chosen template when the variant has one,
 * and from the node page otherwise.
 */
#include "coursestudio/windows/ShowUserSelectPropertyPage.h"

#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/GetCourseInfoPropertyPage.h"
#include "coursestudio/windows/SelectCourseFolderPropertyPage.h"
#include "coursestudio/windows/SelectCourseNodePropertyPage.h"
#include "coursestudio/windows/SelectCourseTempletePropertyPage.h"
#include "coursestudio/windows/WizardPageColumn.h"
#include "uikit/WxText.h"
#include "foundation/StringUtil.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

CShowUserSelectPropertyPage::CShowUserSelectPropertyPage(CCreateProjectWizard& wizard)
    : CReusePropertyPage(IDD, "新建课程向导－显示用户选择"),
      m_wizard(wizard)
{
}

bool CShowUserSelectPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    wxBoxSizer* sizer = StartWizardPage(page);
    sizer->Add(new wxStaticText(page, wxID_ANY, U8("您选择的信息如下：")), 0, wxLEFT | wxRIGHT, 8);
    m_pSummary = new wxTextCtrl(page, IDC_SUMMARY, wxString(), wxDefaultPosition, page->FromDIP(wxSize(460, 220)),
                                wxTE_MULTILINE | wxTE_READONLY);
    sizer->Add(m_pSummary, 1, wxEXPAND | wxALL, 8);
    return true;
}

bool CShowUserSelectPropertyPage::OnSetActive()
{
    CCourseFolderLogic& logic = m_wizard.FolderPage().Logic();
    // When the variant loads the initial nodes itself, the node page is not read: the form of
    // FillSummary without nodes is used, and the nodes are loaded only at Finish.
    if (CAuthoringVariant::Current().LoadInitialNodes)
        m_strSummary = FillSummary(m_wizard.CoursePage().GetCourseInfo(), logic.CourseName, logic.Folder,
                                   m_wizard.TemplatePage().GetTemplate());
    else
        m_strSummary = FillSummary(m_wizard.CoursePage().GetCourseInfo(), logic.CourseName, logic.Folder,
                                   m_wizard.NodePage().GetNodes(), m_wizard.TemplatePage().GetTemplate());
    // The text control shows line feeds; the summary keeps its CR LF.
    m_pSummary->ChangeValue(U8(Tamrovel::ReplaceAll(m_strSummary, "\r\n", "\n")));
    // The base class's OnSetActive runs only after the summary text is in place.
    return CReusePropertyPage::OnSetActive();
}

bool CShowUserSelectPropertyPage::_OnPageFinish()
{
    NewCourseParams& params = m_wizard.m_params;
    const CAuthoringVariant& variant = CAuthoringVariant::Current();
    // Cleared so that the list holds only what this Finish puts in, whichever source fills it.
    params.InitialNodes.clear();
    if (variant.LoadInitialNodes)
        variant.LoadInitialNodes(m_wizard.GetAppInfo(), m_wizard.TemplatePage().GetTemplate(), params.InitialNodes);
    else
        params.InitialNodes = m_wizard.NodePage().GetNodes();
    params.Course = m_wizard.CoursePage().GetCourseInfo();
    params.ProjectName = m_wizard.FolderPage().Logic().CourseName;
    // The folder text becomes a filesystem path here; the summary above uses the same text
    // unconverted.
    params.CourseFolder = std::filesystem::path(m_wizard.FolderPage().Logic().Folder);
    params.TemplateName = m_wizard.TemplatePage().GetTemplate();
    return true;
}
