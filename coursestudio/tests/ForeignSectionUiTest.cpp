// A colleague's course in CourseStudio's frame, on a copy of the sample course: a section whose
// Book path leads out of the course and one whose folder is a link to someone's home are shown
// as a notice naming the path and refused by the editor; a section whose "res" folder is such a
// link keeps the files there through 清垃圾资源, and a save never writes through a linked page.
#include "support/StudioSteps.h"
#include "support/StudioUiKit.h"

#include "coursestore/CourseSession.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "foundation/TextFile.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace StudioSteps;
using Tamrovel::Test::CDialogHook;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

std::string Read(const fs::path& file)
{
    return Tamrovel::File::ReadWholeFile(file);
}

}  // namespace

TEST(ForeignSectionUiTest, PathsOutOfTheCourseAreNamedNeverReadAndNeverWritten)
{
    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    // Someone's home beside the course: a page, a picture folder and a page of that name.
    const fs::path home = kit.Project().parent_path().parent_path() / "同事<b>&家";
    Tamrovel::Test::WriteFile(home / "secret.htm", "<p>SECRET</p>");
    Tamrovel::Test::WriteFile(home / "Content.htm", "<p>COLLEAGUE</p>");
    Tamrovel::Test::WriteFile(home / "res" / "stray.png", "PNG");
    CDialogHook hook(wxID_OK, [](wxDialog* dialog) {
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
        return int(wxID_CANCEL);
    });
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}) && kit.App().IsCourseOpen());
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeView& tree = *frame.GetBookTreeView();
    CBookDatabase& database = kit.App().GetCourse()->GetDatabase();
    const fs::path nodes = kit.App().GetCourse()->GetNodeResourceFolder();
    const int outside = IdOf(frame, "课程简介");
    const int linked = IdOf(frame, "课后练习");
    ASSERT_EQ(database.GetNode(outside).Type, NodeContentPage);
    ASSERT_EQ(database.GetNode(linked).Type, NodeContentPage);
    const std::string outsidePath = "..\\..\\..\\..\\" + home.filename().string() + "\\secret.htm";
    ASSERT_TRUE(database.SetNodeContent(outside, NodeContentPage, outsidePath, 0, "", ""));
    const fs::path linkedFolder = nodes / ("N" + std::to_string(linked));
    fs::rename(linkedFolder, nodes / "kept");
    fs::create_directory_symlink(home, linkedFolder);

    struct Case {
        int id;
        std::string why;
        const char* shot;
    };
    const Case cases[] = {
        {outside, "路径 " + outsidePath + " 不在课程文件夹之内", "coursestudio-section-path-outside.png"},
        {linked, linkedFolder.string() + " 是符号链接", "coursestudio-section-folder-link.png"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectSection(frame, c.id));
        const std::string notice = c.why + "，这里不显示它。";
        const std::string shown = ContentText(frame, notice, 30s);
        EXPECT_NE(shown.find(notice), std::string::npos) << shown;
        EXPECT_EQ(shown.find("SECRET"), std::string::npos);
        EXPECT_EQ(shown.find("COLLEAGUE"), std::string::npos);
        Tamrovel::Test::PumpEvents(1500ms);
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / c.shot));

        const size_t before = hook.messages.size();
        tree.EditNodeFile();
        Tamrovel::Test::PumpEvents(300ms);
        ASSERT_EQ(hook.messages.size(), before + 1);
        EXPECT_EQ(hook.messages.back().text, c.why + "，无法编辑。");
        EXPECT_EQ(hook.messages.back().caption, "错误");
        EXPECT_EQ(PaneSection(frame), c.id);
        EXPECT_EQ(dynamic_cast<CHostedView<CEditorView>*>(frame.GetCurrentView()), nullptr);
    }

    // The section's own page again, its "res" folder a link to the home's: cleaning leaves the
    // files there, and a page that became a link meanwhile is not written through.
    ASSERT_TRUE(
        database.SetNodeContent(outside, NodeContentPage, "N" + std::to_string(outside) + "\\Content.htm", 0, "", ""));
    const fs::path ownFolder = nodes / ("N" + std::to_string(outside));
    fs::remove_all(ownFolder / "res");
    fs::create_directory_symlink(home / "res", ownFolder / "res");
    ASSERT_TRUE(SelectSection(frame, outside));
    tree.EditNodeFile();
    auto* hosted = dynamic_cast<CHostedView<CEditorView>*>(frame.GetCurrentView());
    ASSERT_NE(hosted, nullptr) << "the page is not in the editor";
    CEditorView& editor = hosted->Inner();
    const auto command = [&](int id) {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(&editor);
        editor.GetEventHandler()->ProcessEvent(event);
        Tamrovel::Test::PumpEvents(100ms);
    };
    size_t before = hook.messages.size();
    command(CEditorView::ID_CLEAR_GARBAGE);
    ASSERT_EQ(hook.messages.size(), before + 1);
    EXPECT_EQ(hook.messages.back().text, "清除垃圾资源文件失败");
    EXPECT_EQ(Read(home / "res" / "stray.png"), "PNG");

    const fs::path page = ownFolder / "Content.htm";
    fs::remove(page);
    fs::create_symlink(home / "Content.htm", page);
    std::string original;
    ASSERT_TRUE(editor.GetEditorContent(original));
    ASSERT_TRUE(editor.SetEditorContent("<p>我的修改</p>"));
    before = hook.messages.size();
    command(CEditorView::ID_SAVE);
    ASSERT_EQ(hook.messages.size(), before + 1);
    EXPECT_EQ(hook.messages.back().text,
              "保存文件失败！\n页面 " + page.string() + " 没有保存：" + page.string() + " 是符号链接，已拒绝写入。");
    EXPECT_EQ(hook.messages.back().caption, "错误");
    Tamrovel::Test::PumpEvents(1500ms);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-save-through-link.png"));
    EXPECT_TRUE(fs::is_symlink(page));
    EXPECT_EQ(Read(home / "Content.htm"), "<p>COLLEAGUE</p>");
    EXPECT_EQ(Read(home / "secret.htm"), "<p>SECRET</p>");
    // The page as it was opened: leaving asks nothing, and the colleague's file stays as it was.
    ASSERT_TRUE(editor.SetEditorContent(original));
    before = hook.messages.size();
    kit.App().CloseCourse();
    EXPECT_EQ(hook.messages.size(), before);
    EXPECT_EQ(Read(home / "Content.htm"), "<p>COLLEAGUE</p>");
}

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
