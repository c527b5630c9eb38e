// CourseStudio's tool bars on a virtual display: the pointer on a button, of the frame's bar or of the
// editor's, enabled or not, shows its command's prompt in the status bar, as its menu item does, and
// taking the pointer away brings the idle text back; 合成's menu hangs from the button.
#include "support/EditorPage.h"
#include "support/StudioUiKit.h"

#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/MainFrame.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"
#include "../../promptkit/tests/support/ScreenCapture.h"

#include "coursestore/NodeFile.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

namespace fs = std::filesystem;
using Tamrovel::Test::PumpUntil;
using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// Points at the middle of the tool and waits for the status bar to show the prompt.
bool PointShowsPrompt(CMainFrame& frame, wxToolBar& bar, int id, const std::string& prompt)
{
    const wxRect tool = Tamrovel::Test::ToolScreenRect(&bar, id);
    wxUIActionSimulator pointer;
    pointer.MouseMove(wxPoint(tool.x + tool.width / 2, tool.y + tool.height / 2));
    return !tool.IsEmpty() && PumpUntil([&] { return frame.GetMessageText() == prompt; }, 5s);
}

}  // namespace

// The program on the kit's course, every message box answered.
class ToolBarPromptUiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()})); }

    CStudioUiKit kit;
    Tamrovel::Test::CDialogHook hook{wxID_OK};
};

TEST_F(ToolBarPromptUiTest, PointingAtAButtonShowsItsCommandsPromptInTheStatusBar)
{
    CMainFrame& frame = *kit.App().GetMainFrame();
    wxToolBar& bar = *frame.GetToolBar();
    // A section chosen, so that the section commands' buttons take the pointer (a disabled button
    // does not).
    CBookTreeView& tree = *frame.GetBookTreeView();
    const wxTreeItemId section = tree.GetTreeItem(tree.GetLogic().RevealItemById(7));
    ASSERT_TRUE(section.IsOk());
    tree.SelectItem(section);
    ASSERT_TRUE(PumpUntil([&] { return bar.GetToolEnabled(CBookTreeView::ID_MOVE_DOWN); }, 10s));
    ASSERT_TRUE(
        PumpUntil([&] { return !Tamrovel::Test::ToolScreenRect(&bar, CBookTreeView::ID_ADD_NODES).IsEmpty(); }, 20s));
    // The frame's own text first, with the pointer away from the bar.
    const wxRect treeArea = tree.GetScreenRect();
    const wxPoint away = treeArea.GetPosition() + wxPoint(treeArea.width / 2, treeArea.height / 2);
    wxUIActionSimulator pointer;
    pointer.MouseMove(away);
    PumpUntil([] { return false; }, 300ms);
    const std::string idle = frame.GetMessageText();
    EXPECT_EQ(idle, "就绪");

    // The button's prompt is its menu item's: for 添加栏目 the one the menu shows.
    const wxMenuItem* item = frame.GetMenuBar()->FindItem(CBookTreeView::ID_ADD_NODES);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetHelp().utf8_string(), "添加单个（或多个）栏目");
    const struct {
        int id;
        std::string prompt;
    } buttons[] = {
        {CBookTreeView::ID_ADD_NODES, "添加单个（或多个）栏目"},
        {CMainFrame::ID_OPEN_COURSE, "打开一个已有的课程"},
        {CBookTreeView::ID_MOVE_DOWN, "把选中的栏目下移一位"},
    };
    for (const auto& button : buttons) {
        const wxRect tool = Tamrovel::Test::ToolScreenRect(&bar, button.id);
        pointer.MouseMove(wxPoint(tool.x + tool.width / 2, tool.y + tool.height / 2));
        EXPECT_TRUE(PumpUntil([&] { return frame.GetMessageText() == button.prompt; }, 5s))
            << button.prompt << " / " << frame.GetMessageText();
        if (button.id == CBookTreeView::ID_ADD_NODES) {
            EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-toolbar-prompt.png"));
        }
    }
    // Away from the bar the frame's text comes back.
    pointer.MouseMove(away);
    EXPECT_TRUE(PumpUntil([&] { return frame.GetMessageText() == idle; }, 5s)) << frame.GetMessageText();
}

