#pragma once
// The finish page "合成向导--完成".

#include "sitecomposer/windows/CompilerWizard.h"

#include "promptkit/ReusePropertyPage.h"

class wxButton;
class wxCheckBox;
class wxTextCtrl;

class CFinishPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    explicit CFinishPropertyPage(CCompilerWizard& wizard);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnWizardFinish() override;
    void OnViewResult();
    CFinishPageLogic& Logic() { return m_logic; }
    // The school the connect wizard opens its session for (the settings' SchoolName unless set).
    void SetSchoolName(const std::string& school) { m_strSchoolName = school; }
    wxTextCtrl* ResultText() const { return m_pResult; }

private:
    CCompilerWizard& m_wizard;
    CFinishPageLogic m_logic;
    std::string m_strSchoolName;
    wxTextCtrl* m_pResult = nullptr;
    wxCheckBox* m_pSync = nullptr;
    wxButton* m_pView = nullptr;
};
