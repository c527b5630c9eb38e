/*
 * Runs the new-course wizard and turns its answer into a course. The sheet owns five page objects,
 * each given the sheet itself, but the section page is added only when the authoring variant does
 * not load the initial sections. DoModal wraps the sheet's modal run, so that a wizard not
 * finished removes what its folder page made. CreateNewCourse runs the wizard in its own scope and
 * keeps only its parameters. It then builds a session of the variant's kind and creates the
 * course, showing a CException's text as an error.
 */
#include "coursestudio/windows/CreateProjectWizard.h"

#include "coursestudio/windows/GetCourseInfoPropertyPage.h"
#include "coursestudio/windows/SelectCourseFolderPropertyPage.h"
#include "coursestudio/windows/SelectCourseNodePropertyPage.h"
#include "coursestudio/windows/SelectCourseTempletePropertyPage.h"
#include "coursestudio/windows/ShowUserSelectPropertyPage.h"
#include "uikit/WxText.h"
#include "coursestudio/AuthoringVariant.h"
#include "coursestore/AppInfo.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseSession.h"
#include "foundation/Exception.h"
#include "uikit/MessageBox.h"

using Tamrovel::Ui::U8;

using namespace Tamrovel::Dialog::MFC;

CCreateProjectWizard::CCreateProjectWizard(const char* caption, wxWindow* parent, CAppInfo& appInfo,
                                           ISessionPrompt* prompt, unsigned selectPage)
    : CReusePropertySheet(caption, parent, selectPage),
      m_appInfo(appInfo),
      m_pPrompt(prompt),
      m_pCoursePage(std::make_unique<CGetCourseInfoPropertyPage>(*this)),
      m_pFolderPage(std::make_unique<CSelectCourseFolderPropertyPage>(*this)),
      m_pNodePage(std::make_unique<CSelectCourseNodePropertyPage>(*this)),
      m_pTemplatePage(std::make_unique<CSelectCourseTempletePropertyPage>(*this)),
      m_pSummaryPage(std::make_unique<CShowUserSelectPropertyPage>(*this))
{
    AddPage(m_pCoursePage.get());
    AddPage(m_pFolderPage.get());
    // A variant that takes the initial sections from the template offers no choice of them.
    if (!CAuthoringVariant::Current().LoadInitialNodes)
        AddPage(m_pNodePage.get());
    AddPage(m_pTemplatePage.get());
    AddPage(m_pSummaryPage.get());
}

CCreateProjectWizard::~CCreateProjectWizard() = default;

int CCreateProjectWizard::DoModal()
{
    const int result = CReusePropertySheet::DoModal();
    // Any result but ID_WIZFINISH, a cancel included, hands the folders the folder page made back
    // to its logic for removal.
    if (result != ID_WIZFINISH)
        m_pFolderPage->Logic().RemoveMadeFolders();
    return result;
}

void CCreateProjectWizard::CancelWizard()
{
    // Deferred to the event loop, so a page can ask for it from inside its own handler. If the
    // sheet is no longer modal by then, nothing happens.
    CallAfter([this] {
        if (IsModal())
            EndModal(wxID_CANCEL);
    });
}

unsigned long CCreateProjectWizard::OnPageQueryWizardButton(unsigned index)
{
    if (index == 0)
        return PSWIZB_NEXT;
    // The last index follows the page count: 0 to 3 when the section page is left out, 0 to 4 when
    // it is added. Either way, Finish shows on the summary page and every page between shows Back
    // and Next.
    const unsigned last = CAuthoringVariant::Current().LoadInitialNodes ? 3 : 4;
    return index == last ? PSWIZB_BACK | PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_NEXT;
}

bool CreateNewCourse(wxWindow* parent, CAppInfo& appInfo, ISessionPrompt* prompt, std::filesystem::path& projectPath)
{
    NewCourseParams params;
    {
        // The wizard is closed and destroyed at the end of this scope, before the course is made.
        // Only its parameters outlive it.
        CCreateProjectWizard wizard("新建课程向导", parent, appInfo, prompt);
        if (wizard.DoModal() != ID_WIZFINISH)
            return false;
        params = wizard.GetNewCourseParams();
    }
    try {
        const CAuthoringVariant& variant = CAuthoringVariant::Current();
        // projectPath is written before Create runs, so a false return can still leave it changed.
        projectPath = variant.ProjectPath(params.CourseFolder, params.ProjectName);
        // A variant may supply its own session factory. Without one, a plain CCourseSession is
        // made.
        std::unique_ptr<CCourseSession> session = variant.MakeNewCourseSession
                                                      ? variant.MakeNewCourseSession(projectPath, &appInfo, prompt)
                                                      : std::make_unique<CCourseSession>(projectPath, &appInfo, prompt);
        session->Create(params);
        return true;
    } catch (const Tamrovel::CException& failure) {
        // Only a CException is caught; its text is shown over parent with caption "错误", and false
        // is returned.
        Tamrovel::Ui::ShowMessage(parent, {failure.what(), "错误", Tamrovel::MessageIcon::Error});
        return false;
    }
}