// The editor's three bars show their buttons' prompts in the frame's status bar the same way.
TEST_F(ToolBarPromptUiTest, PointingAtAnEditorButtonShowsItsCommandsPromptInTheStatusBar)
{
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeView& tree = *frame.GetBookTreeView();
    CBookTreeLogic& logic = tree.GetLogic();
    int pageItem = CBookTreeLogic::NoItem;
    for (int child : logic.GetChildren(logic.GetRootItem()))
        if (pageItem == CBookTreeLogic::NoItem && logic.GetNode(child)->GetType() == NodeContentPage)
            pageItem = child;
    ASSERT_NE(pageItem, CBookTreeLogic::NoItem);
    tree.SelectItem(tree.GetTreeItem(pageItem));
    ASSERT_TRUE(PumpUntil([&] { return tree.GetSelectedNode() == logic.GetNode(pageItem); }, 5s));
    CEditorView* const editor = EditSelectedPage(frame);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(PumpUntil(
        [&] { return !Tamrovel::Test::ToolScreenRect(editor->GetToolBar(1), CEditorView::ID_WEB_LINK).IsEmpty(); }, 20s));
    const struct {
        int bar;
        int id;
        std::string prompt;
    } buttons[] = {
        {1, CEditorView::ID_WEB_LINK, "为选中的内容添加超级链接"},
        {0, CEditorView::ID_BOLD, "把选中的文字设为粗体"},
        {2, CEditorView::ID_SAVE, "保存正在编辑的页面"},
    };
    for (const auto& [bar, id, prompt] : buttons) {
        EXPECT_TRUE(PointShowsPrompt(frame, *editor->GetToolBar(bar), id, prompt))
            << prompt << " / " << frame.GetMessageText();
        if (id == CEditorView::ID_WEB_LINK) {
            EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-editor-tool-prompt.png"));
        }
    }
}

// 合成 opens its menu hanging from the button's lower left corner, wherever on the button it is
// clicked, so that the menu leaves the button's label in sight.
TEST_F(ToolBarPromptUiTest, TheComposeButtonsMenuHangsFromTheButton)
{
    CMainFrame& frame = *kit.App().GetMainFrame();
    wxToolBar& bar = *frame.GetToolBar();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return bar.GetToolEnabled(CMainFrame::ID_COMPOSE) &&
                   !Tamrovel::Test::ToolScreenRect(&bar, CMainFrame::ID_COMPOSE).IsEmpty();
        },
        20s));
    // Where the button is as the pointer finds it, not as the frame computes it for the menu.
    const wxRect button = Tamrovel::Test::ToolFoundByPointer(&bar, CMainFrame::ID_COMPOSE);
    ASSERT_FALSE(button.IsEmpty());
    wxRect menu;
    bool shot = false;
    const Tamrovel::Test::CPopupMenuKey escape(WXK_ESCAPE, [&](const wxRect& shown) {
        menu = shown;
        shot = Tamrovel::Test::SaveScreenArea(wxRect(button.GetTopLeft(), shown.GetBottomRight()).Inflate(40),
                                              kShots / "coursestudio-compose-menu.png");
    });
    wxUIActionSimulator pointer;
    pointer.MouseMove(wxPoint(button.x + button.width / 2, button.y + button.height / 2));
    PumpUntil([] { return false; }, 100ms);
    pointer.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return escape.Pressed(); }, 10s));
    PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(shot);
    EXPECT_LE(std::abs(menu.x - button.x), 2) << menu.x << " " << button.x;
    EXPECT_GE(menu.y, button.GetBottom()) << menu.y << " " << button.GetBottom();
    EXPECT_LE(menu.y, button.GetBottom() + 4) << menu.y << " " << button.GetBottom();
}

// A disabled button tells what it would do as an enabled one does, in the status bar beside its tool
// tip; away from it the frame's text comes back.
TEST_F(ToolBarPromptUiTest, PointingAtADisabledButtonShowsItsPromptToo)
{
    CMainFrame& frame = *kit.App().GetMainFrame();
    wxToolBar& bar = *frame.GetToolBar();
    // The root of the sections chosen: it moves neither up nor down.
    CBookTreeView& tree = *frame.GetBookTreeView();
    tree.SelectItem(tree.GetTreeItem(tree.GetLogic().GetRootItem()));
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !bar.GetToolEnabled(CBookTreeView::ID_MOVE_UP) &&
                   !Tamrovel::Test::ToolScreenRect(&bar, CBookTreeView::ID_MOVE_UP).IsEmpty();
        },
        20s));
    const wxRect treeArea = tree.GetScreenRect();
    const wxPoint away = treeArea.GetPosition() + wxPoint(treeArea.width / 2, treeArea.height / 2);
    wxUIActionSimulator pointer;
    pointer.MouseMove(away);
    EXPECT_TRUE(PumpUntil([&] { return frame.GetMessageText() == "就绪"; }, 5s)) << frame.GetMessageText();

    EXPECT_TRUE(PointShowsPrompt(frame, bar, CBookTreeView::ID_MOVE_UP, "把选中的栏目上移一位"))
        << frame.GetMessageText();
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-disabled-tool-prompt.png"));
    // From one disabled button to the next, and away.
    EXPECT_TRUE(PointShowsPrompt(frame, bar, CBookTreeView::ID_MOVE_DOWN, "把选中的栏目下移一位"))
        << frame.GetMessageText();
    pointer.MouseMove(away);
    EXPECT_TRUE(PumpUntil([&] { return frame.GetMessageText() == "就绪"; }, 5s)) << frame.GetMessageText();
}
