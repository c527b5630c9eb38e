#pragma once
// Page 1 of the new-course wizard, "新建课程向导－选择课程": the server's course list (sorted by
// name), a search edit, the course information and the course password checked at Next.

#include "coursestudio/CreateProjectWizardLogic.h"
#include "promptkit/ReusePropertyPage.h"

#include <string>

class CCreateProjectWizard;
class wxListBox;
class wxTextCtrl;

class CGetCourseInfoPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 106, IDC_LIST = 1048, IDC_FIND = 1008, IDC_INFO = 1045, IDC_PASSWORD = 1006 };

    explicit CGetCourseInfoPropertyPage(CCreateProjectWizard& wizard);

    bool OnInitDialog() override;
    // The course accepted at Next.
    const CourseInfo& GetCourseInfo() const { return m_courseInfo; }
    const CCourseListLogic& Courses() const { return m_courses; }

protected:
    bool _OnPageNext() override;

private:
    bool LoadCourseList();
    void OnSelectCourse();
    void OnFindCourse();
    void ShowCourse(int line);
    bool CheckCoursePassword(CourseInfo course, const std::string& password);
    bool ChangeInitialPassword(CourseInfo& course);
    // The error box of a failed server call: true for Retry.
    bool AskRetry(const std::string& text);

    CCreateProjectWizard& m_wizard;
    CourseInfo m_courseInfo;
    CCourseListLogic m_courses;
    wxListBox* m_pList = nullptr;
    wxTextCtrl* m_pFind = nullptr;
    wxTextCtrl* m_pInfo = nullptr;
    wxTextCtrl* m_pPassword = nullptr;
};
