#pragma once
// The application-website settings page: how the application website links to a course site.

#include "sitecomposer/CompilerWizardLogic.h"

#include <string>

class CApplySettingPageLogic {
public:
    enum Choice { ChoiceHtml = 1007, ChoiceClassroom = 1008, ChoiceCustom = 1018, ChoiceNone = 1017 };
    // What the page shows for a choice.
    struct View {
        std::string Explanation;
        bool EditShown = false;
        std::string EditText;
        bool ButtonShown = false;
        std::string ButtonLabel;
    };

    explicit CApplySettingPageLogic(const CCompilerWizardLogic& wizard) : m_wizard(wizard) {}

    bool IsShown() const { return !m_wizard.GetCommandLine().m_strApplyProject.empty(); }
    View Choose(Choice choice);
    Choice GetChoice() const { return m_choice; }
    // The edit's text taken into the results; a message keeps the page open.
    Tamrovel::Message Next(const std::string& editText);

    int m_nLinkMode = 0;
    std::string m_strBookProject;
    std::string m_strLinkUrl;

private:
    const CCompilerWizardLogic& m_wizard;
    Choice m_choice = ChoiceHtml;
};
