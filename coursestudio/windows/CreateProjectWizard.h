#pragma once
// The new-course wizard "新建课程向导": the server course and its password, the course name and
// folder, the initial sections, the site template and a summary. Finish fills NewCourseParams;
// CreateNewCourse runs the wizard and makes the course through CCourseSession::Create.

#include "coursestore/NewCourseParams.h"
#include "promptkit/ReusePropertySheet.h"

#include <filesystem>
#include <memory>

class CAppInfo;
class ISessionPrompt;
class CGetCourseInfoPropertyPage;
class CSelectCourseFolderPropertyPage;
class CSelectCourseNodePropertyPage;
class CSelectCourseTempletePropertyPage;
class CShowUserSelectPropertyPage;

class CCreateProjectWizard : public Tamrovel::Dialog::MFC::CReusePropertySheet {
public:
    // prompt gives the change-password dialog when the course still has its initial password
    // (none: the change is refused and the page stays).
    CCreateProjectWizard(const char* caption, wxWindow* parent, CAppInfo& appInfo, ISessionPrompt* prompt,
                         unsigned selectPage = 0);
    ~CCreateProjectWizard() override;

    // ID_WIZFINISH or IDCANCEL. A cancelled wizard removes the course folder its folder page made
    // while it is still empty.
    int DoModal();
    // Ends the wizard as cancelled (a page that cannot go on).
    void CancelWizard();

    const NewCourseParams& GetNewCourseParams() const { return m_params; }
    CAppInfo& GetAppInfo() const { return m_appInfo; }
    ISessionPrompt* GetPrompt() const { return m_pPrompt; }

    CGetCourseInfoPropertyPage& CoursePage() { return *m_pCoursePage; }
    CSelectCourseFolderPropertyPage& FolderPage() { return *m_pFolderPage; }
    CSelectCourseNodePropertyPage& NodePage() { return *m_pNodePage; }
    CSelectCourseTempletePropertyPage& TemplatePage() { return *m_pTemplatePage; }
    CShowUserSelectPropertyPage& SummaryPage() { return *m_pSummaryPage; }

    unsigned long OnPageQueryWizardButton(unsigned index) override;

private:
    friend class CShowUserSelectPropertyPage;

    CAppInfo& m_appInfo;
    ISessionPrompt* m_pPrompt;
    std::unique_ptr<CGetCourseInfoPropertyPage> m_pCoursePage;
    std::unique_ptr<CSelectCourseFolderPropertyPage> m_pFolderPage;
    std::unique_ptr<CSelectCourseNodePropertyPage> m_pNodePage;
    std::unique_ptr<CSelectCourseTempletePropertyPage> m_pTemplatePage;
    std::unique_ptr<CShowUserSelectPropertyPage> m_pSummaryPage;
    NewCourseParams m_params;
};

// Command 32777 of the main frame: runs the wizard "新建课程向导" modally over parent, then makes
// the course with CCourseSession::Create. True with the new course's project file, which the
// caller opens; false when the wizard was cancelled or Create failed (its text shown, caption
// "错误").
bool CreateNewCourse(wxWindow* parent, CAppInfo& appInfo, ISessionPrompt* prompt, std::filesystem::path& projectPath);
