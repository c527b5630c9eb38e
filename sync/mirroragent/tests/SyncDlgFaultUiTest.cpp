// ctest-labels: courseserver
// MirrorAgent's dialog on a virtual display against tools/courseserver answering badly: a
// download whose answers the client or the page refuses ends failed with the reason in its row,
// and the program with status 1, where a cut connection is asked again and says so in the row; a
// server's name the package cannot hold, or a link on the way to a file, fails its section alone,
// nothing is written through the link, and the run ends naming the section;
// Esc while the link has stalled an upload and the session's keep-alive ends the run at once, and so
// does Esc while the server holds the login or the template upload, the window painted meanwhile.
#include "sync/mirroragent/windows/SyncDlg.h"

#include "sync/mirroragent/FileTransferTask.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "serversession/tests/support/LoginServer.h"
#include "sync/taskqueue/tests/support/PortProbe.h"

#include "foundation/AtomicFile.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    File::WriteWholeFile(path, bytes, File::CAtomicFile::Flush::No);
}

std::string Bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 65536 + 3);
    return bytes;
}

// A package whose section 5 holds one file of the given bytes; an empty one is the root alone.
void WritePackage(const fs::path& folder, const std::string& file)
{
    std::string nodes;
    if (!file.empty()) {
        nodes = "<Node Id=\"5\" Title=\"第一章\" ContentSize=\"" + std::to_string(file.size()) +
                "\" TimeLastModified=\"1500000100\"/>";
        WriteAll(folder / "Data" / "Courseware" / "Book" / "5" / "讲义.bin", file);
    }
    fs::create_directories(folder / "Data" / "Courseware" / "Book");
    WriteAll(folder / "Data" / "DataBase" / "Book" / "NodeList.xml",
             ToCp936("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\" Title=\"课程\">" + nodes +
                     "</Node></Book>"));
}

class SyncDlgFaultTest : public ::testing::Test {
protected:
    SyncDlgFaultTest() : work(Tamrovel::Test::MakeTempFolder("syncdlgfault"))
    {
        fs::create_directories(work / "tmp");
        line.serverUrl = server.Url();
        line.packageFile = (work / "pkg" / "Ini.ktp").string();
        line.userName = "teacher";
        line.passwordDigest = CLoginSession::MakePasswordDigest("secret1");
        line.courseId = 101;
        Tamrovel::Test::WriteFreePort(portFile);
    }

    fs::path ServerPackage() { return server.Server().DataDir() / "BookData" / "101"; }
    CSyncDlg* Start(long direction)
    {
        line.direction = direction;
        auto* dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
        dialog->Show();
        dialog->Connect();
        return dialog;
    }
    std::string Status(CSyncDlg* dialog) const
    {
        return dialog->List()->GetItemCount() > 0 ? dialog->List()->GetItemText(0, 4).utf8_string() : "";
    }

    CLoginServer server;
    fs::path work;
    SyncCommandLine line;
    fs::path portFile = work / "Port.txt";
};

