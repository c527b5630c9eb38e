// CourseStudio's dialogs and heartbeat on a virtual display: what the options, server-address and
// password dialogs store or refuse, and the course check closing a course the server refuses (after
// an editor's save that was under way).
#include "support/EditorPage.h"
#include "support/StudioUiKit.h"

#include "coursestudio/windows/AboutDlg.h"
#include "coursestudio/windows/ChangePasswordDlg.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/CourseFileDialog.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/OptionsDlg.h"
#include "coursestudio/windows/ServerAddressDlg.h"
#include "coursestudio/windows/SplashWindow.h"
#include "coursestudio/windows/StudioPictures.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"
#include "../../promptkit/tests/support/ScreenCapture.h"

#include "coursestore/CourseSession.h"
#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/EditorCommands.h"
#include "coursestudio/EditorSave.h"
#include "foundation/StringUtil.h"
#include "foundation/AtomicFile.h"
#include "foundation/Text.h"
#include "uikit/FrameOnScreen.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace fs = std::filesystem;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PumpUntil;
using namespace std::chrono_literals;

namespace {

void SetText(wxWindow* dialog, int id, const char* text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString::FromUTF8(text));
}

std::string Text(wxWindow* dialog, int id)
{
    return static_cast<wxTextCtrl*>(dialog->FindWindow(id))->GetValue().utf8_string();
}

// Starts the program on the kit's folder without a course.
CMainFrame& Start(CStudioUiKit& kit)
{
    CDialogHook none(wxID_OK, [](wxDialog*) { return int(wxID_CANCEL); });
    EXPECT_TRUE(kit.App().InitInstance({"-nologo"}));
    return *kit.App().GetMainFrame();
}

}  // namespace

TEST(StudioDialogsUiTest, OptionsStoreTheStartChoiceAndTheOfficeQuestion)
{
    CStudioUiKit kit("ShowStartupDlg=1\r\n");
    CMainFrame& frame = Start(kit);
    bool shown = false;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) -> int {
        EXPECT_NE(dynamic_cast<COptionsDlg*>(dialog), nullptr);
        dialog->CallAfter([&, dialog] {
            shown = true;
            auto* showDialog = static_cast<wxRadioButton*>(dialog->FindWindow(COptionsDlg::IDC_SHOW_DIALOG));
            auto* loadLast = static_cast<wxRadioButton*>(dialog->FindWindow(COptionsDlg::IDC_LOAD_LAST));
            auto* query = static_cast<wxCheckBox*>(dialog->FindWindow(COptionsDlg::IDC_QUERY_OFFICE));
            // Preset from the settings: the start dialog is shown, Office imports ask.
            EXPECT_TRUE(showDialog->GetValue());
            EXPECT_TRUE(query->GetValue());
            loadLast->SetValue(true);
            query->SetValue(false);
            Click(dialog, wxID_OK);
        });
        return int(wxID_NONE);
    });
    frame.RunCommand(CMainFrame::ID_OPTIONS);
    EXPECT_TRUE(shown);
    const CAppInfo stored(kit.ProgramFolder() / "CourseStudio", kit.Settings().GetUserFolders());
    EXPECT_FALSE(stored.GetShowStartupDlg());
    EXPECT_FALSE(stored.GetQueryUserSaveOfficeAsHtml());
}

