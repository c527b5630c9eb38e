#include "coursestudio/windows/CourseStudioApp.h"

#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/CourseFileType.h"
#include "coursestudio/MediaCapabilities.h"
#include "coursestudio/OptionsDlgLogic.h"
#include "coursestudio/StartupChoice.h"
#include "coursestudio/windows/AboutDlg.h"
#include "coursestudio/windows/CourseFileDialog.h"
#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/OptionsDlg.h"
#include "coursestudio/windows/ServerAddressDlg.h"
#include "coursestudio/windows/SetTemplateDlg.h"
#include "coursestudio/windows/SplashWindow.h"
#include "coursestudio/windows/StartupDlg.h"
#include "coursestudio/windows/StudioPrompt.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseSession.h"
#include "desktop/SingleInstanceLock.h"
#include "foundation/Exception.h"
#include "promptkit/UiChannel.h"
#include "uikit/MessageBox.h"
#include "uikit/OpenDialogs.h"
#include "uikit/ProgramWindows.h"
#include "uikit/UiWait.h"
#include "uikit/WxLocale.h"
#include "uikit/WxText.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <optional>

using Tamrovel::Ui::U8;

using Tamrovel::CRunException;

namespace {

// A relative course path is taken from the folder the program was started in.
std::filesystem::path Absolute(const std::filesystem::path& path)
{
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    return failed ? path : absolute.lexically_normal();
}

}  // namespace

CCourseStudioApp* CCourseStudioApp::c_pApp = nullptr;

CCourseStudioApp::CCourseStudioApp(CAppInfo& settings, Options options)
    : m_settings(settings),
      m_options(std::move(options)),
      m_pPrompt(std::make_unique<CStudioPrompt>([this]() -> IViewHost* { return m_pMainFrame; },
                                                [this](std::string& name) { return ChooseTemplate(name); }))
{
    c_pApp = this;
    // The new-course wizard and the template choice of a course whose template is gone; tests put
    // their own in place.
    m_newCourse = [this] {
        std::filesystem::path project;
        if (CreateNewCourse(m_pMainFrame, m_settings, m_pPrompt.get(), project))
            OpenCourse(project);
    };
    m_chooseTemplate = [this](std::string& templateName) {
        CSetTemplateDlg dialog(m_pMainFrame, m_settings.GetSiteTemplates(), templateName);
        if (dialog.DoModal() != Tamrovel::Dialog::MFC::IDOK)
            return false;
        templateName = dialog.m_strTemplateName;
        return true;
    };
}

CCourseStudioApp::~CCourseStudioApp()
{
    m_instanceListener.Stop();
    if (m_pChannel)
        m_pChannel->Close();
    if (m_pMainFrame) {
        CloseCourse();
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
    }
    if (c_pApp == this)
        c_pApp = nullptr;
}

bool CCourseStudioApp::InitInstance(const std::vector<std::string>& args)
{
    const StudioCommandLine line = StudioCommandLine::Parse(args);
    const std::filesystem::path fileName = line.m_strFileName.empty() ? line.m_strFileName : Absolute(line.m_strFileName);

    // One copy a user: a second start hands its course to the first and ends.
    if (HandToRunningCopy(fileName))
        return false;

    CSplashWindow::EnableSplashScreen(line.m_bShowSplash);

    if (m_settings.GetServerURL().empty()) {
        Tamrovel::Ui::InstallProgramLocale();
        CServerAddressDlg dialog(nullptr, "http://");
        if (dialog.ShowModal() != wxID_OK)
            return false;
        try {
            m_settings.SetServerURL(dialog.Logic().m_strServerURL);
        } catch (const CRunException& failure) {
            // The address serves this run all the same.
            Tamrovel::Ui::ShowMessage(nullptr, {failure.what(), "提示", Tamrovel::MessageIcon::Warning});
        }
    }

    m_pMainFrame = new CMainFrame(*this);

    m_pMainFrame->SetTitle(U8(CAuthoringVariant::Current().MainTitle));
    m_pMainFrame->Maximize();
    // The frame shows over its splash drawn on the screen, never before it.
    CSplashWindow::WaitUntilOnScreen();
    // The window manager maps the frame while the course opens.
    Tamrovel::Ui::ShowFrameNow(m_pMainFrame, std::chrono::seconds(1));
    // The programs the frame waits for (composing, recording) stay above it.
    Tamrovel::Ui::OfferWindowToStartedPrograms(m_pMainFrame);
    RebuildRecentMenu();
    RunStartChoice(fileName);
    // The file type is written after the window is up: opening a course does not wait for it.
    if (m_options.RegisterFileType)
        m_pMainFrame->CallAfter([this] { RegisterCourseFileType(); });
    return true;
}

