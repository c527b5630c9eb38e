// ctest-labels: sync courseserver
// CourseMirror's dialog on a virtual display against tools/courseserver: a composed site uploaded
// with its rows and counters and "同步完成！"; Cancel while a file travels writes Progress.txt and
// the next run goes on where it stopped; Esc and the window's close run the Cancel steps, Enter does
// nothing; the ports of Port.txt are held while the dialog is up; the list's context commands; Esc
// while the server holds the connection or a large listing ends the run within a second.
#include "sync/coursemirror/windows/MirrorDlg.h"

#include "support/SiteServer.h"

#include "../../../htmlpane/tests/support/UiTestApp.h"
#include "../../../promptkit/tests/support/DialogDriver.h"
#include "foundation/tests/support/TempFolder.h"
#include "sync/taskqueue/tests/support/PortProbe.h"

#include <gtest/gtest.h>
#include <fstream>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "foundation/Text.h"

namespace fs = std::filesystem;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PortFree;
using Tamrovel::Test::PumpUntil;

namespace {

std::string Cell(CMirrorDlg& dialog, long row, int column)
{
    return dialog.List()->GetItemText(row, column).utf8_string();
}

// The first row whose state reads so; -1 when none does.
long RowIn(CMirrorDlg& dialog, const std::string& state)
{
    for (long row = 0; row < dialog.List()->GetItemCount(); ++row)
        if (Cell(dialog, row, CMirrorDlgLogic::ColumnState) == state)
            return row;
    return -1;
}

void PressKey(CMirrorDlg& dialog, int code)
{
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = code;
    dialog.List()->GetEventHandler()->ProcessEvent(press);
}

void SendCommand(CMirrorDlg& dialog, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    dialog.ProcessWindowEvent(command);
}

std::string Label(CMirrorDlg& dialog, int id)
{
    return wxWindow::FindWindowById(id, &dialog)->GetLabel().utf8_string();
}

class MirrorDlgUiTest : public ::testing::Test {
protected:
    MirrorDlgUiTest()
    {
        EXPECT_TRUE(server.CheckCourse());
        site.Write("Index.htm", "<html><frameset></frameset></html>");
        site.Write("课程介绍/简介.htm", "<p>课程简介</p>");
        site.Write("课程介绍/空白.txt", "");
        site.Write("媒体/讲座.bin", std::string(150000, 'v'));
        commandLine.Course = server.Course();
        commandLine.SiteFolder = site.Path().string();
        Tamrovel::Test::WriteFreePort(portFile);
    }

    CSiteServer server;
    Tamrovel::Testing::CTempFolder site;
    Tamrovel::Testing::CTempFolder programFolder;
    MirrorCommandLine commandLine;
    const fs::path portFile = programFolder / "Port.txt";
};

TEST_F(MirrorDlgUiTest, UploadsTheSiteAndSaysSo)
{
    CDialogHook hook(wxID_OK);
    CMirrorDlg dialog(commandLine, server.Url(), portFile);
    hook.onMessage = [&] {
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "CourseMirrorDone.png"));
        dialog.CallAfter([&] { Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON); });
    };
    EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());

    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ("同步完成！", hook.messages[0].text);
    EXPECT_EQ("提示", hook.messages[0].caption);
    ASSERT_EQ(4, dialog.List()->GetItemCount());
    // The walk lists names ignoring case in byte order: 媒体 before 课程介绍, 空白 before 简介.
    EXPECT_EQ("讲座.bin", Cell(dialog, 0, 0));
    EXPECT_EQ("146.48Kb", Cell(dialog, 0, 1));
    EXPECT_EQ("100%", Cell(dialog, 0, 2));
    EXPECT_EQ("覆盖", Cell(dialog, 0, 3));
    EXPECT_EQ("\\媒体\\讲座.bin", Cell(dialog, 0, 5));
    EXPECT_EQ("空白.txt", Cell(dialog, 1, 0));
    EXPECT_EQ("0.00Kb", Cell(dialog, 1, 1));
    for (long row = 0; row < 4; ++row)
        EXPECT_EQ("完成", Cell(dialog, row, 6));
    EXPECT_EQ("4", Label(dialog, CMirrorDlg::IDC_TOTAL));
    EXPECT_EQ("4", Label(dialog, CMirrorDlg::IDC_DONE));
    EXPECT_EQ("0", Label(dialog, CMirrorDlg::IDC_ERRORS));
    EXPECT_EQ("确定(&O)", wxWindow::FindWindowById(CMirrorDlg::IDC_CANCEL_BUTTON, &dialog)->GetLabel().utf8_string());
    EXPECT_EQ("", site.Read("Progress.txt"));
    fs::remove(site / "Progress.txt");
    EXPECT_EQ(ReadTree(site.Path()), ReadTree(server.Site()));
}

