#include "lecturecapture/windows/MainForm.h"

#include "desktop/SingleInstanceLock.h"
#include "foundation/Exception.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/Encoder.h"
#include "lecturecapture/Ferule.h"
#include "lecturecapture/ProjectSetting.h"
#include "lecturecapture/windows/ProjectForm.h"
#include "lecturecapture/windows/MsgBoxEx.h"
#include "lecturecapture/windows/ProjectSettingsDlg.h"
#include "uikit/UiWait.h"
#include "uikit/WxText.h"

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>

using Tamrovel::Ui::U8;

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

namespace {

// How long the start waits for the window manager to show the splash, and the main window, before
// it goes on.
constexpr auto kSplashPaintLimit = std::chrono::seconds(2);
constexpr auto kMainOnScreenLimit = std::chrono::seconds(10);

// frmSplash: a borderless box with the recorder's title in the middle of the screen, painted
// before the start goes on. It is not kept above other windows: the start's messages are owned by
// it and must stand above it.
wxFrame* ShowSplash()
{
    auto* splash = new wxFrame(nullptr, wxID_ANY, U8(kRecorderTitle), wxDefaultPosition, wxSize(420, 140),
                               wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR);
    splash->SetBackgroundColour(*wxWHITE);
    auto* text = new wxStaticText(splash, wxID_ANY, U8(kRecorderTitle));
    text->SetFont(text->GetFont().Scaled(1.4f));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer();
    sizer->Add(text, 0, wxALIGN_CENTER);
    sizer->AddStretchSpacer();
    splash->SetSizer(sizer);
    splash->Centre(wxBOTH);
    splash->SetCursor(*wxHOURGLASS_CURSOR);
    splash->Show();
    Ui::PaintOnScreen(splash, kSplashPaintLimit);
    return splash;
}

// The application-workspace colour: GTK has none and wx answers the window colour (white) for it,
// so the workspace takes the button-shadow grey, as Windows' classic scheme gives both alike.
wxColour ApplicationWorkspaceColour()
{
    const wxColour workspace = wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE);
    if (workspace != wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW))
        return workspace;
    return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
}

enum { ID_NEW = 6001, ID_OPEN, ID_CLOSE, ID_PROPERTIES, ID_EXIT, ID_WIZARD, ID_RECENT_NONE, ID_RECENT_FIRST };

}  // namespace

int RecorderMessageBox(wxWindow* owner, const std::string& text, int buttons, const std::vector<std::string>& captions)
{
    std::fprintf(stderr, "LectureCapture: %s\n", text.c_str());
    std::fflush(stderr);
    return MsgBoxEx(owner, text, buttons, kRecorderTitle, captions);
}

frmMain::frmMain(const fs::path& programFolder, std::unique_ptr<IEncoder> encoder, const std::string& commandLine)
    : wxFrame(nullptr, wxID_ANY, U8(kRecorderTitle)),
      m_programFolder(programFolder),
      m_pEncoder(std::move(encoder)),
      m_sCommandLine(commandLine),
      m_config(CAppInfo(programFolder / "LectureCapture"))
{
    SetBackgroundColour(ApplicationWorkspaceColour());
    SetSizer(new wxBoxSizer(wxVERTICAL));
    m_config.Load();
    BuildMenus();
    UpdateRecentFilesMenu();
    Bind(wxEVT_CLOSE_WINDOW, &frmMain::OnClose, this);
    // Without a window manager Maximize does nothing: the frame first takes the screen's work area.
    const int display = wxDisplay::GetFromWindow(this);
    SetSize(wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea());
    Maximize();
}

frmMain::~frmMain()
{
    // The project window gives up the encoder's reports before the encoder goes.
    DestroyChildren();
}

void frmMain::BuildMenus()
{
    // The form's menus are all hidden: a run offers none of their commands; the recent list is
    // kept in the file menu all the same.
    m_pFileMenu = new wxMenu;
    m_pFileMenu->Append(ID_NEW, U8("新建工程(&N)...\tCtrl+N"));
    m_pFileMenu->Append(ID_OPEN, U8("打开工程(&O)...\tCtrl+O"));
    m_pFileMenu->Append(ID_CLOSE, U8("关闭工程(&C)"));
    m_pFileMenu->AppendSeparator();
    m_pFileMenu->Append(ID_PROPERTIES, U8("工程属性(&P)..."));
    m_pFileMenu->AppendSeparator();
    auto* recent = new wxMenu;
    m_pNoRecentItem = recent->Append(ID_RECENT_NONE, U8("<无>"));
    for (size_t i = 0; i < CRecentFileList::kMenuItems; ++i)
        m_recentItems.push_back(recent->Append(ID_RECENT_FIRST + static_cast<int>(i), "-"));
    m_pFileMenu->AppendSubMenu(recent, U8("最近打开"));
    m_pFileMenu->AppendSeparator();
    m_pFileMenu->Append(ID_EXIT, U8("退出(&X)"));
    m_pMenuBar = std::make_unique<wxMenuBar>();
    m_pMenuBar->Append(m_pFileMenu, U8("文件(&F)"));
    auto* options = new wxMenu;
    m_pWizardItem = options->AppendCheckItem(ID_WIZARD, U8("启动时显示向导(&W)"));
    m_pWizardItem->Check(m_config.ShowProjectDialog);
    m_pMenuBar->Append(options, U8("选项(&O)"));
}

void frmMain::UpdateRecentFilesMenu()
{
    const std::vector<std::string> items = m_config.RecentFiles.MenuItems();
    for (size_t i = 0; i < m_recentItems.size(); ++i) {
        const bool used = i < items.size();
        m_recentItems[i]->SetItemLabel(used ? U8(items[i]) : wxString("-"));
        m_recentItems[i]->Enable(used);
    }
    m_pNoRecentItem->Enable(false);
}

