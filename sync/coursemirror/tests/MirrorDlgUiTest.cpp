// ctest-labels: sync courseserver
// CourseMirror's dialog on a virtual display against tools/courseserver: a composed site uploaded
// with its rows and counters and "同步完成！"; Cancel while a file travels writes Progress.txt and
// the next run goes on where it stopped.
#include "sync/coursemirror/windows/MirrorDlg.h"

#include "support/SiteServer.h"

#include "../../../htmlpane/tests/support/UiTestApp.h"
#include "../../../promptkit/tests/support/DialogDriver.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "foundation/Text.h"

namespace fs = std::filesystem;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PumpUntil;

namespace {

std::string Cell(CMirrorDlg& dialog, long row, int column)
{
    return dialog.List()->GetItemText(row, column).utf8_string();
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
    }

    CSiteServer server;
    Tamrovel::Testing::CTempFolder site;
    Tamrovel::Testing::CTempFolder programFolder;
    MirrorCommandLine commandLine;
};

TEST_F(MirrorDlgUiTest, UploadsTheSiteAndSaysSo)
{
    CDialogHook hook(wxID_OK);
    CMirrorDlg dialog(commandLine, server.Url(), programFolder / "Port.txt");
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

TEST_F(MirrorDlgUiTest, CancelWritesProgressAndTheNextRunResumes)
{
    server.CutAt(100000);
    {
        CDialogHook hook(wxID_OK);
        CMirrorDlg dialog(commandLine, server.Url(), programFolder / "Port.txt");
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
    EXPECT_EQ(65536u, fs::file_size(server.Site() / "媒体" / "讲座.bin"));

    server.CutAt(-1);
    CDialogHook hook(wxID_OK);
    CMirrorDlg dialog(commandLine, server.Url(), programFolder / "Port.txt");
    hook.onMessage = [&] { dialog.CallAfter([&] { Click(&dialog, CMirrorDlg::IDC_CANCEL_BUTTON); }); };
    EXPECT_EQ(CMirrorDlgLogic::ResultClosed, dialog.RunModal());
    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ(site.Read("媒体/讲座.bin"), site.Read(server.Site() / "媒体" / "讲座.bin"));
}

TEST_F(MirrorDlgUiTest, RefusedCourseOffersRetryAndCancel)
{
    server.Refuse(18);
    CDialogHook hook(wxID_NO);
    CMirrorDlg dialog(commandLine, server.Url(), programFolder / "Port.txt");
    EXPECT_EQ(CMirrorDlgLogic::ResultCancelled, dialog.RunModal());
    ASSERT_EQ(1u, hook.messages.size());
    EXPECT_EQ("对不起，同时在线课程数量过多，请您稍后再试！", hook.messages[0].text);
    EXPECT_EQ("错误", hook.messages[0].caption);
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