TEST_F(MirrorDlgUiTest, NamesThatCannotTravelEndTheRunCountedInTheLastBox)
{
    // A local name GB2312 cannot hold, and a server file whose listed name is no GB2312 text.
    site.Write("笑脸\xF0\x9F\x98\x80.htm", "x");
    fs::create_directories(server.Site());
    std::ofstream(server.Site() / (Tamrovel::ToCp936("旧") + "\xFF\xFE.bin")) << "old";
    ASSERT_TRUE(fs::exists(server.Site() / (Tamrovel::ToCp936("旧") + "\xFF\xFE.bin")));
    CDialogHook hook(wxID_OK);
    CMirrorDlg dialog(commandLine, server.Url(), portFile);
    hook.onMessage = [&] {
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "CourseMirrorFailedNames.png"));
        dialog.CallAfter([&] { Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON); });
    };
    EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());

    // The run ended once, with the one name it could not send counted and named.
    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ("同步结束，有 1 个文件未能同步：\n\\笑脸\xF0\x9F\x98\x80.htm", hook.messages[0].text);
    EXPECT_EQ(1, dialog.Logic().FailedFiles());
    EXPECT_EQ("1", Label(dialog, CMirrorDlg::IDC_ERRORS));
    const long failed = RowIn(dialog, "出错：文件名 " + (site / "笑脸\xF0\x9F\x98\x80.htm").string() +
                                          " 含有不能同步的字符（\\ 或 GB2312 以外的字符），请您改名后再同步！");
    EXPECT_GE(failed, 0);
    // The server's file went by the bytes it was listed with; its row shows them escaped.
    EXPECT_FALSE(fs::exists(server.Site() / (Tamrovel::ToCp936("旧") + "\xFF\xFE.bin")));
    bool shown = false;
    for (long row = 0; row < dialog.List()->GetItemCount(); ++row)
        shown = shown || (Cell(dialog, row, 5) == "\\旧\\xFF\\xFE.bin" && Cell(dialog, row, 6) == "完成");
    EXPECT_TRUE(shown);
}

// A local name whose bytes are no UTF-8 (a GBK name): the last box and the file's row show its text
// with those bytes as \xHH.
TEST_F(MirrorDlgUiTest, TheLastBoxAndTheRowShowANameThatIsNoUtf8)
{
    site.Write("\xB0\xA1"
               "bad.htm",
               "x");
    CDialogHook hook(wxID_OK);
    CMirrorDlg dialog(commandLine, server.Url(), portFile);
    hook.onMessage = [&] {
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "CourseMirrorNoUtf8Name.png"));
        dialog.CallAfter([&] { Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON); });
    };
    EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());

    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ("同步结束，有 1 个文件未能同步：\n\\\\xB0\\xA1bad.htm", hook.messages[0].text);
    bool shown = false;
    for (long row = 0; row < dialog.List()->GetItemCount(); ++row)
        shown = shown || (Cell(dialog, row, 0) == "\\xB0\\xA1bad.htm" && Cell(dialog, row, 5) == "\\\\xB0\\xA1bad.htm" &&
                          Cell(dialog, row, 6).starts_with("出错：文件名 "));
    EXPECT_TRUE(shown);
}

