// ctest-labels: courseserver
// MirrorAgent's dialog on a virtual display against tools/courseserver: a sample package uploaded,
// every row "完成", the counters right and "同步完成！"; every way of closing mid-run stops the job,
// ends without the box and frees the ports held from the dialog's start, and the node it left
// unfinished is sent again by the next pass until one ends with every byte on the server. Esc while
// a list of many sections is planned ends the run at once.
#include "sync/mirroragent/windows/SyncDlg.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "serversession/tests/support/LoginServer.h"
#include "sync/taskqueue/tests/support/PortProbe.h"

#include "foundation/Text.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Whether the first row's task runs: its row says so, or that the task tries again.
bool FirstRowRuns(CSyncDlg* dialog)
{
    if (dialog->List()->GetItemCount() == 0)
        return false;
    const std::string status = dialog->List()->GetItemText(0, 4).utf8_string();
    return status == "运行" || status.find("正在重试") != std::string::npos;
}

class SyncDlgTest : public ::testing::Test {
protected:
    SyncDlgTest() : work(Tamrovel::Test::MakeTempFolder("syncdlg"))
    {
        WriteAll(server.Server().DataDir() / "BookData" / "101" / "Data" / "DataBase" / "Book" / "NodeList.xml",
                 "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\"/></Book>");
        std::string nodes;
        for (int i = 1; i <= 6; ++i) {
            nodes += "<Node Id=\"" + std::to_string(i) + "\" Title=\"第" + std::to_string(i) +
                     "节\" ContentSize=\"70000\"/>";
            WriteAll(work / "pkg" / "Data" / "Courseware" / "Book" / std::to_string(i) / "讲义.bin",
                     std::string(65537, 'x'));
        }
        WriteAll(work / "pkg" / "Data" / "DataBase" / "Book" / "NodeList.xml",
                 ToCp936("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">" + nodes + "</Node></Book>"));
        WriteAll(work / "pkg" / "KTSkin" / "Book" / "Css" / "Page.css", "body{}");
        fs::create_directories(work / "tmp");
        line.serverUrl = server.Url();
        line.packageFile = (work / "pkg" / "Ini.ktp").string();
        line.direction = 0;
        line.userName = "teacher";
        line.passwordDigest = CLoginSession::MakePasswordDigest("secret1");
        line.courseId = 101;
        Tamrovel::Test::WriteFreePort(portFile);
    }

    CLoginServer server;
    fs::path work;
    // A new dialog shown and connected; true once it showed its first message box.
    bool RunUntilABox(CSyncDlg*& dialog, const Tamrovel::Test::CDialogHook& hook)
    {
        dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
        dialog->Show();
        dialog->Connect();
        return Tamrovel::Test::PumpUntil([&] { return !hook.messages.empty(); }, std::chrono::seconds(120));
    }

    // The run ended by a close: the window hidden, the job stopped, the ports free, and no box.
    void ExpectClosedWithoutABox(CSyncDlg* dialog, const Tamrovel::Test::CDialogHook& hook)
    {
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_FALSE(dialog->Job()->IsRunning());
        EXPECT_TRUE(Tamrovel::Test::PortFree(portFile));
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(hook.messages.empty());
        EXPECT_FALSE(dialog->IsComplete());
    }

    SyncCommandLine line;
    fs::path portFile = work / "Port.txt";
};

TEST_F(SyncDlgTest, UploadReachesCompletionWithRowsAndCounters)
{
    Tamrovel::Test::CDialogHook hook;
    CSyncDlg* dialog = nullptr;
    ASSERT_TRUE(RunUntilABox(dialog, hook));
    EXPECT_EQ(hook.messages[0].text, "同步完成！");
    EXPECT_EQ(hook.messages[0].caption, "提示");
    EXPECT_TRUE(dialog->IsComplete());
    EXPECT_EQ(dialog->Total(), 6);
    EXPECT_EQ(dialog->Done(), 6);
    EXPECT_EQ(dialog->Errors(), 0);
    ASSERT_EQ(dialog->List()->GetItemCount(), 6);
    for (long row = 0; row < 6; ++row) {
        EXPECT_EQ(dialog->List()->GetItemText(row, 4).utf8_string(), "完成") << row;
        EXPECT_EQ(dialog->List()->GetItemText(row, 3).utf8_string(), "100%") << row;
        EXPECT_EQ(dialog->List()->GetItemText(row, 2).utf8_string(), "添加") << row;
    }
    EXPECT_EQ(dialog->List()->GetItemText(0, 1).utf8_string(), "68.36KB");
    EXPECT_TRUE(fs::exists(server.Server().DataDir() / "BookData" / "101" / "Data" / "Courseware" / "Book" / "KTSkin" /
                           "Book" / "Css" / "Page.css"));
    Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                 "mirroragent-done.png"));
    dialog->Closing(wxID_OK);
    dialog->Destroy();
}

