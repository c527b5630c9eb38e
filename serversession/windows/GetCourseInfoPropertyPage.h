#pragma once
// The connect wizard's course page "向导－选择课程": the user's courses sorted by name, a search
// field that selects the first course (in the server's order) whose name begins with its text,
// and the chosen course's details.

#include "serversession/ConnectWizardLogic.h"
#include "serversession/CourseRecord.h"

#include "promptkit/DialogResult.h"
#include "promptkit/ReusePropertyPage.h"

class CParamPropertySheet;
class wxListBox;
class wxTextCtrl;

class CGetCourseInfoPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    static constexpr unsigned TemplateId = 106;
    enum { IDC_SEARCH = 1008, IDC_DETAILS = 1045, IDC_COURSES = 1048, IDC_PICTURE = 1053 };

    CGetCourseInfoPropertyPage(CParamPropertySheet& sheet,
                               unsigned long wizButtons = Tamrovel::Dialog::MFC::PSWIZB_BACK |
                                                          Tamrovel::Dialog::MFC::PSWIZB_FINISH);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnSelChangeCourse();
    void OnChangeSearch();
    void ShowCourseDetails(const CourseRecord& course);
    // The index (server order) of the selected course, -1 for none.
    int GetSelectedCourse() const;

    unsigned long WizardButtons() const { return m_dwWizButtons; }
    CourseRecord m_course;
    wxListBox* CourseList() const { return m_pList; }

protected:
    bool _OnPageNext() override { return TakeSelection(false); }
    bool _OnPageFinish() override { return TakeSelection(true); }

private:
    bool TakeSelection(bool finish);
    void SelectIndex(int index);

    CParamPropertySheet& m_sheet;
    CCoursePageLogic m_logic;
    unsigned long m_dwWizButtons;
    wxListBox* m_pList = nullptr;
    wxTextCtrl* m_pSearch = nullptr;
    wxTextCtrl* m_pDetails = nullptr;
    bool m_bSelecting = false;
};