MediaSupport CCourseStudioApp::Media()
{
    if (!m_media)
        m_media = MediaSupport{CMediaCapabilities::HasPlayer(),
                               CMediaCapabilities::HasEncoder(m_settings.GetAppFolder())};
    return *m_media;
}

bool CCourseStudioApp::HandToRunningCopy(const std::filesystem::path& coursePath)
{
    if (m_options.InstanceName.empty())
        return false;
    const std::string name = m_options.InstanceName + "-" + wxGetUserId().utf8_string();
    m_pInstanceLock = std::make_unique<Tamrovel::CSingleInstanceLock>(name);
    const std::filesystem::path socket = CInstanceListener::SocketPath(name);
    if (m_pInstanceLock->GetState() == Tamrovel::CSingleInstanceLock::State::HeldByAnother) {
        // When the running copy does not answer, this one starts on its own.
        m_bHandedOver = !socket.empty() && SendToRunningInstance(socket, InstanceMessage{coursePath});
        return m_bHandedOver;
    }
    // A lock that could not be had is no reason to stop: this copy runs on its own, and listens
    // only while it holds the lock (the socket file of a copy that runs is never replaced).
    m_pChannel = std::make_unique<Tamrovel::Dialog::MFC::CUiChannel>();
    if (!socket.empty() && m_pInstanceLock->GetState() == Tamrovel::CSingleInstanceLock::State::Taken) {
        m_instanceListener.Listen(socket, [this](InstanceMessage message) {
            m_pChannel->Post([this, message = std::move(message)] { OnInstanceMessage(message); });
        });
    }
    return false;
}

void CCourseStudioApp::OnInstanceMessage(const InstanceMessage& message)
{
    FindAndActivate();
    if (message.CoursePath.empty())
        return;
    m_handedOver.push_back(message.CoursePath);
    OpenHandedOverCourses();
}

void CCourseStudioApp::OpenHandedOverCourses()
{
    if (m_handedOver.empty() || m_bOpeningHandedOver || !m_pMainFrame)
        return;
    // A course is not opened under a dialog: it waits until the dialog has closed.
    if (IsModalDialogShown()) {
        auto* retry = new wxTimer;
        retry->Bind(wxEVT_TIMER, [this, retry](wxTimerEvent&) {
            delete retry;
            if (Get() == this)
                OpenHandedOverCourses();
        });
        retry->StartOnce(250);
        return;
    }
    m_bOpeningHandedOver = true;
    const std::filesystem::path path = m_handedOver.front();
    m_handedOver.erase(m_handedOver.begin());
    OpenCourse(path);
    m_bOpeningHandedOver = false;
    if (!m_handedOver.empty())
        m_pMainFrame->CallAfter([this] { OpenHandedOverCourses(); });
}

bool CCourseStudioApp::IsModalDialogShown()
{
    const CCourseStudioApp* app = Get();
    if (app && app->m_pMainFrame && app->m_pMainFrame->IsCourseCheckPaused())
        return true;
    const wxEventLoopBase* main = wxTheApp ? wxTheApp->GetMainLoop() : nullptr;
    if (main && wxEventLoopBase::GetActive() && wxEventLoopBase::GetActive() != main)
        return true;
    return !Tamrovel::Ui::COpenDialogs::Get().Dialogs().empty();
}

