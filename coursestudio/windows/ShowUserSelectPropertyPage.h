#pragma once
// Page 5 of the new-course wizard, "新建课程向导－显示用户选择": the summary of the choices; Finish
// fills the wizard's NewCourseParams.

#include "promptkit/ReusePropertyPage.h"

#include <string>

class CCreateProjectWizard;
class wxTextCtrl;

class CShowUserSelectPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 107, IDC_SUMMARY = 1045 };

    explicit CShowUserSelectPropertyPage(CCreateProjectWizard& wizard);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    // The summary text as FillSummary made it (lines end with CR LF).
    const std::string& GetSummary() const { return m_strSummary; }

protected:
    bool _OnPageFinish() override;

private:
    CCreateProjectWizard& m_wizard;
    std::string m_strSummary;
    wxTextCtrl* m_pSummary = nullptr;
};
