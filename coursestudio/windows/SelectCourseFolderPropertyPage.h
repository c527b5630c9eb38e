#pragma once
// Page 2 of the new-course wizard, "新建课程向导－设置课程目录": the course name and its folder,
// proposed for the server course of page 1.

#include "coursestudio/CreateProjectWizardLogic.h"
#include "promptkit/ReusePropertyPage.h"

class CCreateProjectWizard;
class wxTextCtrl;

class CSelectCourseFolderPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 147, IDC_FOLDER = 1010, IDC_NAME = 1045, IDC_BROWSE = 1011 };

    explicit CSelectCourseFolderPropertyPage(CCreateProjectWizard& wizard);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    // Leaving the page by Back too keeps what was typed: the page shows it again for the same course.
    bool OnKillActive() override;
    CCourseFolderLogic& Logic() { return m_logic; }

protected:
    bool _OnPageNext() override;

private:
    void OnBrowse();
    void ReadBoxes();

    CCreateProjectWizard& m_wizard;
    CCourseFolderLogic m_logic;
    wxTextCtrl* m_pFolder = nullptr;
    wxTextCtrl* m_pName = nullptr;
};