bool CCourseStudioApp::FindAndActivate()
{
    if (!m_pMainFrame)
        return false;
    if (!m_pMainFrame->IsShown())
        m_pMainFrame->Show();
    if (m_pMainFrame->IsIconized())
        m_pMainFrame->Iconize(false);
    m_pMainFrame->Raise();
    // The dialog the teacher answers now comes to the front with the window.
    if (const auto& open = Tamrovel::Ui::COpenDialogs::Get().Dialogs(); !open.empty())
        open.back()->Raise();
    return true;
}

void CCourseStudioApp::RegisterCourseFileType()
{
    const std::filesystem::path data = CCourseFileType::UserDataFolder();
    const std::filesystem::path program = m_options.ProgramPath.empty() ? m_settings.GetModulePath()
                                                                        : m_options.ProgramPath;
    // The results are not reported: the program works without the file type.
    if (!data.empty() && !program.empty())
        CCourseFileType::Register(program, data, CAuthoringVariant::Current());
}

void CCourseStudioApp::RunStartChoice(const std::filesystem::path& fileName)
{
    StudioCommandLine line;
    line.m_strFileName = fileName;
    StartupChoice choice = StartupChoice::First(line, m_settings);
    // A course opened with the start comes up while the window manager still maps the frame.
    std::optional<CStudioPrompt::CNoStatusWait> noStatusWait(std::in_place, *m_pPrompt);
    if (choice.m_action == StartupChoice::Action::RunStartDialog) {
        noStatusWait.reset();
        std::vector<std::filesystem::path> recent;
        m_settings.GetRecentProjects(recent);
        CStartupDlg dialog(m_pMainFrame, recent, m_settings.GetProjectsFolder());
        const bool ok = RunModal([&] { return dialog.ShowModal(); }) == wxID_OK;
        choice = StartupChoice::AfterStartDialog(ok, dialog.Logic());
        try {
            StartupChoice::KeepStartDialogChoice(ok, dialog.Logic(), m_settings);
        } catch (const CRunException& failure) {
            Tamrovel::Ui::ShowMessage(m_pMainFrame, {failure.what(), "提示", Tamrovel::MessageIcon::Warning});
        }
    }
    if (choice.m_action == StartupChoice::Action::NewCourse)
        OnNewCourse();
    else if (choice.m_action == StartupChoice::Action::OpenCourse)
        OpenCourse(Absolute(choice.m_strCoursePath));
}

int CCourseStudioApp::RunModal(const std::function<int()>& show)
{
    if (!m_pMainFrame)
        return show();
    CMainFrame::CCourseCheckPause pause(*m_pMainFrame);
    return show();
}

bool CCourseStudioApp::OpenCourse(const std::filesystem::path& projectPath)
{
    // The page being edited is saved or dropped first; Cancel keeps the open course.
    if (IsCourseOpen() && m_pMainFrame && !m_pMainFrame->CanLeaveRightView(true))
        return false;
    CloseCourse();
    try {
        auto course = std::make_unique<CCourseSession>(projectPath, &m_settings, m_pPrompt.get());
        course->SetUserPrompt(m_pPrompt.get());
        if (!course->Open())
            return false;
        m_pCourse = std::move(course);
        m_pMainFrame->SetMessageText("正在载入信息...");
        m_pMainFrame->FillTree();
        // The idle text announces no work: it shows with the frame's next paint.
        m_pMainFrame->SetStatusText(U8("就绪"), 0);
        m_pMainFrame->StartCourseCheck();
        m_pMainFrame->SetTitle(U8(CAuthoringVariant::Current().CourseTitle(m_pCourse->GetCourseInfo().Name)));
        // The recent list is written once the course shows: the settings file is flushed to disk,
        // which on a busy machine takes longer than showing the course.
        m_pMainFrame->CallAfter([this, projectPath] {
            try {
                m_recent.Add(m_settings, projectPath);
            } catch (const CRunException& failure) {
                // The course stays open; the teacher learns that the list did not keep it.
                Tamrovel::Ui::ShowMessage(m_pMainFrame, {failure.what(), "提示", Tamrovel::MessageIcon::Warning});
            }
            RebuildRecentMenu();
        });
        return true;
    } catch (const CRunException& failure) {
        Tamrovel::Ui::ShowMessage(m_pMainFrame, {failure.what(), "错误", Tamrovel::MessageIcon::Error});
        return IsCourseOpen();
    }
}

