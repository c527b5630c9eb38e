#pragma once
// The course-site settings page: an optional application website composed with the course site.

#include "sitecomposer/CompilerWizardLogic.h"

#include <string>

class CBookHtmlSettingPageLogic {
public:
    explicit CBookHtmlSettingPageLogic(const CCompilerWizardLogic& wizard) : m_wizard(wizard) {}

    bool IsShown() const { return m_wizard.GetCommandLine().m_nMode == ComposeCommandLine::ModeHtmlSite; }
    // The application-website project offered at first.
    std::string InitialApplyProject() const;
    Tamrovel::Message Next(bool composeWithApplySite, const std::string& applyProject);

    std::string m_strApplyProject;

private:
    const CCompilerWizardLogic& m_wizard;
};
