// ctest-labels: courseserver
// The page editor stays the teacher's through the windows that stand over it: 课程简介 open in
// CourseStudio's editor, 文件 > 合成 > 合成HTML格式 offers the typing for saving and starts
// SiteComposer, whose wizard the teacher cancels; the page is then shown, the keys go on at its
// caret, Ctrl+S saves, Ctrl+Z and Ctrl+Y undo and redo the typing, the source pane holds the page
// and 退出 leaves it. A dialog of the frame cancelled over the page leaves it likewise.
#include "support/EditorPage.h"
#include "support/StudioSteps.h"
#include "support/StudioUiKit.h"
#include "support/ui/EditorSteps.h"

#include "coursestudio/EditorSave.h"
#include "coursestudio/windows/MainFrame.h"
#include "uikit/ProgramWindows.h"
#include "uikit/WxLocale.h"

#include "htmlpane/tests/support/DesignPaneSteps.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace StudioSteps;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::FocusDesignPane;
using Tamrovel::Test::PressKeys;
using Tamrovel::Test::PumpEvents;
using Tamrovel::Test::PumpUntil;
using Tamrovel::Test::SaveWindowScreenshot;
using Tamrovel::Test::TypeInDesignPane;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

class EditorStaysUiTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Tamrovel::Ui::SetProgramLocale(); }

    // CourseStudio on the sample course with SiteComposer beside it; 课程简介 in the editor with
    // the caret at the end of its page.
    void SetUp() override
    {
        kit.AddBuildPrograms({"SiteComposer"});
        {
            CDialogHook none(wxID_OK, Unexpected);
            ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}) && kit.App().IsCourseOpen());
        }
        frame = kit.App().GetMainFrame();
        ASSERT_TRUE(SelectSection(*frame, IdOf(*frame, "课程简介")));
        page = frame->GetBookTreeView()->GetSelectedNode()->GetContentPath();
        editor = EditSelectedPage(*frame);
        ASSERT_NE(editor, nullptr) << "编辑 opened no editor";
        ASSERT_TRUE(FocusDesignPane(editor->GetDesignPane()));
        ASSERT_TRUE(PressKeys("ctrl+End"));
    }

    std::string Text()
    {
        std::string text;
        editor->GetDesignPane().GetBrowserBodyInnerText(text);
        return text;
    }
    // The page is shown in the editor, in design mode, its window active again as before the window
    // that stood over it; the caller's typing, without a click into the page, shows where the keys go.
    void ExpectThePageShown(const char* after)
    {
        EXPECT_TRUE(PaneShows(*frame, ViewEditor)) << after;
        std::string url;
        EXPECT_TRUE(editor->GetDesignPane().GetURL(url));
        EXPECT_NE(url, "about:blank") << "after " << after << " the editor let go of the page";
        CScriptValue design;
        EXPECT_TRUE(editor->GetDesignPane().CallScript("return document.designMode === 'on';", {}, &design) &&
                    design.IsTrue())
            << "after " << after << " the page is not in design mode";
        EXPECT_TRUE(PumpUntil([&] { return frame->IsActive(); }, 10s)) << "after " << after;
    }

    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    CMainFrame* frame = nullptr;
    CEditorView* editor = nullptr;
    fs::path page;
};

// 合成HTML格式 over typing: the typing is saved (是), the wizard cancelled, and the page goes on.
TEST_F(EditorStaysUiTest, ThePageGoesOnAfterTheComposeWizardIsCancelled)
{
    ASSERT_TRUE(TypeInDesignPane(editor->GetDesignPane(), "before"));
    {
        CDialogHook hook(wxID_YES, Unexpected);
        EXPECT_TRUE(RunProgramsBeside({"compose-cancel"}, kit.ProgramFolder().parent_path(), [&] {
            frame->RunCommand(CMainFrame::ID_COMPOSE_HTML);
        })) << "the wizard was not cancelled";
        EXPECT_EQ(Texts(hook), std::vector<std::string>{"该文件内容已改变，您需要保存已修改的内容吗？"});
    }
    EXPECT_NE(ReadPageText(page).find("before"), std::string::npos) << "是 did not save the typing";
    ExpectThePageShown("the compose wizard");
    ASSERT_TRUE(TypeInDesignPane(editor->GetDesignPane(), "after"));
    EXPECT_NE(Text().find("beforeafter"), std::string::npos) << "the keys went elsewhere than the caret: " << Text();
    PumpEvents(300ms);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "editor-after-compose.png"));

    {
        CDialogHook hook(wxID_OK, Unexpected);
        ASSERT_TRUE(PressKeys("ctrl+s"));
        EXPECT_TRUE(PumpUntil([&] { return ReadPageText(page).find("beforeafter") != std::string::npos; }, 10s))
            << "Ctrl+S did not save the typing";
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }
    ASSERT_TRUE(PressKeys("ctrl+z"));
    EXPECT_TRUE(PumpUntil([&] { return Text().find("after") == std::string::npos; }, 5s))
        << "Ctrl+Z did not undo the typing: " << Text();
    PumpEvents(300ms);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "editor-after-compose-undone.png"));
    ASSERT_TRUE(PressKeys("ctrl+y"));
    EXPECT_TRUE(PumpUntil([&] { return Text().find("beforeafter") != std::string::npos; }, 5s))
        << "Ctrl+Y did not redo the typing: " << Text();
    ASSERT_TRUE(PressKeys("ctrl+z"));
    ASSERT_TRUE(PressKeys("ctrl+shift+z"));
    EXPECT_TRUE(PumpUntil([&] { return Text().find("beforeafter") != std::string::npos; }, 5s))
        << "Ctrl+Shift+Z did not redo the typing: " << Text();

    editor->SelectPane(1);
    PumpEvents(100ms);
    EXPECT_NE(editor->GetSourcePane()->GetValue().utf8_string().find("beforeafter"), std::string::npos)
        << "the source pane does not hold the page";
    // The keys of the design pane do nothing on the source pane.
    editor->GetSourcePane()->SetFocus();
    ASSERT_TRUE(PressKeys("ctrl+z"));
    editor->SelectPane(0);
    PumpEvents(100ms);
    EXPECT_NE(Text().find("beforeafter"), std::string::npos) << "Ctrl+Z on the source pane undid the page's typing";

    {
        CDialogHook hook(wxID_NO, Unexpected);
        ASSERT_TRUE(ClickEditorTool(*editor, CEditorView::ID_QUIT));
        EXPECT_TRUE(PumpUntil([&] { return !PaneShows(*frame, ViewEditor); }, 10s)) << "退出 did not leave the editor";
    }
    EXPECT_NE(ReadPageText(page).find("beforeafter"), std::string::npos);
}

