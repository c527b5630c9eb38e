/*
 * Declares the wizard page for the application-website settings, registered under PageApplySetting
 * with its title; it keeps the owning wizard by reference and raw pointers to its controls, each
 * null until set.
 */
#pragma once
// The application-website settings page "合成向导--申报网站设置".

#include "sitecomposer/windows/CompilerWizard.h"

#include "promptkit/ReusePropertyPage.h"

class wxButton;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CApplySettingPropPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    explicit CApplySettingPropPage(CCompilerWizard& wizard)
        : CReusePropertyPage(CCompilerWizardLogic::PageApplySetting, "合成向导--申报网站设置"),
          m_wizard(wizard)
    {
    }
    bool OnInitDialog() override;
    bool OnSetActive() override;
    long OnWizardNext() override;

private:
    void Choose(CApplySettingPageLogic::Choice choice);
    void OnButton();

    // The wizard owns this page through a unique_ptr, so the reference stays valid for the page's
    // whole life.
    CCompilerWizard& m_wizard;
    wxStaticText* m_pExplain = nullptr;
    wxTextCtrl* m_pEdit = nullptr;
    wxButton* m_pButton = nullptr;
    wxRadioButton* m_pHtml = nullptr;
};