TEST_F(SyncDlgFaultTest, ADownloadRefusedForItsAnswerFailsWithTheReasonWhereACutOneGoesOn)
{
    const std::string file = Bytes(2 * 65536 + 100);
    WritePackage(ServerPackage(), file);
    const fs::path local = work / "pkg" / "Data" / "Courseware" / "Book" / "5" / "讲义.bin";
    const struct {
        const char* fault;
        const char* reason;
        bool lasting;  // no retry mends it: the section fails for good and the run ends by itself
    } refused[] = {
        // A piece's answer is held to the piece.
        {"too-large", "服务器应答超过65536字节，请求已中止", false},
        {"endless", "服务器应答超过65536字节，请求已中止", false},
        {"chunked", "服务器应答超过65536字节，请求已中止", false},
        {"redirect", "对不起，服务器出错，请您与系统管理员联系！", false},
        {"refused", "对不起，您无权进行此操作，请您与系统管理员联系！", true},
        {"server-error", "Http 500 错误", false},
    };
    bool pictured = false;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(work / "pkg");
        WritePackage(work / "pkg", "");
        server.Server().Misbehave(c.fault, 1000, "DownloadFile");
        Tamrovel::Test::CDialogHook hook;
        CSyncDlg* dialog = Start(1);
        // Each answer ends the file's transfer at once; the queue's retries follow, each shown
        // with the reason, and then the failure (100 tries a second apart for each would take
        // minutes).
        bool retryShown = false;
        ASSERT_TRUE(Tamrovel::Test::PumpUntil(
            [&] {
                retryShown = retryShown || Status(dialog).starts_with(std::string("正在重试（第1次）：") + c.reason);
                return Status(dialog).starts_with("错误:");
            },
            std::chrono::seconds(90)))
            << Status(dialog);
        EXPECT_EQ(Status(dialog).rfind(std::string("错误:") + c.reason, 0), 0u) << Status(dialog);
        EXPECT_EQ(retryShown, !c.lasting);
        if (c.lasting) {
            EXPECT_TRUE(Tamrovel::Test::PumpUntil([&] { return !hook.messages.empty(); }, std::chrono::seconds(60)));
        }
        EXPECT_GE(dialog->Errors(), 1);
        EXPECT_FALSE(fs::exists(local));
        if (!pictured) {
            EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                         "mirroragent-download-refused.png"));
            pictured = true;
        }
        dialog->Closing(wxID_CANCEL);
        EXPECT_EQ(dialog->ExitStatus(), 1);
        if (c.lasting) {
            ASSERT_EQ(hook.messages.size(), 1u);
            EXPECT_EQ(hook.messages[0].text.rfind("同步结束，有 1 个栏目未能同步：", 0), 0u) << hook.messages[0].text;
        } else {
            EXPECT_TRUE(hook.messages.empty());
        }
        dialog->Destroy();
        server.Server().Misbehave("none");
    }

    // A cut reply: the row says the transfer tries again, and the file arrives byte for byte.
    fs::remove_all(work / "pkg");
    WritePackage(work / "pkg", "");
    server.Server().Misbehave("short", 1, "DownloadFile", 65536);
    Tamrovel::Test::CDialogHook hook;
    CSyncDlg* dialog = Start(1);
    std::vector<std::string> seen;
    ASSERT_TRUE(Tamrovel::Test::PumpUntil(
        [&] {
            if (const std::string status = Status(dialog); seen.empty() || seen.back() != status)
                seen.push_back(status);
            return !hook.messages.empty();
        },
        std::chrono::seconds(90)));
    EXPECT_EQ(hook.messages[0].text, "同步完成！");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "连接中断，正在重试（第1次）"), seen.end());
    EXPECT_EQ(Status(dialog), "完成");
    EXPECT_TRUE(File::ReadWholeFile(local) == file);
    dialog->Closing(wxID_OK);
    EXPECT_EQ(dialog->ExitStatus(), 0);
    dialog->Destroy();
}