void CCourseStudioApp::CloseCourse()
{
    if (!m_pCourse || !m_pCourse->IsOpen()) {
        m_pCourse.reset();
        return;
    }
    m_pMainFrame->StopCourseCheck();
    // The views let go of their sections before the tree frees the records.
    m_pMainFrame->LeaveToEmptyView();
    m_pMainFrame->ClearTree();
    m_pMainFrame->SetTitle(U8(CAuthoringVariant::Current().MainTitle));
    try {
        m_pCourse->Close();
    } catch (const CRunException& failure) {
        Tamrovel::Ui::ShowMessage(m_pMainFrame, {failure.what(), "错误", Tamrovel::MessageIcon::Error});
    }
    m_pCourse.reset();
}

bool CCourseStudioApp::IsCourseOpen() const
{
    return m_pCourse && m_pCourse->IsOpen();
}

void CCourseStudioApp::RebuildRecentMenu()
{
    m_recent.Rebuild(m_settings);
    if (!m_pMainFrame)
        return;
    wxMenu* menu = m_pMainFrame->RecentMenu();
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
    const auto& paths = m_recent.Paths();
    for (size_t i = 0; i < paths.size(); ++i)
        menu->Append(Tamrovel::Ui::WxCommandId(m_recent.CommandId(i)), U8(m_recent.MenuLabel(i)));
    m_pMainFrame->RecentMenuItem()->Enable(m_recent.IsMenuEnabled());
}

void CCourseStudioApp::OnNewCourse()
{
    if (m_newCourse)
        m_newCourse();
}

void CCourseStudioApp::OnOpenCourse()
{
    const std::filesystem::path chosen = ChooseCourseFile(m_pMainFrame, m_settings.GetProjectsFolder(true));
    if (!chosen.empty())
        OpenCourse(chosen);
}

void CCourseStudioApp::OnRecentCourse(int commandId)
{
    // The path kept for the entry, never the menu label (labels change "&" and "_").
    if (const auto path = m_recent.PathForCommand(commandId))
        OpenCourse(*path);
}

void CCourseStudioApp::OnChangePassword()
{
    if (IsCourseOpen())
        m_pCourse->ChangePassword();
}

void CCourseStudioApp::OnOptions()
{
    COptionsDlgLogic preset;
    preset.Preset(m_settings);
    COptionsDlg dialog(m_pMainFrame, preset);
    if (RunModal([&] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    try {
        dialog.Logic().Store(m_settings);
    } catch (const CRunException& failure) {
        Tamrovel::Ui::ShowMessage(m_pMainFrame, {failure.what(), "提示", Tamrovel::MessageIcon::Warning});
    }
}

void CCourseStudioApp::OnServerSettings()
{
    CServerAddressDlg dialog(m_pMainFrame, m_settings.GetServerURL());
    if (RunModal([&] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    try {
        m_settings.SetServerURL(dialog.Logic().m_strServerURL);
    } catch (const CRunException& failure) {
        Tamrovel::Ui::ShowMessage(m_pMainFrame, {failure.what(), "提示", Tamrovel::MessageIcon::Warning});
    }
}

void CCourseStudioApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainFrame, CAboutDlg::ProgramVersion());
    RunModal([&] { return dialog.ShowModal(); });
}

void CCourseStudioApp::OnMainFrameClosing(CMainFrame* frame)
{
    if (frame == m_pMainFrame)
        m_pMainFrame = nullptr;
}
