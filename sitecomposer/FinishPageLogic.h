#pragma once
// The finish page without its window: the result text, Upload.ini for a site that carries an
// application website, CourseMirror started on the composed site, and the site opened in the
// desktop's browser.

#include "sitecomposer/BookHtmlSettingPageLogic.h"
#include "sitecomposer/CompilerWizardLogic.h"
#include "sitecomposer/ProgressPageLogic.h"
#include "sitecomposer/SelectDestDirPageLogic.h"

#include "coursestore/CourseInfo.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// CourseMirror's argument: "Id,Name,TeacherName,target folder".
std::string MirrorCommandLine(const CourseInfo& info, const std::string& target);
// [Course] Id, Name and TeacherName into <target>/Upload.ini; CRunException when a write fails.
void WriteUploadIni(const std::string& target, const CourseInfo& info);
// Starts the program by argv without waiting for it; false when it cannot be started.
bool StartProgram(const std::vector<std::string>& argv);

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

    CFinishPageLogic(const CCompilerWizardLogic& wizard, const CProgressPageLogic& progress,
                     const CBookHtmlSettingPageLogic& bookHtml, const CSelectDestDirPageLogic& destDir);

    View OnSetActive() const;
    // Upload.ini and the synchronisation program; a message when something failed.
    WizardMessage Finish(bool syncChecked);
    // The composition succeeded and the finish did what it had to (Upload.ini, the sync program).
    bool Succeeded() const { return m_progress.m_bSuccess && !m_bFinishFailed; }
    // Opens <target>/Index.htm (in the site window); a message when it could not be shown.
    WizardMessage ViewResult();

    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

private:
    std::string ApplyProject() const;

    const CCompilerWizardLogic& m_wizard;
    const CProgressPageLogic& m_progress;
    const CBookHtmlSettingPageLogic& m_bookHtml;
    const CSelectDestDirPageLogic& m_destDir;
    Launcher m_launcher;
    Opener m_opener;
    bool m_bFinishFailed = false;
};