// What the package cannot take is refused alone: a server's name it cannot hold, and a place on the
// way to a file that is a link (the section's folder, a folder in it, the file itself, the content
// document, the package's resource folder). The section's other file arrives, nothing is written
// through the link, the row says why without showing the section's progress as complete, and the
// run ends naming the section instead of "同步完成！", with status 1.
TEST_F(SyncDlgFaultTest, ADownloadThePackageCannotTakeEndsNamingTheSection)
{
    const std::string file = Bytes(1000);
    const fs::path outside = work / "outside";
    const fs::path book = work / "pkg" / "Data" / "Courseware" / "Book";
    const fs::path serverBook = ServerPackage() / "Data" / "Courseware" / "Book";
    const auto folderLink = [&](const fs::path& place) {
        fs::create_directories(place.parent_path());
        fs::create_directory_symlink(outside, place);
    };
    const struct {
        const char* name;
        std::function<void()> make;  // after both packages are written
        std::string status;          // how the row begins
        bool fileArrives;            // 讲义.bin of section 5 arrives in the package
    } cases[] = {
        {"a name the package cannot hold",
         [&] {
             WriteAll(serverBook / "5" /
                          "\xFF\xFE\x80\xA1"
                          "bad.bin",
                      "on the server");
         },
         "错误:服务器上的文件名 5\\\\xFF\\xFE€\\xA1bad.bin", true},
        {"the section's folder is a link", [&] { folderLink(book / "5"); },
         "错误:本地的 5 是一个链接，同步不跟随链接，没有同步它！", false},
        {"a folder in the section's folder is a link",
         [&] {
             WriteAll(serverBook / "5" / "res" / "图.png", "png");
             folderLink(book / "5" / "res");
         },
         "错误:本地的 5\\res 是一个链接，同步不跟随链接，没有同步它！", true},
        {"the file is a link",
         [&] {
             fs::create_directories(book / "5");
             fs::create_symlink(outside / "mine.txt", book / "5" / "讲义.bin");
         },
         "错误:本地的 5\\讲义.bin 是一个链接，同步不跟随链接，没有同步它！", false},
        {"the content document is a link",
         [&] {
             WriteAll(ServerPackage() / "Data" / "DataBase" / "Book" / "5.xml", "<Content/>");
             fs::create_symlink(outside / "mine.txt", work / "pkg" / "Data" / "DataBase" / "Book" / "5.xml");
         },
         "错误:本地的 5.xml 是一个链接，同步不跟随链接，没有同步它！", true},
        {"the package's resource folder is a link",
         [&] {
             fs::remove_all(book);
             folderLink(book);
         },
         "错误:本地的 " + book.string() + " 是一个链接，同步不跟随链接，没有同步它！", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ServerPackage());
        fs::remove_all(work / "pkg");
        fs::remove_all(outside);
        WritePackage(ServerPackage(), file);
        WritePackage(work / "pkg", "");
        WriteAll(outside / "mine.txt", "mine");
        c.make();
        Tamrovel::Test::CDialogHook hook;
        CSyncDlg* dialog = Start(1);
        ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return !hook.messages.empty(); }, std::chrono::seconds(60)))
            << Status(dialog);
        EXPECT_EQ(hook.messages[0].text, "同步结束，有 1 个栏目未能同步：\n第一章");
        EXPECT_EQ(hook.messages[0].caption, "提示");
        EXPECT_EQ(Status(dialog).rfind(c.status, 0), 0u) << Status(dialog);
        EXPECT_NE(dialog->List()->GetItemText(0, 3).utf8_string(), "100%");
        if (c.fileArrives) {
            EXPECT_TRUE(File::ReadWholeFile(book / "5" / "讲义.bin") == file);
        }
        std::vector<std::string> outsideNow;
        for (const auto& entry : fs::recursive_directory_iterator(outside))
            outsideNow.push_back(entry.path().lexically_relative(outside).string());
        EXPECT_EQ(outsideNow, std::vector<std::string>{"mine.txt"});
        EXPECT_EQ(File::ReadWholeFile(outside / "mine.txt"), "mine");
        EXPECT_FALSE(dialog->IsComplete());
        if (std::string(c.name) == "a folder in the section's folder is a link") {
            EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                         "mirroragent-download-link.png"));
        }
        dialog->Closing(wxID_OK);
        EXPECT_EQ(dialog->ExitStatus(), 1);
        dialog->Destroy();
    }
}

