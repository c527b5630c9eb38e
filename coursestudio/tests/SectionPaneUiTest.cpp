// ctest-labels: office courseserver
// The right pane names the section the tree selects, walked in CourseStudio's frame on a copy of the
// sample course after a page was shown: 下载 of a file section offers the file in a save dialog
// while the pane stays on the file, and the next one offers the folder chosen; outside editing with
// a stand-in editor and 刷新显示 shows what the editor saved (a page as it is, a Word document as
// its page, a file the pane cannot show in its file view); and after each structure edit (delete of
// the last section, move, add, import, drop) the tree and the pane name the same section.
#include "support/StandInEditor.h"
#include "support/StudioSteps.h"
#include "support/StudioUiKit.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseSession.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/ShowContentView.h"
#include "desktop/OfficeRun.h"
#include "foundation/TextFile.h"
#include "uikit/WxLocale.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace StudioSteps;
using Tamrovel::Control::MFC::CWebBrowser2Ex;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::PumpEvents;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";
CStandInEditor* g_editor = nullptr;

std::string Page(const std::string& text)
{
    return "<html><head><meta charset=\"utf-8\"></head><body><p>" + text + "</p></body></html>";
}

class SectionPaneUiTest : public testing::Test {
protected:
    // As the program starts: the toolkit's own texts (the save dialog's) in Chinese.
    static void SetUpTestSuite() { Tamrovel::Ui::SetProgramLocale(); }
    void SetUp() override
    {
        fs::create_directories(work);
        CDialogHook none(wxID_OK, [](wxDialog* dialog) {
            ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
            return int(wxID_CANCEL);
        });
        ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}) && kit.App().IsCourseOpen());
        frame = kit.App().GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }

    // The sample's first page shown, so that a pane left on an old page shows its text.
    void ShowIntroduction()
    {
        ASSERT_TRUE(SelectSection(*frame, IdOf(*frame, "课程简介")));
        introduction = ContentText(*frame, "");
        ASSERT_FALSE(introduction.empty());
    }
    // A section of the teacher's with a copy of the file; its Id.
    int FileSection(const std::string& title, const fs::path& file)
    {
        EXPECT_TRUE(AddChildSections(*frame, CBookDatabase::TeacherRowId, {title}).empty());
        const int id = IdOf(*frame, title);
        EXPECT_TRUE(GiveFileContent(*frame, id, file).empty());
        return id;
    }
    void ExpectTreeAndPaneOn(int id, const std::string& step)
    {
        EXPECT_EQ(TreeSection(*frame), id) << step;
        EXPECT_EQ(PaneSection(*frame), id) << step;
    }

    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    const fs::path work = kit.ProgramFolder().parent_path() / "work";
    CMainFrame* frame = nullptr;
    std::string introduction;
};

// 下载 of 教学日历 after a page was shown: the save dialog offers the file under its name, the copy
// is the section's file, and the pane stays on the file; the next 下载 starts in the folder chosen.
TEST_F(SectionPaneUiTest, DownloadOffersTheFileWhileThePaneStaysOnIt)
{
    ShowIntroduction();
    const int calendar = IdOf(*frame, "教学日历");
    ASSERT_TRUE(SelectSection(*frame, calendar));
    ASSERT_TRUE(PaneShows(*frame, ViewToolBtn));
    // The page's view, hidden now, holds a blank page.
    auto* pages = dynamic_cast<CHostedView<CShowContentView>*>(
        frame->Splitter().GetView(frame->GetViewIndex(ViewContent)));
    ASSERT_NE(pages, nullptr);
    CWebBrowser2Ex& hidden = pages->Inner().GetBrowser();
    EXPECT_TRUE(Tamrovel::Test::PumpUntil([&] { return !hidden.GetBusy() && hidden.GetLocationURL() == "about:blank"; }, 5s))
        << hidden.GetLocationURL();
    const fs::path file = frame->GetBookTreeView()->GetSelectedNode()->GetContentPath();
    const fs::path target = work / "下载" / "日历.xls";
    fs::create_directories(target.parent_path());

    const CSaveDialogSeen seen = SaveCopyOfShownFile(*frame, target, kShots / "coursestudio-download-dialog.png");
    ASSERT_TRUE(seen.shown) << "下载 offered no save dialog";
    EXPECT_EQ(seen.title, "保存");
    EXPECT_EQ(seen.name, "教学日历.xls");
    EXPECT_TRUE(seen.photographed);
    ASSERT_TRUE(fs::is_regular_file(target));
    EXPECT_EQ(Tamrovel::File::ReadWholeFile(target), Tamrovel::File::ReadWholeFile(file));
    ExpectTreeAndPaneOn(calendar, "after 下载");
    EXPECT_TRUE(PaneShows(*frame, ViewToolBtn));
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-download-pane.png"));

    const CSaveDialogSeen again = SaveCopyOfShownFile(*frame, work / "下载" / "日历副本.xls");
    EXPECT_EQ(again.folder, target.parent_path());
    EXPECT_TRUE(fs::is_regular_file(work / "下载" / "日历副本.xls"));
}