TEST(StudioDialogsUiTest, ServerAddressIsRefusedUntilItIsHttpThenStoredTrimmedInLowerCase)
{
    CStudioUiKit kit;
    CMainFrame& frame = Start(kit);
    int step = 0;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) -> int {
        EXPECT_NE(dynamic_cast<CServerAddressDlg*>(dialog), nullptr);
        dialog->CallAfter([&, dialog] {
            SetText(dialog, CServerAddressDlgLogic::IdServerURL, "   ");
            Click(dialog, wxID_OK);
            SetText(dialog, CServerAddressDlgLogic::IdServerURL, "https://example.org/");
            Click(dialog, wxID_OK);
            // Both refusals kept the dialog open.
            EXPECT_TRUE(dialog->IsModal());
            step = 1;
            SetText(dialog, CServerAddressDlgLogic::IdServerURL, "  HTTP://Server.Example.ORG/  ");
            Click(dialog, wxID_OK);
        });
        return int(wxID_NONE);
    });
    frame.RunCommand(CMainFrame::ID_SERVER_SETTINGS);
    EXPECT_EQ(step, 1);
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[0].text, "请您填写服务器地址！");
    EXPECT_EQ(hook.messages[1].text, "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。");
    EXPECT_EQ(hook.messages[1].caption, "提示");
    EXPECT_EQ(CAppInfo(kit.ProgramFolder() / "CourseStudio", kit.Settings().GetUserFolders()).GetServerURL(),
              "http://server.example.org/");
}

TEST(StudioDialogsUiTest, PasswordDialogChecksInOrderAndLimitsTheEdits)
{
    CStudioUiKit kit;
    CMainFrame& frame = Start(kit);
    CChangePasswordDlg dialog(&frame);
    CDialogHook hook(wxID_OK);
    std::vector<std::string> confirmations;
    dialog.CallAfter([&] {
        using L = CChangePasswordDlgLogic;
        Click(&dialog, wxID_OK);  // all empty
        SetText(&dialog, L::IdOldPassword, "old-secret");
        Click(&dialog, wxID_OK);
        SetText(&dialog, L::IdNewPassword, "abcde");
        Click(&dialog, wxID_OK);
        SetText(&dialog, L::IdConfirmPassword, "abcdX");
        Click(&dialog, wxID_OK);
        confirmations.push_back(Text(&dialog, L::IdConfirmPassword));
        SetText(&dialog, L::IdConfirmPassword, "abcde");
        Click(&dialog, wxID_OK);
        // 21 characters typed: the edit keeps 20 bytes.
        SetText(&dialog, L::IdNewPassword, "abcdefghijklmnopqrstu");
        confirmations.push_back(Text(&dialog, L::IdNewPassword));
        SetText(&dialog, L::IdNewPassword, "abcdef");
        SetText(&dialog, L::IdConfirmPassword, "abcdef");
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    std::vector<std::string> texts;
    for (const auto& message : hook.messages)
        texts.push_back(message.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"请您填写原密码！", "请您填写新密码！", "请您填写确认新密码！",
                                               "两次输入密码不一致，请您重新输入！",
                                               "为了保障您的课程的安全，密码不得低于6位!"}));
    EXPECT_EQ(confirmations, (std::vector<std::string>{"", "abcdefghijklmnopqrst"}));
    EXPECT_EQ(dialog.Logic().m_strNewPassword, "abcdef");
    // No password shows in a title or a message.
    for (const auto& message : hook.messages)
        EXPECT_EQ(message.text.find("abcde"), std::string::npos);
}

// 修改密码 and 服务器设置 open with the keyboard in their first edit box, not on 确定, so that what
// the teacher types first lands there.
TEST(StudioDialogsUiTest, PasswordAndServerDialogsOpenWithTheFocusInTheFirstEditBox)
{
    CStudioUiKit kit;
    CMainFrame& frame = Start(kit);
    CChangePasswordDlg password(&frame);
    CServerAddressDlg server(&frame, "http://server.example.org/");
    const struct {
        wxDialog* dialog;
        int firstEdit;
        const char* shot;
    } dialogs[] = {
        {&password, CChangePasswordDlgLogic::IdOldPassword, "coursestudio-change-password-focus.png"},
        {&server, CServerAddressDlgLogic::IdServerURL, "coursestudio-server-address-focus.png"},
    };
    for (const auto& [dialog, firstEdit, shot] : dialogs) {
        wxWindow* focus = nullptr;
        bool shown = false;
        dialog->CallAfter([&, dialog = dialog, shot = shot] {
            PumpUntil([&] { return dialog->IsShownOnScreen() && wxWindow::FindFocus(); }, 10s);
            PumpUntil([] { return false; }, 300ms);
            focus = wxWindow::FindFocus();
            shown = Tamrovel::Test::SaveScreenArea(dialog->GetScreenRect(),
                                                   fs::path(SUITE_BINARY_DIR) / "screenshots" / shot);
            dialog->EndModal(wxID_CANCEL);
        });
        dialog->ShowModal();
        SCOPED_TRACE(shot);
        EXPECT_TRUE(shown);
        EXPECT_EQ(focus, dialog->FindWindow(firstEdit));
    }
}