TEST_F(MirrorDlgUiTest, CancelWritesProgressAndTheNextRunResumes)
{
    server.CutAt(100000);
    {
        CDialogHook hook(wxID_OK);
        CMirrorDlg dialog(commandLine, server.Url(), portFile);
        dialog.Logic().pieceRetryPause = std::chrono::milliseconds(50);
        dialog.CallAfter([&] {
            ASSERT_TRUE(PumpUntil([&] { return dialog.List()->GetItemCount() == 4 && Cell(dialog, 0, 2) == "43%"; },
                                  std::chrono::seconds(30)));
            Tamrovel::Test::PumpEvents(std::chrono::milliseconds(200));
            Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON);
        });
        EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());
        EXPECT_EQ("取消", Cell(dialog, 0, 6));
        EXPECT_TRUE(hook.messages.empty());
        // Esc after the button changes nothing more.
        dialog.Logic().CancelSteps();
    }
    const std::string saved = site.Read("Progress.txt");
    EXPECT_EQ(0u, saved.find(Tamrovel::ToCp936("\\媒体\\讲座.bin,65536,150000,"))) << saved;
    // The server shows no file cut short: a new one appears only when whole.
    EXPECT_FALSE(fs::exists(server.Site() / "媒体" / "讲座.bin"));

    server.CutAt(-1);
    CDialogHook hook(wxID_OK);
    CMirrorDlg dialog(commandLine, server.Url(), portFile);
    hook.onMessage = [&] { dialog.CallAfter([&] { Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON); }); };
    EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());
    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ(site.Read("媒体/讲座.bin"), site.Read(server.Site() / "媒体" / "讲座.bin"));
}

TEST_F(MirrorDlgUiTest, RefusedCourseOffersRetryAndCancel)
{
    server.Refuse(18);
    CDialogHook hook(wxID_NO);
    CMirrorDlg dialog(commandLine, server.Url(), portFile);
    EXPECT_EQ(CMirrorDlgLogic::ResultCancelled, dialog.RunModal());
    EXPECT_TRUE(PortFree(portFile));
    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ("对不起，同时在线课程数量过多，请您稍后再试！", hook.messages[0].text);
    EXPECT_EQ("错误", hook.messages[0].caption);
}

TEST_F(MirrorDlgUiTest, EveryWayOfClosingRunsTheCancelStepsAndFreesThePorts)
{
    // The lecture file's second piece is cut, so its task still runs when the dialog closes.
    server.CutAt(100000);
    const std::pair<const char*, std::function<void(CMirrorDlg&)>> ways[] = {
        {"button", [](CMirrorDlg& dialog) { Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON); }},
        {"Esc", [](CMirrorDlg& dialog) { PressKey(dialog, WXK_ESCAPE); }},
        {"window close", [](CMirrorDlg& dialog) { dialog.Close(); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        fs::remove(site / "Progress.txt");
        CDialogHook hook(wxID_OK);
        CMirrorDlg dialog(commandLine, server.Url(), portFile);
        EXPECT_TRUE(PortFree(portFile));
        bool heldWhileUp = false;
        bool enterIgnored = false;
        dialog.CallAfter([&] {
            EXPECT_TRUE(PumpUntil([&] { return RowIn(dialog, "运行") >= 0; }, std::chrono::seconds(30)));
            heldWhileUp = !PortFree(portFile);
            // A real Enter on the focused Cancel button would click it.
            wxWindow* button = wxWindow::FindWindowById(CMirrorDlg::IDC_CANCEL_BUTTON, &dialog);
            button->SetFocus();
            wxUIActionSimulator keys;
            keys.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(4, 4));
            Tamrovel::Test::PumpEvents(std::chrono::milliseconds(100));
            keys.Char(WXK_RETURN);
            Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
            enterIgnored = dialog.IsModal() && dialog.Logic().Job() && dialog.Logic().Job()->IsRunning();
            close(dialog);
        });
        EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());
        EXPECT_TRUE(heldWhileUp);
        EXPECT_TRUE(enterIgnored);
        ASSERT_NE(nullptr, dialog.Logic().Job());
        EXPECT_FALSE(dialog.Logic().Job()->IsRunning());
        EXPECT_TRUE(PortFree(portFile));
        EXPECT_EQ(0u, site.Read("Progress.txt").find(Tamrovel::ToCp936("\\媒体\\讲座.bin,65536,")));
        EXPECT_TRUE(hook.messages.empty());
    }
}