// 编辑 with the stand-in editor, then 刷新显示: a page section shows the saved page, a file the pane
// cannot show brings up its file view, never the page shown before.
TEST_F(SectionPaneUiTest, RefreshAfterOutsideEditingShowsWhatTheEditorSaved)
{
    const std::string emptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const struct {
        const char* title;
        const char* name;
        std::string before;
        std::string after;
        ViewKind view;
        std::string shown;
    } cases[] = {
        {"讲义页", "讲义.htm", Page("讲义第一版"), Page("讲义修订版：栈的应用"), ViewContent, "讲义修订版：栈的应用"},
        {"数据文件", "数据.zip", emptyZip, emptyZip + "edited", ViewToolBtn, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Tamrovel::Test::WriteFile(work / c.name, c.before);
        const int id = FileSection(c.title, work / c.name);
        ShowIntroduction();
        ASSERT_TRUE(SelectSection(*frame, id));
        ASSERT_TRUE(EditOutsideAndRefresh(*frame, *g_editor, c.after));
        ExpectTreeAndPaneOn(id, "after 刷新显示");
        EXPECT_TRUE(PaneShows(*frame, c.view));
        if (c.view == ViewContent) {
            const std::string text = ContentText(*frame, c.shown);
            EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        }
        EXPECT_EQ(ContentText(*frame, introduction, 300ms).find(introduction), std::string::npos)
            << "the pane shows the page shown before";
    }
}

// A Word document edited outside shows, after 刷新显示, as the page LibreOffice makes of what the
// editor saved; the section's file stays the document.
TEST_F(SectionPaneUiTest, RefreshShowsAnEditedWordDocumentAsItsPage)
{
    fs::path versions[2];
    const char* const texts[2] = {"算法分析讲义第一稿", "算法分析讲义修订稿：时间复杂度"};
    for (int i = 0; i < 2; ++i) {
        const fs::path page = work / ("v" + std::to_string(i)) / "讲义.html";
        Tamrovel::Test::WriteFile(page, Page(texts[i]));
        const Tamrovel::OfficeConvertResult word = Tamrovel::RunOfficeConvert(
            {page, "docx:MS Word 2007 XML", page.parent_path() / "office"}, std::chrono::seconds(120));
        ASSERT_TRUE(word.Succeeded()) << word.Reason;
        versions[i] = word.Output;
    }
    const int id = FileSection("算法讲义", versions[0]);
    ShowIntroduction();
    ASSERT_TRUE(SelectSection(*frame, id));
    ASSERT_TRUE(PaneShows(*frame, ViewToolBtn));
    const fs::path file = frame->GetBookTreeView()->GetSelectedNode()->GetContentPath();

    ASSERT_TRUE(EditOutsideAndRefresh(*frame, *g_editor, Tamrovel::File::ReadWholeFile(versions[1])));
    ExpectTreeAndPaneOn(id, "after 刷新显示");
    ASSERT_TRUE(PaneShows(*frame, ViewContent));
    const std::string text = ContentText(*frame, texts[1]);
    EXPECT_NE(text.find(texts[1]), std::string::npos) << text;
    EXPECT_EQ(text.find(introduction), std::string::npos) << "the pane shows the page shown before";
    EXPECT_EQ(Tamrovel::File::ReadWholeFile(file), Tamrovel::File::ReadWholeFile(versions[1]));
    PumpEvents(300ms);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-refresh-word.png"));
}

// After each structure edit the tree selects the section the pane shows: the last section under the
// teacher deleted (the page before it comes up), a move, an add, an import and a drop.
TEST_F(SectionPaneUiTest, StructureEditsLeaveTheTreeAndThePaneOnOneSection)
{
    Tamrovel::Test::WriteFile(work / "评价.htm", Page("课程评价表"));
    const int evaluation = FileSection("课程评价", work / "评价.htm");
    ASSERT_TRUE(AddChildSections(*frame, CBookDatabase::TeacherRowId, {"实验二"}).empty());
    const int lab = IdOf(*frame, "实验二");
    ASSERT_GT(lab, evaluation);

    EXPECT_EQ(DeleteSection(*frame, lab), std::vector<std::string>{"删除栏目将不可恢复，您确认删除吗？"});
    PumpEvents(500ms);
    ExpectTreeAndPaneOn(evaluation, "after the last section was deleted");
    EXPECT_NE(ContentText(*frame, "课程评价表").find("课程评价表"), std::string::npos);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-deleted-last-section.png"));

    MoveSectionUp(*frame, evaluation);
    ExpectTreeAndPaneOn(evaluation, "after 上移");

    AddSectionBeside(*frame, evaluation, "实验三");
    const int lab3 = IdOf(*frame, "实验三");
    ASSERT_GT(lab3, lab);
    ExpectTreeAndPaneOn(lab3, "after 添加栏目");

    const fs::path exported = work / "导出";
    const std::vector<std::string> exportMessages = ExportSection(*frame, IdOf(*frame, "课程简介"), exported);
    ASSERT_EQ(exportMessages.size(), 1u);
    EXPECT_TRUE(ImportIntoSection(*frame, lab3, exported).empty());
    ExpectTreeAndPaneOn(lab3, "after 导入");

    // Dragged while another section is shown: the dropped section comes up.
    ASSERT_TRUE(SelectSection(*frame, evaluation));
    EXPECT_TRUE(DropSection(*frame, lab3, IdOf(*frame, "教学内容")));
    PumpEvents(500ms);
    ExpectTreeAndPaneOn(lab3, "after the drop");
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything reads the desktop's file types.
    CStandInEditor editor;
    g_editor = &editor;
    return Tamrovel::Test::RunUiTests(argc, argv);
}