TEST(StudioDialogsUiTest, RefusedHeartbeatTellsWhyThenEmptiesTheTree)
{
    CStudioUiKit kit("ShowStartupDlg=1\r\nCourseCheckInterval=300\r\n");
    {
        CDialogHook none(wxID_OK, [](wxDialog*) { return int(wxID_CANCEL); });
        ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    }
    CMainFrame& frame = *kit.App().GetMainFrame();
    ASSERT_TRUE(kit.App().IsCourseOpen());
    // An accepted check keeps the course open and the timer going.
    ASSERT_TRUE(PumpUntil([&] { return kit.CheckLog().size() >= 2; }, 20s));
    EXPECT_TRUE(kit.App().IsCourseOpen());
    EXPECT_EQ(kit.CheckLog().back().substr(0, 7), "1001,8,");
    // The period was read as the course opened: a later change of the settings does not stretch it.
    const std::string ini = kit.ReadIni();
    ASSERT_NE(ini.find("CourseCheckInterval=300\r\n"), std::string::npos);
    // Written beside the running program (the kit's WriteIni would replace the settings it holds).
    Tamrovel::File::WriteWholeFile(kit.ProgramFolder() / "AppInfo.ini",
                                   Tamrovel::ToCp936(Tamrovel::ReplaceAll(
                                       ini, "CourseCheckInterval=300\r\n",
                                       "CourseCheckInterval=" + std::to_string(CCourseSession::CheckInterval) + "\r\n")));
    const size_t seen = kit.CheckLog().size();
    ASSERT_TRUE(PumpUntil([&] { return kit.CheckLog().size() >= seen + 2; }, 20s));

    // Refused: the session's message shows while the tree still holds the course; Cancel closes it.
    CDialogHook hook(wxID_CANCEL);
    size_t rowsWhileTold = 0;
    hook.onMessage = [&] { rowsWhileTold = frame.GetBookTreeView()->GetCount(); };
    kit.SetCourseValue("Refuse", "8");
    ASSERT_TRUE(PumpUntil([&] { return !kit.App().IsCourseOpen(); }, 20s));
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_FALSE(hook.messages.front().text.empty());
    EXPECT_GE(rowsWhileTold, 3u);  // school, course, teacher and the sections
    EXPECT_EQ(frame.GetBookTreeView()->GetCount(), 0u);
    EXPECT_FALSE(frame.IsCourseCheckRunning());
    EXPECT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewEmpty)));
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                 "coursestudio-closed-by-heartbeat.png"));
}

TEST(StudioDialogsUiTest, HeartbeatWaitsWhileADialogOfTheProgramIsOpen)
{
    CStudioUiKit kit("ShowStartupDlg=1\r\nCourseCheckInterval=200\r\n");
    {
        CDialogHook none(wxID_OK, [](wxDialog*) { return int(wxID_CANCEL); });
        ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    }
    CMainFrame& frame = *kit.App().GetMainFrame();
    const size_t before = kit.CheckLog().size();
    bool pausedWhileOpen = true;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) -> int {
        dialog->CallAfter([&, dialog] {
            PumpUntil([] { return false; }, 1s);
            pausedWhileOpen = !frame.IsCourseCheckRunning() && kit.CheckLog().size() == before;
            dialog->EndModal(wxID_CANCEL);
        });
        return int(wxID_NONE);
    });
    frame.RunCommand(CMainFrame::ID_OPTIONS);
    EXPECT_TRUE(pausedWhileOpen);
    EXPECT_TRUE(frame.IsCourseCheckRunning());
}