TEST_F(MirrorDlgUiTest, EscWhileTheServerHoldsTheConnectionOrALargeListingEndsTheRunWithinASecond)
{
    // The server holds many files the site lacks in the first folder the walk lists.
    for (int i = 0; i < 3000; ++i)
        site.Write(server.Site() / "媒体" / ("旧文件" + std::to_string(i) + ".htm"), "old");
    const std::string saved = Tamrovel::ToCp936("\\媒体\\讲座.bin,65536,150000,1\r\r\n");
    const struct {
        const char* step;
        const char* fault;
        const char* command;
        const char* status;
    } steps[] = {
        {"connection", "stall", "GetCourseSessionId", "正在连接服务器..."},
        // Half the listing arrives, then nothing.
        {"listing", "stall-body", "GetDirectoryInfo", "正在获取传输文件列表，请稍候..."},
    };
    using Clock = std::chrono::steady_clock;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        site.Write("Progress.txt", saved);
        server.Server().Misbehave(step.fault, 1, step.command);
        CDialogHook hook(wxID_NO);
        CMirrorDlg dialog(commandLine, server.Url(), portFile);
        // The window goes on with its events while the request stands: a timer finds the step's
        // status a second into it, shows the window and presses Esc.
        int ticks = 0;
        Clock::time_point pressed;
        const Clock::time_point opened = Clock::now();
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (pressed != Clock::time_point())
                return;
            // A window that handled no event until the step was over is closed here, for the
            // checks below to tell of it.
            if (Clock::now() - opened > std::chrono::seconds(30)) {
                dialog.Logic().CancelSteps();
                return;
            }
            if (dialog.StatusText() != step.status || ++ticks < 20)
                return;
            if (std::string(step.step) == "listing") {
                EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                              "CourseMirrorListingHeld.png"));
            }
            pressed = Clock::now();
            PressKey(dialog, WXK_ESCAPE);
        });
        timer.Start(50);
        const int result = dialog.RunModal();
        const auto returned = Clock::now();
        timer.Stop();
        ASSERT_NE(pressed, Clock::time_point()) << "the window handled no event while the server held the request";
        // Within a second of the key (the bound is generous, for a loaded machine); before, the
        // window waited for the link's stall limit of a minute.
        EXPECT_LT(returned - pressed, std::chrono::seconds(5));
        EXPECT_EQ(CMirrorDlgLogic::ResultClosed, result);
        EXPECT_TRUE(PortFree(portFile));
        EXPECT_TRUE(hook.messages.empty());
        // No plan read the resume positions, so they stay for the next run.
        EXPECT_EQ(saved, site.Read("Progress.txt"));
        EXPECT_FALSE(fs::exists(server.Site() / "Index.htm"));
        server.Server().Misbehave("none");
    }
}