TEST_F(SyncDlgTest, EveryWayOfClosingMidRunStopsTheJobWithoutTheBoxAndFreesThePorts)
{
    // Every node file piece is cut, so the job is still running when the dialog closes.
    WriteAll(server.Server().DataDir() / "BookData" / "CutAt.txt", "100");
    const auto key = [](CSyncDlg* dialog, int code) {
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = code;
        dialog->List()->GetEventHandler()->ProcessEvent(press);
    };
    const std::pair<const char*, std::function<void(CSyncDlg*)>> ways[] = {
        {"button", [](CSyncDlg* dialog) { Tamrovel::Test::Click(dialog, wxID_CANCEL); }},
        {"Esc", [&](CSyncDlg* dialog) { key(dialog, WXK_ESCAPE); }},
        {"Enter", [&](CSyncDlg* dialog) { key(dialog, WXK_RETURN); }},
        {"window close", [](CSyncDlg* dialog) { dialog->Close(); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        Tamrovel::Test::CDialogHook hook;
        auto* dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
        EXPECT_TRUE(Tamrovel::Test::PortFree(portFile));
        dialog->Show();
        EXPECT_FALSE(Tamrovel::Test::PortFree(portFile)) << "held from the dialog's start";
        dialog->Connect();
        // No pass gets the first node's file through: each one plans it again and runs it.
        ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return FirstRowRuns(dialog); }, std::chrono::seconds(60)));
        close(dialog);
        ExpectClosedWithoutABox(dialog, hook);
        dialog->Destroy();
    }

    // The link mended, the next pass completes and the server holds every byte.
    fs::remove(server.Server().DataDir() / "BookData" / "CutAt.txt");
    Tamrovel::Test::CDialogHook hook;
    CSyncDlg* dialog = nullptr;
    ASSERT_TRUE(RunUntilABox(dialog, hook));
    EXPECT_EQ(hook.messages[0].text, "同步完成！");
    for (int i = 1; i <= 6; ++i) {
        std::ifstream stored(server.Server().DataDir() / "BookData" / "101" / "Data" / "Courseware" / "Book" /
                                 std::to_string(i) / "讲义.bin",
                             std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(stored), {}) == std::string(65537, 'x')) << i;
    }
    dialog->Closing(wxID_OK);
    dialog->Destroy();
}

// A node list of that many sections under the root, each last changed at the time.
std::string WideList(int sections, long time)
{
    std::string list = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">";
    for (int i = 1; i <= sections; ++i)
        list += "<Node Id=\"" + std::to_string(i) + "\" Title=\"n" + std::to_string(i) + "\" TimeLastModified=\"" +
                std::to_string(time) + "\"/>";
    return list + "</Node></Book>";
}

TEST_F(SyncDlgTest, EscWhileALargeListIsPlannedEndsTheRunAtOnce)
{
    constexpr int kSections = 200000;
    WriteAll(server.Server().DataDir() / "BookData" / "101" / "Data" / "DataBase" / "Book" / "NodeList.xml",
             WideList(kSections, 50));
    WriteAll(work / "pkg" / "Data" / "DataBase" / "Book" / "NodeList.xml", WideList(kSections, 60));
    Tamrovel::Test::CDialogHook hook;
    auto* dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
    dialog->Show();
    // The plan goes on while the window handles its events: a timer looks at the window a while
    // into the plan, shows it and presses Esc.
    using Clock = std::chrono::steady_clock;
    int ticks = 0;
    Clock::time_point planning, pressed, ended;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (pressed != Clock::time_point() || dialog->StatusText() != "正在获取同步栏目列表，请稍候...")
            return;
        if (planning == Clock::time_point())
            planning = Clock::now();
        if (++ticks < 20)
            return;
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                     "mirroragent-planning.png"));
        pressed = Clock::now();
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = WXK_ESCAPE;
        dialog->List()->GetEventHandler()->ProcessEvent(press);
        ended = Clock::now();
    });
    timer.Start(50);
    const auto connected = Clock::now();
    dialog->Connect();
    const auto returned = Clock::now();
    timer.Stop();
    ASSERT_NE(pressed, Clock::time_point()) << "the window handled no event while the list was planned";
    // The key came while the plan went on, and the run ended within a second of it (5 s here,
    // for a loaded machine), where it used to wait for the plan's end.
    EXPECT_EQ(dialog->List()->GetItemCount(), 0);
    EXPECT_LT(ended - pressed, std::chrono::seconds(5));
    EXPECT_LT(returned - pressed, std::chrono::seconds(5));
    EXPECT_GE(pressed - connected, std::chrono::milliseconds(900));
    ExpectClosedWithoutABox(dialog, hook);
    // Nothing of the plan ran: no node went to the server.
    EXPECT_FALSE(fs::exists(server.Server().DataDir() / "BookData" / "101" / "Data" / "Courseware" / "Book" / "1"));
    dialog->Destroy();
}