// The editor's save lets timers through while pictures come and while it waits on its panes: a
// course refused meanwhile is closed only once the save has written the page through the section
// it was given and has ended.
TEST(StudioDialogsUiTest, CourseRefusedDuringTheEditorsSaveClosesAfterTheSave)
{
    CStudioUiKit kit("ShowStartupDlg=1\r\nCourseCheckInterval=100\r\n");
    {
        CDialogHook none(wxID_OK, [](wxDialog*) { return int(wxID_CANCEL); });
        ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    }
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeView& tree = *frame.GetBookTreeView();
    CBookTreeLogic& logic = tree.GetLogic();
    int pageItem = CBookTreeLogic::NoItem;
    for (int child : logic.GetChildren(logic.GetRootItem())) {
        if (logic.GetNode(child)->GetType() == NodeContentPage) {
            pageItem = child;
            break;
        }
    }
    ASSERT_NE(pageItem, CBookTreeLogic::NoItem);
    tree.SelectItem(tree.GetTreeItem(pageItem));
    ASSERT_TRUE(PumpUntil([&] { return tree.GetSelectedNode() == logic.GetNode(pageItem); }, 5s));
    const fs::path pageFile = fs::path(tree.GetSelectedNode()->GetContentPath());
    CEditorView* const opened = EditSelectedPage(frame);
    ASSERT_NE(opened, nullptr);
    CEditorView& editor = *opened;

    // Two pictures that take seconds each to come, and a line to find in the saved page.
    std::string body;
    ASSERT_TRUE(editor.GetEditorContent(body));
    ASSERT_TRUE(editor.SetEditorContent(body + "<p>保存中途的检查</p>" +
                                        PictureSnippet(kit.Server().Url("test/trickle?bytes=15&n=1")) +
                                        PictureSnippet(kit.Server().Url("test/trickle?bytes=15&n=2"))));

    // Once the save box shows, the server refuses the course; the box stays up for many periods of
    // the check, and the save waits on the panes after it.
    bool refusing = false, heldDuringSave = true, saved = false;
    size_t checksAtRefusal = 0;
    wxTimer watcher;
    watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (saved)
            return;
        if (!refusing) {
            if (!Tamrovel::Test::ShownJobBox("保存"))
                return;
            refusing = true;
            checksAtRefusal = kit.CheckLog().size();
            kit.SetCourseValue("Refuse", "8");
        }
        heldDuringSave = heldDuringSave && kit.App().IsCourseOpen() && !frame.IsCourseCheckRunning() &&
                         kit.CheckLog().size() == checksAtRefusal;
    });
    watcher.Start(50);
    CDialogHook hook(wxID_CANCEL);
    int toldBeforeSaved = 0;
    hook.onMessage = [&] {
        if (!saved || ReadPageText(pageFile).find("保存中途的检查") == std::string::npos)
            ++toldBeforeSaved;
    };
    frame.RunCommand(CMainFrame::ID_SAVE);
    saved = true;
    watcher.Stop();
    ASSERT_TRUE(refusing);
    EXPECT_TRUE(heldDuringSave);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_TRUE(kit.App().IsCourseOpen());
    const std::string page = ReadPageText(pageFile);
    EXPECT_NE(page.find("保存中途的检查"), std::string::npos);
    EXPECT_EQ(page.find("test/trickle"), std::string::npos);  // both pictures came into res

    // The check goes on after the save: refused, told, and the course closes.
    ASSERT_TRUE(PumpUntil([&] { return !kit.App().IsCourseOpen(); }, 20s));
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_EQ(toldBeforeSaved, 0);
    EXPECT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewEmpty)));
}

