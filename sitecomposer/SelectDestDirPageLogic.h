#pragma once
// The target page: the folder the composition writes into.

#include "sitecomposer/BookHtmlSettingPageLogic.h"
#include "sitecomposer/CompilerWizardLogic.h"

#include <string>

class CSelectDestDirPageLogic {
public:
    // bookHtml: the course-site settings page, whose choice may add an application website.
    explicit CSelectDestDirPageLogic(const CCompilerWizardLogic& wizard,
                                     const CBookHtmlSettingPageLogic* bookHtml = nullptr)
        : m_wizard(wizard),
          m_pBookHtml(bookHtml)
    {
    }

    // LastDir of the project when it is an absolute path, else <program folder>/Projects/<course>/合成.
    std::string InitialDir() const;
    // The line under the folder that says where the proposed folder comes from: the course's
    // settings carry it from wherever the course was composed last, maybe a colleague's desktop.
    // Empty for the default folder.
    std::string ProposalNote() const;
    // Why dir cannot be the target (no text: it can): none given, or a folder that lies in the
    // folder of a project the run composes or holds it. Composing there would copy the course into
    // itself and replace its files.
    Tamrovel::Message Refusal(const std::string& dir) const;
    // The question to ask before the composition writes into dir (no text: none): a folder that
    // holds files of its own, not an earlier composition of this suite, is named and asked about.
    // A refused folder is not asked about, and a run with an application website asks nothing:
    // Next refuses such a folder.
    Tamrovel::Message TargetQuestion(const std::string& dir) const;
    // Whether this page is the first of the run (a classroom package): then no Back.
    bool IsFirstPage() const;
    // The page Back leads to (0: the page before).
    unsigned BackTarget() const;
    // The refusal (Refusal's, or a folder an application website of this run cannot go into), or
    // the target accepted and remembered in the course's projects.
    Tamrovel::Message Next(const std::string& dir);
    // Whether the run composes an application website into the target.
    bool ComposesApplicationSite() const;
    // A folder chosen in the folder browser, as the edit shows it (no trailing separator).
    static std::string ChosenFolderText(const std::string& folder);

    std::string m_strDestDir;

private:
    const CCompilerWizardLogic& m_wizard;
    const CBookHtmlSettingPageLogic* m_pBookHtml;
};
