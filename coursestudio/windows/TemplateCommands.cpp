/*
 * Runs three template commands: choosing the course's template, downloading one with the WebFetch
 * child process, and previewing one. Each starts with a modal dialog and stops there when it is
 * not confirmed with OK. The download answers true only when WebFetch started and ended with
 * status 0.
 */
#include "coursestudio/windows/TemplateCommands.h"

#include "coursestudio/windows/BookTreeView.h"

#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestudio/TemplateDlgLogic.h"
#include "coursestudio/windows/DownloadTemplateDlg.h"
#include "coursestudio/windows/SetTemplateDlg.h"
#include "coursestudio/windows/TemplatePreviewDlg.h"
#include "uikit/WxText.h"
#include "coursestore/AppInfo.h"
#include "desktop/ChildProcess.h"
#include "coursestore/CourseSession.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/AtomicFile.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"
#include "uikit/UiWait.h"
#include "uikit/MessageBox.h"

using Tamrovel::Ui::U8;

namespace fs = std::filesystem;
using namespace Tamrovel::Dialog::MFC;

void RunSetTemplateCommand(wxWindow* parent, CCourseSession& session, CBookTreeView& tree)
{
    CSetTemplateDlg dialog(parent, session.GetAppInfo().GetSiteTemplates(), session.GetTemplateName());
    if (dialog.DoModal() != IDOK)
        return;
    // The tree gets the chosen name and a callback that stores it in the session, handing back
    // what SetTemplateName returns.
    tree.SetTemplate(dialog.m_strTemplateName,
                     [&session](const std::string& name) { return session.SetTemplateName(name); });
}

bool RunDownloadTemplateCommand(wxWindow* parent, CAppInfo& appInfo)
{
    std::string name;
    {
        // The dialog is scoped so that it is gone before the download starts.
        CDownloadTemplateDlg dialog(parent, appInfo);
        dialog.m_strType = CAuthoringVariant::Current().TemplateType;
        if (dialog.DoModal() != IDOK)
            return false;
        name = dialog.m_strName;
    }
    // The name from the server becomes one folder of the user's templates folder, never a path;
    // the installation's copy of a template stays as shipped, the user's is read over it.
    if (!IsPlainName(name))
        return false;
    const fs::path local = appInfo.GetSiteTemplates().GetTemplateFolder(name);
    // Only an existing folder with something in it asks; a missing or empty one is fetched into
    // without a question.
    if (Tamrovel::File::IsFolder(local) && !Tamrovel::File::IsFolderEmpty(local) &&
        Tamrovel::Ui::ShowMessage(
            parent,
            {Tamrovel::FormatText("%s已经存在，是否继续更新？", name.c_str()), "提示", Tamrovel::MessageIcon::Question},
            Tamrovel::MessageButtons::YesNo) != Tamrovel::MessageAnswer::Yes)
        return false;
    std::error_code error;
    // The error is not looked at, so a folder that cannot be made is not reported at this step.
    fs::create_directories(appInfo.GetUserTemplatesFolder(), error);

    // WebFetch's reason for a failure is what it writes; it goes to a file of our own.
    const Tamrovel::File::CTemporaryFolder scratch(Tamrovel::File::ScratchTargetFor("WebFetch"), std::nothrow);
    // Without a scratch folder the log path stays empty and no reason is read afterwards.
    const fs::path log = scratch.IsValid() ? scratch / "WebFetch.log" : fs::path();
    Tamrovel::CChildProcess webFetch;
    // Starts at 1, so a process that never started is neither success (0) nor cancel (2).
    int exitCode = 1;
    bool started = webFetch.Start(WebFetchArgv(appInfo.GetAppFolder(), appInfo.GetServerURL(),
                                               appInfo.GetUserTemplatesFolder(), name,
                                               CAuthoringVariant::Current().TemplateType),
                                  log);
    if (started) {
        // The wait blocks the user's input but keeps the windows painted.
        webFetch.Wait(std::chrono::milliseconds(0), exitCode, Tamrovel::Ui::DispatchPaintEvents);
    }
    std::string reason = log.empty() ? std::string() : Tamrovel::File::ReadWholeFile(log);
    if (started && exitCode == 0)
        return true;
    if (exitCode == 2)
        return false;  // cancelled by the user in WebFetch's own window
    // Strips every "WebFetch: " prefix and the spaces round the text; an empty reason is shown as
    // "无法启动WebFetch".
    reason = Tamrovel::Trim(Tamrovel::ReplaceAll(reason, "WebFetch: ", ""));
    Tamrovel::Ui::ShowMessage(
        parent, {TemplateText::DownloadFailed + (reason.empty() ? std::string("无法启动WebFetch") : reason), "错误",
                 Tamrovel::MessageIcon::Error});
    return false;
}

void RunPreviewTemplateCommand(wxWindow* parent, CCourseSession& session)
{
    const CSiteTemplates templates = session.GetAppInfo().GetSiteTemplates();
    // The preview is of the course's current template, read from the installation's and the user's
    // templates.
    CTemplatePreviewDlg dialog(parent, templates.GetPreviewPath(session.GetTemplateName()));
    dialog.DoModal();
}