TEST(StudioDialogsUiTest, WithoutAServerAddressTheStartAsksAndCancelEndsIt)
{
    CStudioUiKit kit;
    kit.WriteIni("[SysInfo]\r\nShowStartupDlg=0\r\n");
    int asked = 0;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        EXPECT_NE(dynamic_cast<CServerAddressDlg*>(dialog), nullptr);
        ++asked;
        return int(wxID_CANCEL);
    });
    EXPECT_FALSE(kit.App().InitInstance({"-nologo"}));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(kit.App().GetMainFrame(), nullptr);
}

TEST(StudioDialogsUiTest, CourseWhoseServerIsDownLeavesTheProgramUsableWithoutACourse)
{
    CStudioUiKit kit;
    kit.Server().Stop();
    // The session offers Retry and Cancel; Cancel gives up the course, not the program.
    CDialogHook hook(wxID_CANCEL, [](wxDialog*) { return int(wxID_CANCEL); });
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    ASSERT_FALSE(hook.messages.empty());
    // The box says it in the suite's words; libcurl's English stays in the log.
    EXPECT_EQ(hook.messages[0].text.rfind("无法连接服务器：127.0.0.1:", 0), 0u) << hook.messages[0].text;
    EXPECT_EQ(hook.messages[0].text.find("connect"), std::string::npos) << hook.messages[0].text;
    EXPECT_FALSE(kit.App().IsCourseOpen());
    CMainFrame& frame = *kit.App().GetMainFrame();
    EXPECT_TRUE(frame.IsShown());
    EXPECT_FALSE(frame.IsCourseCheckRunning());
    EXPECT_EQ(frame.GetTitle().utf8_string(), "砚湖课程开发系统2006课程网站开发工具");
}

TEST(StudioDialogsUiTest, TheOpenCourseFileDialogHasItsChineseTitle)
{
    CStudioUiKit kit;
    std::string title;
    bool shot = false;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (!chooser)
            return int(wxID_CANCEL);
        // GTK's file dialog passes the hook twice (its own ShowModal and wxDialog's).
        if (!title.empty())
            return int(wxID_NONE);
        title = chooser->GetMessage().utf8_string();
        chooser->CallAfter([&, chooser] {
            Tamrovel::Test::PumpUntilShownOnScreen(chooser, chooser->GetSize());
            PumpUntil([] { return false; }, 500ms);
            // The whole screen: GTK's own dialog has no size wx knows, and the window manager's
            // title bar stands above it.
            shot = Tamrovel::Test::SaveScreenArea(wxRect(wxPoint(0, 0), wxGetDisplaySize()),
                                                  fs::path(SUITE_BINARY_DIR) / "screenshots" / "OpenCourseFileDialog.png");
            chooser->EndModal(wxID_CANCEL);
        });
        return int(wxID_NONE);
    });
    EXPECT_TRUE(ChooseCourseFile(nullptr, kit.ProgramFolder()).empty());
    EXPECT_EQ(title, "打开课程");
    EXPECT_TRUE(shot);
}

// 文件 > 打开课程 before any course exists starts in the user's projects folder, and in the same
// folder, made again, when the user removed it.
TEST(StudioDialogsUiTest, OpenCourseStartsInTheProjectsFolder)
{
    CStudioUiKit kit("ShowStartupDlg=0\r\n");
    const fs::path projects = kit.Settings().GetProjectsFolder();
    ASSERT_TRUE(fs::is_directory(projects)) << "no projects folder for the user";
    EXPECT_FALSE(fs::exists(kit.ProgramFolder() / "Projects")) << "the program folder is not written";
    ASSERT_TRUE(kit.App().InitInstance({"-nologo"}));
    ASSERT_FALSE(kit.App().IsCourseOpen());
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "shipped");
        if (removed)
            fs::remove(projects);
        bool entered = false;
        Tamrovel::Test::FileDialogOffer offer;
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
            if (!chooser)
                return int(wxID_CANCEL);
            // GTK's file dialog passes the hook twice (its own ShowModal and wxDialog's).
            if (std::exchange(entered, true))
                return int(wxID_NONE);
            chooser->CallAfter([&, chooser] {
                offer = Tamrovel::Test::ReadFileDialog(chooser, removed ? fs::path()
                                                                        : fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                              "OpenCourseInProjects.png");
                chooser->EndModal(wxID_CANCEL);
            });
            return int(wxID_NONE);
        });
        kit.App().OnOpenCourse();
        EXPECT_TRUE(offer.shown);
        EXPECT_EQ(offer.folder, projects);
        EXPECT_FALSE(kit.App().IsCourseOpen());
    }
}

