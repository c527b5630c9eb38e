/*
 * Works out what the finish page shows and does once composition has ended. The result text comes
 * from the progress page's success flag and error text, and the view and sync controls depend on
 * the command line's mode and the application project. Finish takes one of two paths. The
 * classroom-package path runs the connect wizard, saves the project, then starts MirrorAgent with
 * the password digest on standard input. The site path writes Upload.ini from the application
 * project's course info and starts CourseMirror. Failures after composition set m_bFinishFailed,
 * which Succeeded reads; the connector has no default, so the classroom path does nothing until it
 * is set.
 */
#include "sitecomposer/FinishPageLogic.h"

#include "serversession/LoginSession.h"

#include "coursestore/CourseProjectFile.h"
#include "desktop/FileType.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

namespace fs = std::filesystem;
using namespace Tamrovel;

void WriteUploadIni(const std::string& target, const CourseInfo& info)
{
    const CIniFile ini(fs::path(RemoveSeparator(target, '/')) / "Upload.ini");
    ini.WriteIniValue("Course", "Id", FormatText("%ld", info.Id));
    ini.WriteIniValue("Course", "Name", info.Name);
    ini.WriteIniValue("Course", "TeacherName", info.TeacherName);
}

// Only references are kept, so the four page logics must outlive this object; the three launch
// functions default to the desktop's program start and can be replaced.
CFinishPageLogic::CFinishPageLogic(const CCompilerWizardLogic& wizard, const CProgressPageLogic& progress,
                                   const CBookHtmlSettingPageLogic& bookHtml, const CSelectDestDirPageLogic& destDir)
    : m_wizard(wizard),
      m_progress(progress),
      m_bookHtml(bookHtml),
      m_destDir(destDir),
      m_launcher(StartProgram),
      m_opener([](const fs::path& file) { return OpenWithEditor(file); }),
      m_inputLauncher(StartProgramWithInput)
{
}

std::string CFinishPageLogic::ApplyProject() const
{
    // An application project given on the command line wins over the one chosen on the book HTML
    // settings page; the result is empty when neither is set.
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
    // For example, an HTML site run with no application project hides the sync box and leaves it
    // unchecked; every other successful run shows it checked.
    const bool htmlWithoutApplySite = line.m_nMode == ComposeCommandLine::ModeHtmlSite && ApplyProject().empty();
    view.SyncShown = view.SyncChecked = !htmlWithoutApplySite;
    return view;
}

Tamrovel::Message CFinishPageLogic::Finish(bool syncChecked)
{
    // After a failed composition there is nothing to finish, and m_bFinishFailed stays as it was.
    if (!m_progress.m_bSuccess)
        return {};
    // A classroom package ignores the application project, and with sync unchecked it returns no
    // message.
    if (m_wizard.GetCommandLine().m_nMode == ComposeCommandLine::ModeClassroomPackage)
        return syncChecked ? FinishClassroomPackage() : Tamrovel::Message{};
    const std::string apply = ApplyProject();
    // Without an application project neither Upload.ini nor the sync program is made.
    if (apply.empty())
        return {};
    CCourseProjectFile project;
    project.SetFileName(apply);
    project.Read();
    const CourseInfo info = project.GetCourseInfo();
    // Only CRunException is turned into a message here; any other exception leaves Finish.
    try {
        WriteUploadIni(m_destDir.m_strDestDir, info);
    } catch (const CRunException& e) {
        m_bFinishFailed = true;
        return {e.what(), "提示", Tamrovel::MessageIcon::Warning};
    }
    // Upload.ini is written even when sync is unchecked.
    if (!syncChecked)
        return {};
    const fs::path mirror = m_wizard.GetProgramFolder() / "CourseMirror";
    // Four arguments, so that a comma in a name or the folder cannot split them differently.
    if (!m_launcher({mirror.string(), std::to_string(info.Id), info.Name, info.TeacherName, m_destDir.m_strDestDir})) {
        m_bFinishFailed = true;
        return {"无法启动同步程序 " + mirror.string() + " ！", "提示", Tamrovel::MessageIcon::Warning};
    }
    return {};
}

Tamrovel::Message CFinishPageLogic::ViewResult()
{
    const fs::path index = fs::path(RemoveSeparator(m_destDir.m_strDestDir, '/')) / "Index.htm";
    if (!m_opener(index))
        return {"无法打开合成结果 " + index.string() + " ！", "提示", Tamrovel::MessageIcon::Warning};
    return {};
}

// With no connector, or when the connect wizard is given up, this returns no message and does not
// mark the finish as failed.
Tamrovel::Message CFinishPageLogic::FinishClassroomPackage()
{
    CCourseProjectFile project;
    project.SetFileName(m_wizard.GetCommandLine().m_strBookProject);
    project.Read();
    const std::string server = project.GetSynchroServer().empty() ? "http://" : project.GetSynchroServer();
    if (!m_connector)
        return {};
    const std::optional<ConnectResult> connected = m_connector(server, project.GetSynchroUserName());
    if (!connected)
        return {};
    project.SetSynchroServer(connected->Server);
    project.SetSynchroUserName(connected->UserName);
    // The project is written before the "|" check, so it keeps what the teacher entered even when
    // the launch is refused; a failed write is reported only after a successful launch, as
    // information, and does not set m_bFinishFailed.
    const bool saved = project.Write();

    const std::string packageFile = AppendSeparator(m_destDir.m_strDestDir, '/') + "Ini.ktp";
    // MirrorAgent splits its argument at "|": a field holding one would shift the others.
    for (const auto& [field, name] : {std::pair{connected->Server, "服务器地址"},
                                      std::pair{connected->UserName, "用户名"}, std::pair{packageFile, "合成目录"}}) {
        if (field.find('|') != std::string::npos) {
            m_bFinishFailed = true;
            return {std::string(name) + "中含有“|”，无法启动同步程序，请您修改后重新合成。", "提示",
                    Tamrovel::MessageIcon::Warning};
        }
    }
    std::string digest;
    try {
        digest = CLoginSession::MakePasswordDigest(connected->Password);
    } catch (const CRunException& e) {
        m_bFinishFailed = true;
        return {e.what(), "提示", Tamrovel::MessageIcon::Warning};
    }
    // The digest is a secret: it goes on standard input, never on the command line.
    const fs::path agent = m_wizard.GetProgramFolder() / "MirrorAgent";
    const std::string argument = SyncCommandLine(connected->Server, packageFile, 0, connected->UserName, "-",
                                                 connected->CourseId);
    // The digest goes on standard input as one line ending in a newline.
    if (!m_inputLauncher({agent.string(), argument}, digest + "\n")) {
        m_bFinishFailed = true;
        return {"无法启动同步程序 " + agent.string() + " ！", "提示", Tamrovel::MessageIcon::Warning};
    }
    if (!saved)
        return {"同步程序已启动，但服务器地址和用户名无法保存到课程工程文件：" + project.GetLastError(), "提示",
                Tamrovel::MessageIcon::Information};
    return {};
}
