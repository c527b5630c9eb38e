#include "coursestudio/windows/StudioWxApp.h"

#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/SplashWindow.h"
#include "coursestudio/windows/StudioPictures.h"

#include "coursestore/AppInfo.h"
#include "foundation/FolderOps.h"
#include "foundation/HttpClient.h"
#include "uikit/FontSetUp.h"
#include "uikit/ProgramMain.h"
#include "uikit/ProgramWindows.h"
#include "uikit/TerminateRequest.h"
#include "uikit/WxLocale.h"

#include <string>
#include <vector>

bool CStudioWxApp::OnInit()
{
    // wx's catalog is read while the toolkit makes the first window; the frame puts it in place
    // before its menus.
    Tamrovel::Ui::BeginProgramLocale();
    Tamrovel::Ui::BeginFontSetUp();
    SelectVariant();
    Tamrovel::Ui::SetUpProgramWindows();
    // The course check at the opening is the first request.
    Tamrovel::Net::CHttpClient::BeginSetUp();
    // The splash, the tool bar's strips, the tree's and the first view's pictures, read meanwhile.
    PreloadStudioPictures({static_cast<unsigned>(CAuthoringVariant::Current().SplashPicture), 309, 322, 323, 136, 139,
                           140, 141, 339, 142, 326, 345, 324});
    Tamrovel::SetOpenWithChooser(&m_chooser);
    const std::vector<std::string>& args = Tamrovel::Ui::ProgramArguments();
    CAppInfo& settings = CAppInfo::GetInstance();
    settings.SetVariant(CAuthoringVariant::Current().Settings);
    // A copy killed while it wrote the user's AppInfo.ini left its temporary beside it.
    if (!settings.GetUserFolders().Settings.empty())
        Tamrovel::File::RemoveOrphanedTempFiles(settings.GetUserFolders().Settings, false);
    // Ended from outside, the program ends as when the teacher closes its window.
    Tamrovel::Ui::EndOnTerminate([this] {
        if (m_pApp && m_pApp->GetMainFrame())
            m_pApp->GetMainFrame()->Close(true);
    });
    m_pApp = std::make_unique<CCourseStudioApp>(settings, CCourseStudioApp::Options{});
    if (!m_pApp->InitInstance(args)) {
        Tamrovel::Ui::InstallProgramLocale();
        m_nExitCode = m_pApp->ExitedForOtherCopy() ? 0 : 1;
        m_pApp.reset();
        // OnRun then gives the exit status without a main loop.
        m_bStarted = false;
    }
    return true;
}

int CStudioWxApp::OnRun()
{
    if (!m_bStarted)
        return m_nExitCode;
    return wxApp::OnRun();
}

int CStudioWxApp::OnExit()
{
    m_pApp.reset();
    DropPreloadedStudioPictures();
    Tamrovel::SetOpenWithChooser(nullptr);
    return wxApp::OnExit();
}

int CStudioWxApp::FilterEvent(wxEvent& event)
{
    return CSplashWindow::PreTranslateAppMessage(event) ? Event_Processed : Event_Skip;
}
