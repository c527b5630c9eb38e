// CourseStudio's tool bar on a virtual display: the pointer on a button shows its command's prompt in
// the status bar, as its menu item does, and taking the pointer away brings the idle text back.
#include "support/StudioUiKit.h"

#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/MainFrame.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"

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

}  // namespace

TEST(ToolBarPromptUiTest, PointingAtAButtonShowsItsCommandsPromptInTheStatusBar)
{
    CStudioUiKit kit;
    Tamrovel::Test::CDialogHook hook(wxID_OK);
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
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
        {CMainFrame::ID_OPEN_COURSE, CMainFrame::CommandPrompt(CMainFrame::ID_OPEN_COURSE).utf8_string()},
        {CBookTreeView::ID_MOVE_DOWN, CMainFrame::CommandPrompt(CBookTreeView::ID_MOVE_DOWN).utf8_string()},
    };
    for (const auto& button : buttons) {
        EXPECT_FALSE(button.prompt.empty());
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