// The start goes on without events once the splash is up (the frame is made, the course opened):
// the splash is on the screen, painted, before the frame shows, and it goes after its time.
TEST(StudioDialogsUiTest, TheSplashIsPaintedOnTheScreenBeforeTheFrameShows)
{
    CStudioUiKit kit;
    // Shown as the frame is being made: its parent is not on the screen yet.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "CourseStudio");
    CSplashWindow::EnableSplashScreen(true);
    CSplashWindow::ShowSplash(frame);
    ASSERT_NE(CSplashWindow::Current(), nullptr);
    // What the start does before it shows the frame.
    CSplashWindow::WaitUntilOnScreen();
    // Where the server shows it: the toolkit learns the window manager's placement only from an
    // event, and none has been dispatched.
    const wxRect area = Tamrovel::Ui::FrameOnScreen(*CSplashWindow::Current());
    // What the display shows now, no event dispatched since: the splash's picture.
    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / "StudioSplash.png";
    ASSERT_TRUE(Tamrovel::Test::SaveScreenArea(area, png));
    const wxImage shown(wxString(png.string()), wxBITMAP_TYPE_PNG);
    const wxImage picture = LoadStudioPicture(static_cast<unsigned>(CAuthoringVariant::Current().SplashPicture))
                                .ConvertToImage();
    ASSERT_TRUE(shown.IsOk());
    ASSERT_EQ(shown.GetSize(), picture.GetSize());
    const long differing = Tamrovel::Test::DifferingPixels(shown, picture);
    EXPECT_LT(differing * 10, static_cast<long>(picture.GetWidth()) * picture.GetHeight())
        << differing << " of " << picture.GetWidth() * picture.GetHeight() << " pixels differ from the splash";
    EXPECT_TRUE(PumpUntil([] { return CSplashWindow::Current() == nullptr; }, 5s));
    CSplashWindow::EnableSplashScreen(false);
    frame->Destroy();
}

TEST(StudioDialogsUiTest, SplashGoesAtTheFirstKeyWhichDoesNothingElseAndAboutShowsTheBuild)
{
    CStudioUiKit kit;
    CMainFrame& frame = Start(kit);
    CSplashWindow::EnableSplashScreen(true);
    CSplashWindow::ShowSplash(&frame);
    ASSERT_NE(CSplashWindow::Current(), nullptr);
    EXPECT_EQ(CSplashWindow::Current()->GetClientSize(), wxSize(480, 300));
    wxKeyEvent key(wxEVT_KEY_DOWN);
    EXPECT_TRUE(CSplashWindow::PreTranslateAppMessage(key));
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    EXPECT_FALSE(CSplashWindow::PreTranslateAppMessage(key));
    // Left alone, it goes after its time.
    CSplashWindow::ShowSplash(&frame);
    EXPECT_TRUE(PumpUntil([] { return CSplashWindow::Current() == nullptr; }, 5s));
    CSplashWindow::EnableSplashScreen(false);

    EXPECT_EQ(CAboutDlg::BuildText(""), "Build: ");
    CDialogHook hook(wxID_OK, [](wxDialog* dialog) {
        auto* about = dynamic_cast<CAboutDlg*>(dialog);
        EXPECT_NE(about, nullptr);
        if (about) {
            EXPECT_EQ(about->m_strBuild, "Build: " + CAboutDlg::ProgramVersion());
            EXPECT_FALSE(CAboutDlg::ProgramVersion().empty());
        }
        return int(wxID_OK);
    });
    frame.RunCommand(CMainFrame::ID_APP_ABOUT);
}

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