TEST_F(SyncDlgTest, RetryAfterAFailedLoginConnectsAgainUnderTheStatusBox)
{
    server.Refuse("Login", 64, "暂停登录");
    Tamrovel::Test::CDialogHook hook(wxID_OK);
    auto* dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
    std::vector<std::string> statusAtBox;
    hook.onMessage = [&] {
        statusAtBox.push_back(dialog->StatusText());
        server.Refuse("Login", 0);
    };
    dialog->Show();
    dialog->Connect();
    ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return hook.messages.size() >= 2; }, std::chrono::seconds(120)));
    EXPECT_NE(hook.messages[0].text.find("暂停登录"), std::string::npos);
    EXPECT_EQ(hook.messages[0].caption, "错误");
    EXPECT_TRUE(hook.messages[0].style & wxICON_ERROR);
    // The status box is gone before the failure box shows.
    EXPECT_EQ(statusAtBox[0], "");
    EXPECT_EQ(hook.messages[1].text, "同步完成！");
    EXPECT_EQ(dialog->Done(), 6);
    EXPECT_EQ(dialog->StatusText(), "");
    dialog->Closing(wxID_OK);
    dialog->Destroy();
}

TEST_F(SyncDlgTest, CancelAfterAFailureEndsTheDialog)
{
    // Once at login, once in planning (the server's node list repeats an Id): Cancel ends the dialog.
    for (bool atLogin : {true, false}) {
        SCOPED_TRACE(atLogin ? "login" : "planning");
        if (atLogin)
            server.Refuse("Login", 64, "暂停登录");
        else
            WriteAll(server.Server().DataDir() / "BookData" / "101" / "Data" / "DataBase" / "Book" / "NodeList.xml",
                     "<?xml version=\"1.0\"?>\n<Book><Node Id=\"0\"><Node Id=\"0\" Title=\"c\"/></Node></Book>");
        Tamrovel::Test::CDialogHook hook(wxID_CANCEL);
        auto* dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
        std::string statusAtBox;
        hook.onMessage = [&] { statusAtBox = dialog->StatusText(); };
        dialog->Show();
        dialog->Connect();
        ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return !dialog->IsShown(); }, std::chrono::seconds(60)));
        EXPECT_TRUE(Tamrovel::Test::PortFree(portFile));
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].caption, "错误");
        if (!atLogin) {
            EXPECT_NE(hook.messages[0].text.find("栏目编号 0 "), std::string::npos) << hook.messages[0].text;
        }
        EXPECT_EQ(statusAtBox, "");
        EXPECT_EQ(dialog->StatusText(), "");
        EXPECT_FALSE(dialog->IsComplete());
        dialog->Destroy();
        server.Refuse("Login", 0);
    }
}

TEST_F(SyncDlgTest, ContextMenuCancelsATaskNotStartedAndRunsItAgain)
{
    // Every node file piece is cut (the small template file passes), so the first node keeps
    // retrying and the others have not started.
    const fs::path cut = server.Server().DataDir() / "BookData" / "CutAt.txt";
    WriteAll(cut, "100");
    Tamrovel::Test::CDialogHook hook;
    auto* dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
    dialog->Show();
    dialog->Connect();
    wxListCtrl* list = dialog->List();
    ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return FirstRowRuns(dialog); }, std::chrono::seconds(60)));
    EXPECT_EQ(dialog->MakeContextMenu(), nullptr);  // nothing selected
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    auto menu = dialog->MakeContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetLabel(CSyncDlg::ID_RUN).utf8_string(), "运行(&R)");
    EXPECT_EQ(menu->GetLabel(CSyncDlg::ID_CANCEL_TASK).utf8_string(), "取消(&C)");
    EXPECT_TRUE(menu->IsEnabled(CSyncDlg::ID_RUN));
    EXPECT_TRUE(menu->IsEnabled(CSyncDlg::ID_CANCEL_TASK));
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    menu = dialog->MakeContextMenu();
    EXPECT_FALSE(menu->IsEnabled(CSyncDlg::ID_RUN));  // running
    EXPECT_TRUE(menu->IsEnabled(CSyncDlg::ID_CANCEL_TASK));
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    wxCommandEvent cancelTask(wxEVT_MENU, CSyncDlg::ID_CANCEL_TASK);
    dialog->ProcessWindowEvent(cancelTask);
    EXPECT_EQ(list->GetItemText(1, 4).utf8_string(), "取消");
    menu = dialog->MakeContextMenu();
    EXPECT_TRUE(menu->IsEnabled(CSyncDlg::ID_RUN));
    EXPECT_FALSE(menu->IsEnabled(CSyncDlg::ID_CANCEL_TASK));

    fs::remove(cut);
    wxCommandEvent runTask(wxEVT_MENU, CSyncDlg::ID_RUN);
    dialog->ProcessWindowEvent(runTask);
    EXPECT_EQ(list->GetItemText(1, 4).utf8_string(), "等待");
    ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return !hook.messages.empty(); }, std::chrono::seconds(120)));
    EXPECT_EQ(hook.messages[0].text, "同步完成！");
    EXPECT_EQ(dialog->Done(), 6);
    dialog->Closing(wxID_OK);
    dialog->Destroy();
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