TEST_F(SyncDlgFaultTest, EscWhileTheLinkHasStalledAnUploadEndsTheRunAtOnce)
{
    WritePackage(ServerPackage(), "");
    WritePackage(work / "pkg", Bytes(3 << 20));
    // The upload's piece at 1 MB is held in any case, so that a fast link cannot end the upload
    // before the test holds every request.
    server.Server().Misbehave("stall", 1, "UploadFile", 16 * FileTransferTask::PieceSize);
    Tamrovel::Test::CDialogHook hook;
    CSyncDlg* dialog = Start(0);
    ASSERT_TRUE(Tamrovel::Test::PumpUntil(
        [&] { return Status(dialog) == "运行" && dialog->List()->GetItemText(0, 3).utf8_string() != "0%"; },
        std::chrono::seconds(60)));
    // From here the server answers nothing: the upload's request stands, and so does the keep-alive
    // that the session's timer sends meanwhile.
    server.Server().Misbehave("stall", 1000);
    Tamrovel::Test::PumpEvents(std::chrono::milliseconds(1000));
    const auto stalled = Clock::now();
    wxTimer timer(dialog, CSyncDlg::RefreshTimer);
    dialog->GetEventHandler()->QueueEvent(new wxTimerEvent(timer));
    Tamrovel::Test::PumpEvents(std::chrono::milliseconds(1000));
    auto* esc = new wxKeyEvent(wxEVT_CHAR_HOOK);
    esc->m_keyCode = WXK_ESCAPE;
    dialog->GetEventHandler()->QueueEvent(esc);
    ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return !dialog->IsShown(); }, std::chrono::seconds(120)));
    // The window took the key at once and the run ended within a second of it (the bound is
    // generous); before, the keep-alive held the window for the link's whole stall limit.
    EXPECT_LT(Clock::now() - stalled, std::chrono::seconds(1) + std::chrono::seconds(5));
    EXPECT_FALSE(dialog->Job()->IsRunning());
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(dialog->ExitStatus(), 2);
    dialog->Destroy();
}

TEST_F(SyncDlgFaultTest, EscWhileTheServerHoldsALoginOrTheTemplateUploadEndsTheRunWithinASecond)
{
    WritePackage(ServerPackage(), "");
    const struct {
        const char* step;
        const char* command;
        const char* status;
    } steps[] = {
        {"login", "Login", "正在连接服务器..."},
        {"template upload", "UploadFile", "正在同步模板文件..."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        fs::remove_all(work / "pkg");
        WritePackage(work / "pkg", Bytes(1000));
        WriteAll(work / "pkg" / "KTSkin" / "Book" / "Css" / "Page.css", "body{}");
        // The server reads the request and answers nothing, for longer than the test waits.
        server.Server().Misbehave("stall", 1, step.command);
        Tamrovel::Test::CDialogHook hook;
        line.direction = 0;
        auto* dialog = new CSyncDlg(nullptr, line, CLoginServer::School, work / "tmp", portFile);
        dialog->Show();
        // The window goes on with its events while the request stands: a timer finds the step's
        // status a second into it, shows the window and presses Esc.
        int ticks = 0;
        Clock::time_point pressed;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (pressed != Clock::time_point() || dialog->StatusText() != step.status || ++ticks < 20)
                return;
            if (std::string(step.command) == "Login") {
                EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                             "mirroragent-login-held.png"));
            }
            pressed = Clock::now();
            auto* esc = new wxKeyEvent(wxEVT_CHAR_HOOK);
            esc->m_keyCode = WXK_ESCAPE;
            dialog->GetEventHandler()->QueueEvent(esc);
        });
        timer.Start(50);
        dialog->Connect();
        const auto returned = Clock::now();
        timer.Stop();
        ASSERT_NE(pressed, Clock::time_point()) << "the window handled no event while the server held the request";
        // Within a second of the key (the bound is generous, for a loaded machine); before, the
        // window waited for the link's stall limit of a minute.
        EXPECT_LT(returned - pressed, std::chrono::seconds(5));
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(dialog->ExitStatus(), 2);
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(hook.messages.empty());
        // Nothing of the package went to the server.
        EXPECT_FALSE(fs::exists(ServerPackage() / "Data" / "Courseware" / "Book" / "5"));
        dialog->Destroy();
        server.Server().Misbehave("none");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
