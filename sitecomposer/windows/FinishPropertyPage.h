#pragma once
// The finish page "合成向导--完成".

#include "sitecomposer/windows/CompilerWizard.h"
#include "sitecomposer/windows/SiteWindow.h"

#include "promptkit/ReusePropertyPage.h"

#include <wx/weakref.h>

class wxButton;
class wxCheckBox;
class wxTextCtrl;

class CFinishPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    explicit CFinishPropertyPage(CCompilerWizard& wizard);
    ~CFinishPropertyPage() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnWizardFinish() override;
    void OnViewResult();
    CFinishPageLogic& Logic() { return m_logic; }
    // The school the connect wizard opens its session for (the settings' SchoolName unless set).
    void SetSchoolName(const std::string& school) { m_strSchoolName = school; }
    wxTextCtrl* ResultText() const { return m_pResult; }
    // The site window "查看合成结果" opened; null before, or once it is gone.
    CSiteWindow* SiteWindow() const { return m_pSite; }

private:
    CCompilerWizard& m_wizard;
    CFinishPageLogic m_logic;
    std::string m_strSchoolName;
    wxTextCtrl* m_pResult = nullptr;
    wxCheckBox* m_pSync = nullptr;
    wxButton* m_pView = nullptr;
    wxWeakRef<CSiteWindow> m_pSite;
};