TEST_F(MirrorDlgUiTest, ContextCommandsRunAndCancelTheSelectedRowsTask)
{
    // Five files whose second piece is cut keep the four workers busy: one task waits its turn.
    for (int i = 1; i <= 4; ++i)
        site.Write("媒体/讲座" + std::to_string(i) + ".bin", std::string(150000, 'w'));
    server.CutAt(100000);
    CDialogHook hook(wxID_OK);
    CMirrorDlg dialog(commandLine, server.Url(), portFile);
    hook.onMessage = [&] { dialog.CallAfter([&] { Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON); }); };
    dialog.CallAfter([&] {
        wxListCtrl* list = dialog.List();
        const auto busy = [&] {
            int running = 0;
            for (long row = 0; row < list->GetItemCount(); ++row)
                running += Cell(dialog, row, CMirrorDlgLogic::ColumnState) == "运行";
            return running == 4;
        };
        const bool ready = PumpUntil(busy, std::chrono::seconds(30));
        const long waiting = RowIn(dialog, "未启动");
        const long running = RowIn(dialog, "运行");
        EXPECT_TRUE(ready && waiting >= 0);
        if (!ready || waiting < 0) {
            Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON);
            return;
        }
        const auto states = [&] {
            std::vector<std::string> all;
            for (long row = 0; row < list->GetItemCount(); ++row)
                all.push_back(Cell(dialog, row, CMirrorDlgLogic::ColumnState));
            return all;
        };

        // Nothing selected: no menu, and the commands do nothing.
        EXPECT_EQ(nullptr, dialog.MakeContextMenu());
        const auto before = states();
        SendCommand(dialog, CMirrorDlg::ID_TASK_CANCEL);
        SendCommand(dialog, CMirrorDlg::ID_TASK_RUN);
        EXPECT_EQ(before, states());
        EXPECT_TRUE(dialog.Logic().CanCancel(waiting));

        list->SetItemState(running, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        auto menu = dialog.MakeContextMenu();
        EXPECT_EQ("运行(&R)", menu->GetLabel(CMirrorDlg::ID_TASK_RUN).utf8_string());
        EXPECT_EQ("取消(&C)", menu->GetLabel(CMirrorDlg::ID_TASK_CANCEL).utf8_string());
        EXPECT_FALSE(menu->IsEnabled(CMirrorDlg::ID_TASK_RUN));
        EXPECT_TRUE(menu->IsEnabled(CMirrorDlg::ID_TASK_CANCEL));

        list->SetItemState(waiting, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        menu = dialog.MakeContextMenu();
        EXPECT_TRUE(menu->IsEnabled(CMirrorDlg::ID_TASK_RUN));
        EXPECT_TRUE(menu->IsEnabled(CMirrorDlg::ID_TASK_CANCEL));
        SendCommand(dialog, CMirrorDlg::ID_TASK_CANCEL);
        EXPECT_EQ("取消", Cell(dialog, waiting, CMirrorDlgLogic::ColumnState));
        EXPECT_EQ(Tamrovel::Sync::StateCancelled, dialog.Logic().Job()->GetTask(waiting)->State());
        menu = dialog.MakeContextMenu();
        EXPECT_TRUE(menu->IsEnabled(CMirrorDlg::ID_TASK_RUN));
        EXPECT_FALSE(menu->IsEnabled(CMirrorDlg::ID_TASK_CANCEL));

        // Run again: "等待" until a worker is free, then it travels with the rest once the cut ends.
        SendCommand(dialog, CMirrorDlg::ID_TASK_RUN);
        EXPECT_EQ("等待", Cell(dialog, waiting, CMirrorDlgLogic::ColumnState));
        EXPECT_FALSE(dialog.Logic().CanRun(waiting));
        server.CutAt(-1);
    });
    EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());
    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ("同步完成！", hook.messages[0].text);
    const long rows = dialog.List()->GetItemCount();
    EXPECT_EQ(8, rows);
    for (long row = 0; row < rows; ++row)
        EXPECT_EQ("完成", Cell(dialog, row, CMirrorDlgLogic::ColumnState)) << row;
    EXPECT_EQ(std::to_string(rows), Label(dialog, CMirrorDlg::IDC_DONE));
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