// A dialog that stood over the page leaves it drawn again where it stood (the caret's blink aside);
// a dialog of the frame cancelled over the page (工具 > 选项) leaves the keys to the page; a No to
// the compose's question drops the typing, and the editor goes on with the page as saved, through
// a whole compose too.
TEST_F(EditorStaysUiTest, ThePageGoesOnAfterADialogAndAfterNo)
{
    PumpEvents(1s);
    const int changed = Tamrovel::Test::PixelsChangedByADialog(
        frame, editor->GetDesignPane().GetWindow()->GetScreenRect(), kShots, "editor-dialog");
    EXPECT_GE(changed, 0) << "the page was not pictured";
    EXPECT_LT(changed, 200) << "the page is not drawn again where the dialog stood";

    bool shown = false;
    {
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            dialog->CallAfter([&, dialog] {
                shown = Tamrovel::Test::PumpUntilShownOnScreen(dialog, dialog->GetSize());
                PumpEvents(300ms);
                Tamrovel::Test::Click(dialog, wxID_CANCEL);
            });
            return int(wxID_NONE);
        });
        frame->RunCommand(CMainFrame::ID_OPTIONS);
    }
    EXPECT_TRUE(shown) << "选项 showed no dialog";

    ExpectThePageShown("选项");
    ASSERT_TRUE(TypeInDesignPane(editor->GetDesignPane(), "typed"));

    const std::string saved = ReadPageText(page);
    {
        CDialogHook hook(wxID_NO, Unexpected);
        EXPECT_TRUE(RunProgramsBeside({"compose-cancel"}, kit.ProgramFolder().parent_path(),
                                      [&] { frame->RunCommand(CMainFrame::ID_COMPOSE_HTML); }));
        EXPECT_EQ(Texts(hook), std::vector<std::string>{"该文件内容已改变，您需要保存已修改的内容吗？"});
    }
    EXPECT_EQ(ReadPageText(page), saved) << "否 saved the typing";
    EXPECT_EQ(Text().find("typed"), std::string::npos) << "否 kept the typing in the editor: " << Text();
    ExpectThePageShown("the compose wizard");

    // A whole compose of the page as saved: nothing is asked (否 left nothing to save), and the page
    // goes on after it.
    const fs::path site = kit.ProgramFolder().parent_path() / "site";
    {
        CDialogHook hook(wxID_OK, Unexpected);
        OfferComposeTarget(kit.Project(), site);
        EXPECT_TRUE(RunProgramsBeside({"compose-html", site.string()}, kit.ProgramFolder().parent_path(), [&] {
            frame->RunCommand(CMainFrame::ID_COMPOSE_HTML);
        })) << "the compose did not run to its end";
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }
    EXPECT_TRUE(fs::is_regular_file(site / "Index.htm")) << "the compose made no site";
    ExpectThePageShown("a whole compose");
    ASSERT_TRUE(TypeInDesignPane(editor->GetDesignPane(), "composed"));
    EXPECT_NE(Text().find("composed"), std::string::npos) << "the keys went elsewhere: " << Text();
    PumpEvents(300ms);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "editor-after-whole-compose.png"));
    {
        CDialogHook hook(wxID_NO, Unexpected);
        ASSERT_TRUE(ClickEditorTool(*editor, CEditorView::ID_QUIT));
        EXPECT_EQ(Texts(hook), std::vector<std::string>{"该文件内容已改变，您需要保存已修改的内容吗？"});
    }
    EXPECT_FALSE(PaneShows(*frame, ViewEditor)) << "退出 did not leave the editor";
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program's start does.
    Tamrovel::Ui::SetUpProgramWindows();
    return Tamrovel::Test::RunUiTests(argc, argv);
}