void frmMain::AddRecentFile(const std::string& path)
{
    m_config.RecentFiles.Add(path);
    UpdateRecentFilesMenu();
}

void frmMain::OpenCommandLineProject()
{
    // The first activation: a box or dialog shown before the window manager has put the main window
    // on the screen may end up beneath it, where only a blind key answers it.
    Ui::PaintOnScreen(this, kMainOnScreenLimit);
    const std::string path = ParseRecorderCommandLine(m_sCommandLine);
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) {
        RecorderMessageBox(this, kInvalidProjectFileMessage, vbOKOnly | vbCritical);
        m_nExitCode = 1;
        ExitProgram();
        return;
    }
    OpenProjectFile(path);
}

bool frmMain::OpenProjectFile(const std::string& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        RecorderMessageBox(this, ProjectFileMissingMessage(path), vbOKOnly | vbCritical);
        return false;
    }
    if (!CloseProject())
        return false;
    frmProject* project = GetProjectWindow();
    CProjectSetting setting;
    setting.LoadFromFile(path);
    if (setting.PPTFile.empty()) {
        dlgProjectSettings dialog(this);
        dialog.SetProjectSetting(setting);
        dialog.SelectTab(dlgProjectSettings::tabPPTPath);
        dialog.ShowModal();
        if (!dialog.bResult)
            return false;
        setting = dialog.GetProjectSetting();
    }
    project->Show();
    GetSizer()->Layout();
    project->SetProjectSetting(setting);
    AddRecentFile(fs::absolute(path).string());
    // The preview box has a window of its own only now that the project window is shown.
    project->Logic().StartPreview();
    return true;
}

void frmMain::SetProjectConfig(frmProject* project, int iTab)
{
    if (!project)
        return;
    dlgProjectSettings dialog(this);
    dialog.SetProjectSetting(project->ProjectSetting());
    dialog.SelectTab(iTab);
    dialog.ShowModal();
    if (!dialog.bResult)
        return;
    project->SetProjectSetting(dialog.GetProjectSetting());
    project->Logic().StartPreview();
}

frmProject* frmMain::GetProjectWindow()
{
    if (!m_pProject) {
        m_pProject = new frmProject(this, *m_pEncoder);
        m_pProject->Hide();
        GetSizer()->Add(m_pProject, 1, wxEXPAND);
    }
    return m_pProject;
}

bool frmMain::ConfirmDiscardRecording(const std::string& action)
{
    if (!m_pProject || !m_pProject->IsShown() || !m_pProject->InRecording())
        return true;
    // The question waits with events: the recording's end and a close arriving meanwhile run after it.
    bool confirmed = false;
    m_pProject->Logic().RunWaiting(
        [&] { confirmed = RecorderMessageBox(this, ConfirmDiscardText(action), vbOKCancel | vbExclamation) == vbOK; });
    return confirmed;
}

bool frmMain::CloseProject()
{
    // The recording may have ended the program during the question.
    if (!ConfirmDiscardRecording("关闭工程") || m_bClosing)
        return false;
    if (m_pProject && m_pProject->IsShown())
        m_pProject->CloseWindow();
    return true;
}

void frmMain::ExitProgram()
{
    m_bExiting = true;
    Close(true);
}

void frmMain::RunHeldClose()
{
    Close(m_bExiting);
}

void frmMain::OnClose(wxCloseEvent& event)
{
    // A close during a wait of the project window would free the window under the wait: its
    // logic holds the close and runs it through these steps once the wait returned. A close
    // while another one is decided or done adds nothing.
    if (m_bClosing || (m_pProject && m_pProject->Logic().HoldClose())) {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    m_bClosing = true;
    // After the recording the project window ends the program itself: nothing more is asked.
    // A recording that ended during the question has ended the program all the same.
    if (!m_bExiting && event.CanVeto() && !ConfirmDiscardRecording("退出程序") && !m_bExiting) {
        m_bClosing = false;
        event.Veto();
        return;
    }
    if (m_pProject)
        m_pProject->CloseWindow();
    m_config.ShowProjectDialog = m_pWizardItem->IsChecked();
    try {
        m_config.Save();
    } catch (const CRunException& e) {
        RecorderMessageBox(this, e.what(), vbOKOnly | vbExclamation);
    }
    Destroy();
}

frmMain* StartMain(const std::string& commandLine, int& exitCode, std::unique_ptr<CSingleInstanceLock>* instanceLock)
{
    exitCode = 1;
    if (instanceLock) {
        // A lock that cannot be had (no runtime folder) is no reason to stop: this copy runs on.
        *instanceLock = std::make_unique<CSingleInstanceLock>("LectureCapture-" + wxGetUserId().utf8_string());
        if ((*instanceLock)->GetState() == CSingleInstanceLock::State::HeldByAnother)
            return nullptr;
    }
    wxFrame* splash = ShowSplash();
    const fs::path programFolder = GetRecorderProgramFolder();
    const std::string reason = CheckRequiredFiles(programFolder);
    if (reason.empty()) {
        for (const std::string& warning : CheckOptionalFiles(programFolder))
            RecorderMessageBox(splash, warning, vbOKOnly | vbExclamation);
        if (FeruleLib::LoadFerules(programFolder / "Cursors")) {
            auto* main = new frmMain(programFolder, CreateEncoder(), commandLine);
            splash->Destroy();
            main->Show();
            main->CallAfter([main] { main->OpenCommandLineProject(); });
            return main;
        }
    }
    RecorderMessageBox(splash, reason.empty() ? std::string(kCursorLoadFailedMessage) : StartupFailedMessage(reason),
                       vbOKOnly | vbCritical);
    splash->Destroy();
    return nullptr;
}

}  // namespace Tamrovel::Recorder
