#pragma once
// The finish page without its window: the result text, Upload.ini for a site that carries an
// application website, CourseMirror started on the composed site, and the site opened in the
// desktop's browser.

#include "sitecomposer/BookHtmlSettingPageLogic.h"
#include "sitecomposer/CompilerWizardLogic.h"
#include "sitecomposer/ProgressPageLogic.h"
#include "sitecomposer/SelectDestDirPageLogic.h"

#include "coursestore/CourseInfo.h"
#include "desktop/ProgramStart.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// [Course] Id, Name and TeacherName into <target>/Upload.ini; CRunException when a write fails.
void WriteUploadIni(const std::string& target, const CourseInfo& info);

// What the connect wizard gave when the teacher finished it.
struct ConnectResult {
    std::string Server;
    std::string UserName;
    std::string Password;
    long CourseId = 0;
};

class CFinishPageLogic {
public:
    struct View {
        std::string ResultText;
        bool ViewButtonShown = false;
        bool SyncShown = false;
        bool SyncChecked = false;
    };
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    using Opener = std::function<bool(const std::filesystem::path& file)>;
    using InputLauncher = std::function<bool(const std::vector<std::string>& argv, const std::string& input)>;
    // Runs the connect wizard with the server and user name to offer; nothing when given up.
    using Connector = std::function<std::optional<ConnectResult>(const std::string& server, const std::string& userName)>;

    CFinishPageLogic(const CCompilerWizardLogic& wizard, const CProgressPageLogic& progress,
                     const CBookHtmlSettingPageLogic& bookHtml, const CSelectDestDirPageLogic& destDir);

    View OnSetActive() const;
    // Upload.ini and the synchronisation program; a message when something failed.
    Tamrovel::Message Finish(bool syncChecked);
    // The composition succeeded and the finish did what it had to (Upload.ini, the sync program).
    bool Succeeded() const { return m_progress.m_bSuccess && !m_bFinishFailed; }
    // The page's text of a composition that failed, each failure with its reason; empty after a
    // composition that succeeded.
    std::string CompositionFailure() const { return m_progress.m_bSuccess ? std::string() : OnSetActive().ResultText; }
    // Opens <target>/Index.htm (in the site window); a message when it could not be shown.
    Tamrovel::Message ViewResult();

    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    void SetInputLauncher(InputLauncher launcher) { m_inputLauncher = std::move(launcher); }
    void SetConnector(Connector connector) { m_connector = std::move(connector); }

private:
    std::string ApplyProject() const;
    // The classroom package handed to MirrorAgent after the connect wizard.
    Tamrovel::Message FinishClassroomPackage();

    const CCompilerWizardLogic& m_wizard;
    const CProgressPageLogic& m_progress;
    const CBookHtmlSettingPageLogic& m_bookHtml;
    const CSelectDestDirPageLogic& m_destDir;
    Launcher m_launcher;
    Opener m_opener;
    InputLauncher m_inputLauncher;
    Connector m_connector;
    bool m_bFinishFailed = false;
};
