#pragma once
// The target page: the folder the composition writes into.

#include "sitecomposer/CompilerWizardLogic.h"

#include <string>

class CSelectDestDirPageLogic {
public:
    explicit CSelectDestDirPageLogic(const CCompilerWizardLogic& wizard) : m_wizard(wizard) {}

    // LastDir of the project, else <program folder>/Projects/<course>/合成.
    std::string InitialDir() const;
    // Whether this page is the first of the run (a classroom package): then no Back.
    bool IsFirstPage() const;
    // The page Back leads to (0: the page before).
    unsigned BackTarget() const;
    Tamrovel::Message Next(const std::string& dir);
    // A folder chosen in the folder browser, as the edit shows it (no trailing separator).
    static std::string ChosenFolderText(const std::string& folder);

    std::string m_strDestDir;

private:
    const CCompilerWizardLogic& m_wizard;
};
