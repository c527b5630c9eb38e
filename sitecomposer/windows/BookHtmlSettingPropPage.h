/*
 * Declares the course-site settings page under page id PageBookHtmlSetting; it keeps the owning
 * wizard by reference and three control pointers that stay null until OnInitDialog creates them.
 */
#pragma once
// The course-site settings page "合成向导--课程网站设置".

#include "sitecomposer/windows/CompilerWizard.h"

#include "promptkit/ReusePropertyPage.h"

class wxButton;
class wxCheckBox;
class wxTextCtrl;

class CBookHtmlSettingPropPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    explicit CBookHtmlSettingPropPage(CCompilerWizard& wizard)
        : CReusePropertyPage(CCompilerWizardLogic::PageBookHtmlSetting, "合成向导--课程网站设置"),
          m_wizard(wizard)
    {
    }
    bool OnInitDialog() override;
    bool OnSetActive() override;
    long OnWizardNext() override;

private:
    // The wizard owns this page, so the reference outlives it.
    CCompilerWizard& m_wizard;
    wxCheckBox* m_pWithApply = nullptr;
    wxTextCtrl* m_pEdit = nullptr;
    wxButton* m_pBrowse = nullptr;
};
