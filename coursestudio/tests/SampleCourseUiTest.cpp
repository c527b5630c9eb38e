// ctest-labels: asf office
// The sample course the program folder ships, opened in CourseStudio's frame: its Office sections
// (the teaching calendar, a Word handout) are Office documents that offer 转化为HTML and become
// pages, and the preview of its recorded lecture shows the lecture's first slide beside the player.
#include "support/SlidePane.h"
#include "support/StudioUiKit.h"

#include "coursestore/CourseSession.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/NodeFile.h"
#include "coursestudio/MediaEngine.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/ToolBtnView.h"
#include "coursestudio/windows/VideoView.h"
#include "desktop/DocBridge.h"
#include "foundation/PageText.h"
#include "foundation/TextFile.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::PumpUntil;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// The sample's sections as sysdata/SampleCourse/sections.txt numbers them.
constexpr int kLecture = 8, kHandout = 9, kCalendar = 17;

class SampleCourseUiTest : public testing::Test {
protected:
    void SetUp() override
    {
        CDialogHook none(wxID_OK);
        ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
        ASSERT_TRUE(kit.App().IsCourseOpen());
        frame = kit.App().GetMainFrame();
        EXPECT_TRUE(none.messages.empty());
    }

    // Selects the section in the tree as the teacher does; the right pane's view then.
    CBookShowView* Select(int id)
    {
        CBookTreeView& tree = *frame->GetBookTreeView();
        const wxTreeItemId item = tree.GetTreeItem(tree.GetLogic().RevealItemById(id));
        EXPECT_TRUE(item.IsOk()) << id;
        if (!item.IsOk())
            return nullptr;
        tree.SelectItem(item);
        PumpUntil([] { return false; }, 200ms);
        return frame->GetCurrentView();
    }

    CNodeFile Section(int id)
    {
        CCourseSession& course = *kit.App().GetCourse();
        const BookNodeInfo node = course.GetDatabase().GetNode(id);
        return CNodeFile(course, node.Id, node.Title, node.Type);
    }

    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(SampleCourseUiTest, TheOfficeSectionsAreOfficeDocumentsThatBecomePages)
{
    const struct {
        int id;
        const char* file;
        const char* text;  // a text of the document, found in its page
    } sections[] = {
        {kCalendar, "教学日历.xls", "期末考试"},
        {kHandout, "算法分析 讲义.doc", "时间复杂度"},
    };
    for (const auto& section : sections) {
        const CNodeFile node = Section(section.id);
        ASSERT_EQ(node.GetType(), NodeContentFile) << section.file;
        EXPECT_EQ(fs::path(node.GetContentPath()).filename(), section.file);
        EXPECT_TRUE(Tamrovel::IsOfficeFile(node.GetContentPath())) << section.file;

        auto* hosted = dynamic_cast<CHostedView<CToolBtnView>*>(Select(section.id));
        ASSERT_NE(hosted, nullptr) << section.file;
        CToolBtnView& view = hosted->Inner();
        EXPECT_TRUE(view.IsOffice()) << section.file;
        auto* convert = dynamic_cast<wxButton*>(view.FindWindow(CToolBtnView::IDC_SAVE_AS_HTML));
        ASSERT_NE(convert, nullptr);
        EXPECT_TRUE(convert->IsShown()) << section.file;
        if (section.id == kCalendar) {
            EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-sample-calendar.png"));
        }

        // 转化为HTML: the section then holds a page with the document's text.
        CDialogHook hook(wxID_OK);
        Tamrovel::Test::Click(&view, CToolBtnView::IDC_SAVE_AS_HTML);
        EXPECT_TRUE(hook.messages.empty()) << section.file << ": " << hook.messages.front().text;
        const CNodeFile converted = Section(section.id);
        const fs::path page = converted.GetContentPath();
        EXPECT_EQ(page.extension(), ".htm") << section.file;
        EXPECT_NE(Tamrovel::PageTextToUtf8(Tamrovel::File::ReadWholeFile(page), true).find(section.text), std::string::npos)
            << section.file << " " << page;
    }
}

TEST_F(SampleCourseUiTest, TheLecturePreviewShowsItsFirstSlide)
{
    ASSERT_NE(frame->GetViewIndex(ViewVideoPreview), frame->GetViewIndex(ViewNothing))
        << "the player's GStreamer elements are missing";
    // Every page the slide pane opens is in the lecture's folder.
    const fs::path lecture = Section(kLecture).GetContentPath();
    for (const char* page : {"ppt.htm", "ppt/fullscreen.htm", "ppt/slide0001.htm", "ppt/slide0001.png"})
        EXPECT_TRUE(fs::is_regular_file(lecture / page)) << page;

    auto* buttons = dynamic_cast<CHostedView<CToolBtnView>*>(Select(kLecture));
    ASSERT_NE(buttons, nullptr);
    CDialogHook hook(wxID_OK);
    Tamrovel::Test::Click(&buttons->Inner(), CToolBtnView::IDC_VIEW);
    auto* hosted = dynamic_cast<CHostedView<CVideoView>*>(frame->GetCurrentView());
    ASSERT_NE(hosted, nullptr);
    CVideoView& view = hosted->Inner();
    EXPECT_TRUE(hook.messages.empty()) << hook.messages.front().text;
    ASSERT_EQ(view.GetOutlineList()->GetCount(), 3u);
    EXPECT_EQ(view.GetOutlineList()->GetString(0).utf8_string(), "1 课程导入");

    // The slide pane shows the lecture's first slide, not an error page. The recording's first
    // commands load the slide show afresh once the stream is there: held at the start, the pane
    // settles on the first slide however long the stream and the pages take.
    ASSERT_TRUE(HoldPreviewAt(view, 0, 30s)) << SlidePaneState(view) << " at " << view.GetPlayer()->Tell() << " ran to "
                                             << view.GetCommandsPosition() << " " << view.GetStatusText();
    EXPECT_EQ(ShownSlidePage(view), "slide0001.htm") << SlidePaneState(view);
    CScriptValue shown;
    ASSERT_TRUE(view.GetSlides().RunPageScript(
        "(function () { try { var d = document.getElementById('slides').contentWindow.frames['PPTSld'].document;"
        " var i = d.querySelector('img[src^=slide]'); return i && i.complete ? String(i.naturalWidth) : '0'; }"
        " catch (e) { return '0'; } })()",
        &shown));
    EXPECT_GT(std::stoi(shown.text), 0) << "the slide's picture did not load: " << SlidePaneState(view);
    // Held, it stays there.
    PumpUntil([] { return false; }, 500ms);
    EXPECT_EQ(ShownSlidePage(view), "slide0001.htm");
    EXPECT_TRUE(SlideShowLoaded(view));
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-sample-lecture-preview.png"));
    view.CanLeave(false);
}
