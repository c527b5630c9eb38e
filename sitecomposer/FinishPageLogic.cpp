#include "sitecomposer/FinishPageLogic.h"

#include "coursestore/CourseProjectFile.h"
#include "coursestore/FileType.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using namespace Tamrovel;

std::string MirrorCommandLine(const CourseInfo& info, const std::string& target)
{
    return FormatText("%ld,%s,%s,%s", info.Id, info.Name.c_str(), info.TeacherName.c_str(), target.c_str());
}

void WriteUploadIni(const std::string& target, const CourseInfo& info)
{
    const CIniFile ini(fs::path(RemoveSeparator(target, '/')) / "Upload.ini");
    ini.WriteIniValue("Course", "Id", FormatText("%ld", info.Id));
    ini.WriteIniValue("Course", "Name", info.Name);
    ini.WriteIniValue("Course", "TeacherName", info.TeacherName);
}

bool StartProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // Not waited for; a thread of its own collects the ended program.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

CFinishPageLogic::CFinishPageLogic(const CCompilerWizardLogic& wizard, const CProgressPageLogic& progress,
                                   const CBookHtmlSettingPageLogic& bookHtml, const CSelectDestDirPageLogic& destDir)
    : m_wizard(wizard),
      m_progress(progress),
      m_bookHtml(bookHtml),
      m_destDir(destDir),
      m_launcher(StartProgram),
      m_opener([](const fs::path& file) { return OpenWithEditor(file); })
{
}

std::string CFinishPageLogic::ApplyProject() const
{
    const std::string& fromArgument = m_wizard.GetCommandLine().m_strApplyProject;
    return fromArgument.empty() ? m_bookHtml.m_strApplyProject : fromArgument;
}

CFinishPageLogic::View CFinishPageLogic::OnSetActive() const
{
    View view;
    const ComposeCommandLine& line = m_wizard.GetCommandLine();
    if (!m_progress.m_bSuccess) {
        view.ResultText = "合成出现如下错误:\n" + m_progress.m_strError;
        return view;
    }
    // A composer that succeeded may still have something to say (sections it could not name).
    view.ResultText = "合成成功完成！";
    if (!m_progress.m_strError.empty())
        view.ResultText += "\n" + m_progress.m_strError;
    view.ViewButtonShown = !line.IsClassroomPackageRun();
    const bool htmlWithoutApplySite = line.m_nMode == ComposeCommandLine::ModeHtmlSite && ApplyProject().empty();
    view.SyncShown = view.SyncChecked = !htmlWithoutApplySite;
    return view;
}

WizardMessage CFinishPageLogic::Finish(bool syncChecked)
{
    if (!m_progress.m_bSuccess || m_wizard.GetCommandLine().m_nMode != ComposeCommandLine::ModeHtmlSite)
        return {};
    const std::string apply = ApplyProject();
    if (apply.empty())
        return {};
    CCourseProjectFile project;
    project.SetFileName(apply);
    project.Read();
    const CourseInfo info = project.GetCourseInfo();
    try {
        WriteUploadIni(m_destDir.m_strDestDir, info);
    } catch (const CRunException& e) {
        m_bFinishFailed = true;
        return {e.what(), WizardMessage::Exclamation};
    }
    if (!syncChecked)
        return {};
    const fs::path mirror = m_wizard.GetProgramFolder() / "CourseMirror";
    if (!m_launcher({mirror.string(), MirrorCommandLine(info, m_destDir.m_strDestDir)})) {
        m_bFinishFailed = true;
        return {"无法启动同步程序 " + mirror.string() + " ！", WizardMessage::Exclamation};
    }
    return {};
}

WizardMessage CFinishPageLogic::ViewResult()
{
    const fs::path index = fs::path(RemoveSeparator(m_destDir.m_strDestDir, '/')) / "Index.htm";
    if (!m_opener(index))
        return {"无法打开合成结果 " + index.string() + " ！", WizardMessage::Exclamation};
    return {};
}
