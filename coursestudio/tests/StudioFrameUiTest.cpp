// CourseStudio's frame on a virtual display against tools/courseserver: the sample course opened
// from the command line, the start choice, the recent menu, the right pane's views and the
// heartbeat closing a course the server refuses; the exit item without a key.
#include "support/EditorPage.h"
#include "support/StudioUiKit.h"

#include "coursestudio/windows/BookShowView.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/ChildListView.h"
#include "coursestudio/windows/ChildrenNodeListView.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/CreateNodeFileWizard.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/NothingView.h"
#include "coursestudio/windows/SelectCreateTypePropertyPage.h"
#include "coursestudio/windows/ShowContentView.h"
#include "uikit/FrameOnScreen.h"
#include "uikit/PictCtrl.h"
#include "coursestudio/windows/StartupDlg.h"
#include "coursestudio/windows/StudioPrompt.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"
#include "../../promptkit/tests/support/ScreenCapture.h"
#include "foundation/tests/support/ReadOnlyFolder.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseSession.h"
#include "coursestudio/CreateNodeFileWizardLogic.h"
#include "foundation/PageText.h"

#include <gtest/gtest.h>
#include <functional>
#include <utility>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/webview.h>
#include <wx/weakref.h>

namespace fs = std::filesystem;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::PumpUntil;
using namespace std::chrono_literals;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// Any dialog but a message box fails the test: none is expected.
int NoDialog(wxDialog* dialog)
{
    ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
    return wxID_CANCEL;
}

// The texts of the items a teacher sees: the shown root and every child of an expanded item.
void AddShownTexts(const wxTreeCtrl& tree, const wxTreeItemId& item, std::vector<std::string>& texts)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
        texts.push_back(tree.GetItemText(child).utf8_string());
        if (tree.IsExpanded(child))
            AddShownTexts(tree, child, texts);
    }
}

std::vector<std::string> TreeTexts(const wxTreeCtrl& tree)
{
    std::vector<std::string> texts;
    const wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk())
        return texts;
    if (!tree.HasFlag(wxTR_HIDE_ROOT))
        texts.push_back(tree.GetItemText(root).utf8_string());
    if (tree.HasFlag(wxTR_HIDE_ROOT) || tree.IsExpanded(root))
        AddShownTexts(tree, root, texts);
    return texts;
}

// The web panes under the window.
int CountWebViews(wxWindow* window)
{
    int count = dynamic_cast<wxWebView*>(window) != nullptr;
    for (wxWindow* child : window->GetChildren())
        count += CountWebViews(child);
    return count;
}

// Starts the program on the kit's course; no dialog is expected on the way.
bool StartOnSampleCourse(CStudioUiKit& kit)
{
    CDialogHook none(wxID_OK, NoDialog);
    return kit.App().InitInstance({"-nologo", kit.Project().string()}) && kit.App().GetMainFrame();
}

// A view that refuses to be left while told so.
class CStubbornView : public CBookShowView {
public:
    CStubbornView(wxWindow* parent, CMainFrame& frame) : CBookShowView(parent, frame) {}
    bool CanLeave(bool bCanCancel) override
    {
        asked.push_back(bCanCancel);
        return !refuse;
    }
    bool refuse = true;
    std::vector<bool> asked;
};

// A view whose show runs, once, what the window does while a view waits for its page.
class CWaitingView : public CBookShowView {
public:
    CWaitingView(wxWindow* parent, CMainFrame& frame) : CBookShowView(parent, frame) {}
    void ShowNode() override
    {
        if (const std::function<void()> events = std::exchange(whileShown, nullptr))
            events();
    }
    std::function<void()> whileShown;
};

}  // namespace

TEST(StudioFrameUiTest, StartWithACourseFileOpensItWithoutTheStartDialog)
{
    CStudioUiKit kit;
    CDialogHook hook(wxID_OK, NoDialog);
    CCourseStudioApp& app = kit.App();
    // A relative path is taken from the current folder.
    const fs::path current = fs::current_path();
    fs::current_path(kit.Project().parent_path().parent_path());
    const bool started = app.InitInstance({"-nologo", "课程网站/数据结构.ktp"});
    fs::current_path(current);
    ASSERT_TRUE(started);
    EXPECT_TRUE(hook.messages.empty());
    ASSERT_TRUE(app.IsCourseOpen());
    EXPECT_EQ(app.GetCourse()->GetProjectPath(), kit.Project());

    CMainFrame& frame = *app.GetMainFrame();
    // The course was laid out in a frame of its size, shown before it opened: not in the frame two
    // pixels wide that wx shows while it waits for the window manager's answer about the border.
    EXPECT_GT(frame.GetClientSize().GetWidth(), 600);
    EXPECT_EQ(frame.GetTitle().utf8_string(), "数据结构 - 砚湖课程开发系统2006课程网站开发工具");
    EXPECT_EQ(frame.GetMessageText(), "就绪");
    // School (the sample has none), course and teacher, then the teacher's sections.
    const std::vector<std::string> shown = TreeTexts(*frame.GetBookTreeView());
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"", "数据结构", "李明", "课程简介"}));
    EXPECT_TRUE(frame.IsCourseCheckRunning());
    // The tool bar's fifteen places with their texts.
    wxToolBar* bar = frame.GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetToolsCount(), 15u);
    EXPECT_EQ(bar->FindById(CBookTreeView::ID_ADD_CHILD_NODES)->GetLabel().utf8_string(), "添加子栏目");

    PumpUntil([] { return false; }, 500ms);
    // The course's recent entry, written once the course shows.
    EXPECT_EQ(kit.Settings().GetLastProject(), kit.Project());
    ASSERT_EQ(frame.RecentMenu()->GetMenuItemCount(), 1u);
    EXPECT_TRUE(frame.RecentMenuItem()->IsEnabled());
    EXPECT_EQ(frame.Splitter().GetSashPosition(), CMainFrame::InitialTreeWidth);
    // Where wx has the frame is where the display shows it, the window manager's border included.
    EXPECT_EQ(frame.GetScreenRect(), Tamrovel::Ui::FrameOnScreen(frame));
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-main.png"));

    // The course shows before any web pane is made: the views that hold them come when first shown.
    EXPECT_EQ(CountWebViews(&frame), 0);
    // So do the others: the empty view the frame starts with and the teacher's child list are all.
    EXPECT_EQ(frame.Splitter().GetViewCount(), 2);

    // The teacher's child list leads to a section; a page section shows in the content view and the
    // section commands then apply to it.
    ASSERT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewChildList)));
    CChildrenNodeListView& children = static_cast<CChildListView*>(frame.GetCurrentView())->List();
    ASSERT_GT(children.GetList()->GetItemCount(), 0);
    frame.GetBookTreeView()->SelectChildById(children.GetRowId(0));
    ASSERT_TRUE(PumpUntil([&] { return frame.GetBookTreeView()->GetSelectedNode() != nullptr; }, 5s));
    EXPECT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewContent)));
    EXPECT_EQ(CountWebViews(&frame), 1);
    EXPECT_EQ(frame.Splitter().GetViewCount(), 3);
    EXPECT_TRUE(frame.GetBookTreeView()->CanAddNode());

    // Closing the course sends the last check and shows the empty view.
    app.CloseCourse();
    EXPECT_FALSE(frame.IsCourseCheckRunning());
    EXPECT_TRUE(TreeTexts(*frame.GetBookTreeView()).empty());
    EXPECT_EQ(frame.GetTitle().utf8_string(), "砚湖课程开发系统2006课程网站开发工具");
    const auto log = kit.CheckLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().substr(0, 9), "1001,520,");
}

TEST(StudioFrameUiTest, WithoutTheStartDialogTheLastCourseOpensOrNothing)
{
    {
        CStudioUiKit kit("ShowStartupDlg=0\r\n");
        CDialogHook hook(wxID_OK, NoDialog);
        ASSERT_TRUE(kit.App().InitInstance({"-nologo"}));
        EXPECT_FALSE(kit.App().IsCourseOpen());
        // With no recent course the pop-up is grey.
        EXPECT_FALSE(kit.App().GetMainFrame()->RecentMenuItem()->IsEnabled());
    }
    CStudioUiKit kit("ShowStartupDlg=0\r\n");
    kit.WriteIni(kit.ReadIni() + "[RecentProject]\r\nRecent0=" + kit.Project().string() + "\r\n");
    CDialogHook hook(wxID_OK, NoDialog);
    ASSERT_TRUE(kit.App().InitInstance({"-nologo"}));
    ASSERT_TRUE(kit.App().IsCourseOpen());
    EXPECT_EQ(kit.App().GetCourse()->GetProjectPath(), kit.Project());
}

TEST(StudioFrameUiTest, StartDialogOpensARecentCourseOrStartsANewOne)
{
    {
        CStudioUiKit kit;
        kit.WriteIni(kit.ReadIni() + "[RecentProject]\r\nRecent0=" + kit.Project().string() + "\r\n");
        // The tab "打开" with its one row, and the box ticked.
        CDialogHook hook(wxID_OK, [](wxDialog* dialog) -> int {
            auto* start = dynamic_cast<CStartupDlg*>(dialog);
            if (!start)
                return NoDialog(dialog);
            EXPECT_EQ(start->RecentList()->GetItemCount(), 1);
            EXPECT_EQ(start->RecentList()->GetItemText(0).utf8_string(), "数据结构");
            start->CallAfter([start] {
                start->Tabs()->SetSelection(CStartupDlgLogic::TabOpen);
                static_cast<wxCheckBox*>(start->FindWindow(CStartupDlg::IDC_HIDE_AT_STARTUP))->SetValue(true);
                Tamrovel::Test::Click(start, wxID_OK);
            });
            return int(wxID_NONE);
        });
        ASSERT_TRUE(kit.App().InitInstance({"-nologo"}));
        ASSERT_TRUE(kit.App().IsCourseOpen());
        EXPECT_EQ(kit.App().GetCourse()->GetProjectPath(), kit.Project());
        EXPECT_FALSE(kit.Settings().GetShowStartupDlg());
    }

    // The tab "新建": the new-course command runs.
    CStudioUiKit second;
    int newCourses = 0;
    CDialogHook newHook(wxID_OK, [](wxDialog* dialog) -> int {
        EXPECT_NE(dynamic_cast<CStartupDlg*>(dialog), nullptr);
        dialog->CallAfter([dialog] { Tamrovel::Test::Click(dialog, wxID_OK); });
        return int(wxID_NONE);
    });
    second.App().SetNewCourseCommand([&] { ++newCourses; });
    ASSERT_TRUE(second.App().InitInstance({"-nologo"}));
    EXPECT_EQ(newCourses, 1);
    EXPECT_FALSE(second.App().IsCourseOpen());
    EXPECT_TRUE(second.Settings().GetShowStartupDlg());
}

TEST(StudioFrameUiTest, RecentMenuOpensThePathItKeeps)
{
    CStudioUiKit kit("ShowStartupDlg=0\r\n");
    // A path holding "&" and "_", and a recent file that was deleted since.
    const fs::path odd = kit.CopySampleCourse("A&B_C");
    const fs::path gone = kit.CopySampleCourse("gone");
    kit.WriteIni(kit.ReadIni() + "[RecentProject]\r\nRecent0=" + gone.string() + "\r\nRecent1=" + odd.string() +
                 "\r\nRecent2=" + kit.Project().string() + "\r\n");
    fs::remove(gone);
    CDialogHook hook(wxID_OK, NoDialog);
    ASSERT_TRUE(kit.App().InitInstance({"-nologo"}));
    // Recent0 is gone: nothing opens at start.
    EXPECT_FALSE(kit.App().IsCourseOpen());
    CMainFrame& frame = *kit.App().GetMainFrame();
    ASSERT_EQ(frame.RecentMenu()->GetMenuItemCount(), 2u);
    wxMenuItem* first = frame.RecentMenu()->FindItemByPosition(0);
    EXPECT_EQ(first->GetId(), Tamrovel::Ui::WxCommandId(CRecentCourseList::FirstCommandId));
    frame.RunCommand(first->GetId());
    ASSERT_TRUE(kit.App().IsCourseOpen());
    EXPECT_EQ(kit.App().GetCourse()->GetProjectPath(), odd);
    // The course opened goes to the head; the same course chosen again is closed and opened again.
    EXPECT_EQ(frame.RecentMenu()->FindItemByPosition(0)->GetId(),
              Tamrovel::Ui::WxCommandId(CRecentCourseList::FirstCommandId));
    const size_t checks = kit.CheckLog().size();
    frame.RunCommand(Tamrovel::Ui::WxCommandId(CRecentCourseList::FirstCommandId));
    ASSERT_TRUE(kit.App().IsCourseOpen());
    EXPECT_EQ(kit.App().GetCourse()->GetProjectPath(), odd);
    EXPECT_EQ(kit.CheckLog().size(), checks + 2);
}

TEST(StudioFrameUiTest, ViewThatRefusesToBeLeftKeepsThePaneAndTheWindow)
{
    CStudioUiKit kit;
    CDialogHook hook(wxID_OK, NoDialog);
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    CMainFrame& frame = *kit.App().GetMainFrame();
    const int stubbornIndex = frame.AddView<CStubbornView>();
    auto* stubborn = static_cast<CStubbornView*>(frame.Splitter().GetView(stubbornIndex));
    ASSERT_TRUE(frame.ShowRightView(ViewNothing));
    EXPECT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewNothing)));

    ASSERT_TRUE(frame.ShowViewAt(stubbornIndex));
    EXPECT_FALSE(frame.ShowRightView(ViewEmpty));
    EXPECT_EQ(frame.GetCurrentView(), stubborn);

    // Closing the window asks the view; its refusal keeps the window and the course.
    EXPECT_FALSE(frame.Close());
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(kit.App().GetMainFrame(), &frame);
    EXPECT_TRUE(kit.App().IsCourseOpen());
    EXPECT_EQ(stubborn->asked, (std::vector<bool>{true, true}));

    // Opening another course asks as well; a refusal keeps the open one.
    EXPECT_FALSE(kit.App().OpenCourse(kit.Project()));
    EXPECT_TRUE(kit.App().IsCourseOpen());
    // A course that must close (a refused check) leaves the view, asked without Cancel, before the
    // tree frees the sections the view may hold.
    kit.App().CloseCourse();
    EXPECT_EQ(stubborn->asked, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewEmpty)));
    EXPECT_FALSE(kit.App().IsCourseOpen());

    // Once it agrees, the window closes.
    stubborn->refuse = false;
    ASSERT_TRUE(frame.ShowViewAt(stubbornIndex));
    EXPECT_TRUE(frame.Close());
    EXPECT_EQ(kit.App().GetMainFrame(), nullptr);
    EXPECT_FALSE(kit.App().IsCourseOpen());
}

// While a view is being shown (its page loads with events flowing) the tree takes no selection,
// whoever asked for the show, here not the tree; a view whose wait a forced switch overtook (a
// course closing) hands the pane on no more; once the show is over the tree takes selections again.
TEST(StudioFrameUiTest, WhileAViewIsBeingShownNoOtherSwitchIsTaken)
{
    CStudioUiKit kit;
    CDialogHook hook(wxID_OK, NoDialog);
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeLogic& logic = frame.GetBookTreeView()->GetLogic();
    const std::vector<int> sections = logic.GetChildren(logic.GetRootItem());
    ASSERT_GE(sections.size(), 3u);
    const int waitingIndex = frame.AddView<CWaitingView>();
    auto* waiting = static_cast<CWaitingView*>(frame.Splitter().GetView(waitingIndex));
    bool selectable = true, handedOn = true;
    waiting->whileShown = [&] {
        selectable = logic.CanSelect(sections[2]);
        frame.LeaveToEmptyView();
        handedOn = frame.ShowRightView(ViewNothing);
    };
    ASSERT_TRUE(frame.ShowViewAt(waitingIndex, logic.GetNode(sections[0])));
    EXPECT_FALSE(selectable);
    EXPECT_FALSE(handedOn);
    EXPECT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewEmpty)));
    EXPECT_TRUE(logic.CanSelect(sections[2]));
}

TEST(StudioFrameUiTest, NothingViewKeepsItsGroupCentredOnEverySize)
{
    CStudioUiKit kit;
    CDialogHook hook(wxID_OK, NoDialog);
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    CMainFrame& frame = *kit.App().GetMainFrame();
    ASSERT_TRUE(frame.ShowRightView(ViewNothing));
    CBookShowView* view = frame.GetCurrentView();
    wxWindow* group = view->FindWindow(CNothingView::IDC_FRAME);
    ASSERT_NE(group, nullptr);
    for (const wxSize size : {wxSize(1000, 700), wxSize(700, 500)}) {
        frame.SetSize(size);
        PumpUntil([] { return false; }, 300ms);
        const wxRect shown = group->GetRect();
        const wxSize room = view->GetClientSize();
        EXPECT_LE(std::abs(shown.x + shown.width / 2 - room.x / 2), 1) << size.x;
        EXPECT_LE(std::abs(shown.y + shown.height / 2 - room.y / 2), 1) << size.x;
    }
    // The picture of SysData/Images/sorry.jpg is shown.
    auto* picture = dynamic_cast<Tamrovel::Control::MFC::CPictCtrl*>(view->FindWindow(CNothingView::IDC_PICTURE));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->HasPicture());
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-nothing-view.png"));
}

// The frame answers what its views and the prompt ask of it: a row activated in the child list
// selects that section in the tree, the nothing view's button opens the new-section-file wizard,
// and a question of the prompt stands over the frame with the course check held meanwhile.
TEST(StudioFrameUiTest, TheFrameAnswersItsViewsAndThePrompt)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeView& tree = *frame.GetBookTreeView();
    ASSERT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewChildList)));
    CChildrenNodeListView& children = static_cast<CChildListView*>(frame.GetCurrentView())->List();
    ASSERT_GT(children.GetList()->GetItemCount(), 1);
    const int second = children.GetRowId(1);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, children.GetList()->GetId());
    activated.SetEventObject(children.GetList());
    activated.m_itemIndex = 1;
    children.GetList()->GetEventHandler()->ProcessEvent(activated);
    ASSERT_TRUE(
        PumpUntil([&] { return tree.GetSelectedNode() != nullptr && tree.GetSelectedNode()->GetId() == second; }, 5s));

    ASSERT_TRUE(frame.ShowRightView(ViewNothing, tree.GetSelectedNode()));
    std::vector<std::string> wizards;
    {
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            wizards.push_back(dialog->GetTitle().utf8_string());
            return static_cast<int>(wxID_CANCEL);
        });
        Tamrovel::Test::Click(frame.GetCurrentView(), CNothingView::IDC_CREATE);
        PumpUntil([] { return false; }, 200ms);
    }
    EXPECT_EQ(wizards, std::vector<std::string>{"创建栏目文件－－选择文件类型"});

    bool pausedWhileAsked = false;
    CDialogHook hook(wxID_OK, NoDialog);
    hook.onMessage = [&] { pausedWhileAsked = frame.IsCourseCheckPaused(); };
    kit.App().Prompt().MessageBox("提问", "提示", Tamrovel::MessageButtons::Ok, Tamrovel::MessageIcon::Information);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_TRUE(pausedWhileAsked);
    EXPECT_FALSE(frame.IsCourseCheckPaused());
    EXPECT_TRUE(frame.IsCourseCheckRunning());
}

// The tree and the right pane show the same section whatever the editor answers: with Cancel on
// the edited page every tree command leaves the selection, its bold mark and the editor as they
// were; with 否 the command goes on and the pane follows the selection.
TEST(StudioFrameUiTest, TreeAndRightPaneShowTheSameSectionWhateverTheEditorAnswers)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeView& tree = *frame.GetBookTreeView();
    CBookTreeLogic& logic = tree.GetLogic();
    const std::vector<int> sections = logic.GetChildren(logic.GetRootItem());
    ASSERT_GE(sections.size(), 3u);
    const int page = sections[0];
    tree.SelectItem(tree.GetTreeItem(page));
    ASSERT_TRUE(PumpUntil([&] { return tree.GetSelectedNode() == logic.GetNode(page); }, 5s));
    ASSERT_EQ(tree.GetSelectedNode()->GetType(), NodeContentPage);

    const auto editPage = [&] {
        CEditorView* editor = EditSelectedPage(frame);
        ASSERT_NE(editor, nullptr);
        std::string body;
        ASSERT_TRUE(editor->GetEditorContent(body));
        ASSERT_TRUE(editor->SetEditorContent(body + "<p>尚未保存的一行</p>"));
    };
    // The selection, the bold item and the section of the right pane are the same one.
    const auto expectAgreement = [&](int item, const std::string& step) {
        const wxTreeItemId id = tree.GetTreeItem(item);
        EXPECT_EQ(tree.GetSelection(), id) << step;
        EXPECT_TRUE(tree.IsBold(id)) << step;
        for (int other : logic.GetChildren(logic.GetRootItem()))
            EXPECT_TRUE(other == item || !tree.IsBold(tree.GetTreeItem(other))) << step;
        ASSERT_NE(frame.GetCurrentView(), nullptr) << step;
        EXPECT_EQ(frame.GetCurrentView()->m_pNode, logic.GetNode(item)) << step;
    };
    const auto menu = [&](wxEvtHandler& target, int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        target.ProcessEvent(event);
        PumpUntil([] { return false; }, 50ms);
    };
    editPage();
    CNodeFile* const edited = logic.GetNode(page);

    CDialogHook hook(wxID_CANCEL, NoDialog);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"click", [&] { tree.SelectItem(tree.GetTreeItem(sections[1])); }},
        {"down key",
         [&] {
             wxKeyEvent key(wxEVT_CHAR);
             key.m_keyCode = WXK_DOWN;
             tree.GetEventHandler()->ProcessEvent(key);
         }},
        {"delete key",
         [&] {
             wxKeyEvent key(wxEVT_KEY_DOWN);
             key.m_keyCode = WXK_DELETE;
             wxTreeEvent event(wxEVT_TREE_KEY_DOWN, &tree, tree.GetSelection());
             event.SetKeyEvent(key);
             tree.GetEventHandler()->ProcessEvent(event);
         }},
        {"add section", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_ADD); }},
        {"add child section", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_ADD_CHILD); }},
        {"delete", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_DELETE); }},
        {"edit node file", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_EDIT_FILE); }},
        {"create node file", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_CREATE_FILE); }},
        {"clear content", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_CLEAR_CONTENT); }},
        {"open type", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_OPEN_TYPE); }},
        {"move down", [&] { menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_MOVE_DOWN); }},
        {"frame add sections", [&] { frame.RunCommand(CBookTreeView::ID_ADD_NODES); }},
        {"frame add child sections", [&] { frame.RunCommand(CBookTreeView::ID_ADD_CHILD_NODES); }},
        {"drop", [&] { tree.DropItem(sections[1], sections[2]); }},
    };
    const size_t count = logic.GetChildren(logic.GetRootItem()).size();
    for (const auto& [step, run] : commands) {
        run();
        PumpUntil([] { return false; }, 50ms);
        expectAgreement(page, step);
        EXPECT_EQ(frame.GetCurrentView()->m_pNode, edited) << step;
        EXPECT_EQ(logic.GetChildren(logic.GetRootItem()).size(), count) << step;
    }
    // Every command asked the editor; it kept its page each time.
    EXPECT_GE(hook.messages.size(), std::size(commands) - 1);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-tree-keeps-edited-page.png"));

    // 否: the page's change is dropped and the pane follows the click, then a new section.
    hook.messageAnswer = wxID_NO;
    tree.SelectItem(tree.GetTreeItem(sections[1]));
    PumpUntil([] { return false; }, 50ms);
    expectAgreement(sections[1], "click after 否");
    tree.SelectItem(tree.GetTreeItem(page));
    PumpUntil([] { return false; }, 50ms);
    editPage();
    menu(*tree.GetEventHandler(), CBookTreeView::ID_MENU_ADD);
    ASSERT_EQ(logic.GetChildren(logic.GetRootItem()).size(), count + 1);
    expectAgreement(logic.GetShownItem(), "add section after 否");
    EXPECT_NE(logic.GetShownItem(), page);
}

// The frame's 编辑 menu and tool bar carry the tree's own command ids, so a section command reaches
// the tree's one handler from either: 删除栏目, command 32774, has one id in the frame and the tree,
// and asks what the context menu's 删除栏目 asks.
TEST(StudioFrameUiTest, FrameMenuAndTreeContextMenuReachTheSameSectionCommand)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeView& tree = *frame.GetBookTreeView();
    CBookTreeLogic& logic = tree.GetLogic();

    wxMenuBar* menus = frame.GetMenuBar();
    const std::pair<const char*, int> items[] = {
        {"删除栏目", 32774}, {"编辑栏目标题", 32775}, {"创建栏目文件", 32814},
        {"栏目上移", 32816}, {"添加栏目", 32869},     {"清空栏目内容", 32919},
    };
    for (const auto& [label, command] : items)
        EXPECT_EQ(menus->FindMenuItem(wxString::FromUTF8("编辑"), wxString::FromUTF8(label)),
                  Tamrovel::Ui::WxCommandId(command))
            << label;
    EXPECT_EQ(Tamrovel::Ui::WxCommandId(32774), CBookTreeView::ID_DELETE_NODE);
    EXPECT_EQ(frame.GetToolBar()->FindById(CBookTreeView::ID_DELETE_NODE)->GetLabel().utf8_string(), "删除栏目");

    const std::vector<int> sections = logic.GetChildren(logic.GetRootItem());
    ASSERT_GE(sections.size(), 2u);
    const int doomed = sections.back();
    tree.SelectItem(tree.GetTreeItem(doomed));
    ASSERT_TRUE(PumpUntil([&] { return tree.GetSelectedNode() == logic.GetNode(doomed); }, 5s));

    // Each way asks its question once; Cancel keeps the section.
    std::vector<std::string> asked;
    int answer = wxID_CANCEL;
    CDialogHook hook(wxID_CANCEL, [&](wxDialog* dialog) {
        asked.push_back(dialog->GetTitle().utf8_string());
        return answer;
    });
    hook.onMessage = [&] { asked.push_back("message box"); };
    frame.RunCommand(CBookTreeView::ID_DELETE_NODE);
    ASSERT_EQ(asked.size(), 1u);
    wxCommandEvent contextMenu(wxEVT_MENU, CBookTreeView::ID_MENU_DELETE);
    tree.GetEventHandler()->ProcessEvent(contextMenu);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_EQ(logic.GetChildren(logic.GetRootItem()), sections);

    // Confirmed from the frame's menu, the section goes.
    answer = wxID_OK;
    hook.messageAnswer = wxID_OK;
    frame.RunCommand(CBookTreeView::ID_DELETE_NODE);
    PumpUntil([] { return false; }, 50ms);
    const std::vector<int> left = logic.GetChildren(logic.GetRootItem());
    EXPECT_EQ(left.size(), sections.size() - 1);
    EXPECT_EQ(std::find(left.begin(), left.end(), doomed), left.end());
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-section-deleted-from-menu.png"));
}

// 退出 in the 文件 menu shows no key and the desktop binds none to it: the program's keys have no
// exit key (新建课程's Ctrl+N shows that a key would be seen).
TEST(StudioFrameUiTest, TheExitItemHasNoKey)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    wxMenuBar& menus = *frame.GetMenuBar();
    const wxMenuItem* exit = menus.FindItem(CMainFrame::ID_APP_EXIT);
    const wxMenuItem* newCourse = menus.FindItem(CMainFrame::ID_NEW_COURSE);
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(newCourse, nullptr);
    EXPECT_EQ(exit->GetItemLabel().utf8_string(), "退出(&X)");
    EXPECT_FALSE(Tamrovel::Test::MenuItemHasKey(*exit));
    EXPECT_TRUE(Tamrovel::Test::MenuItemHasKey(*newCourse));

    // The menu as the teacher sees it.
    bool shot = false;
    const Tamrovel::Test::CPopupMenuKey escape(WXK_ESCAPE, [&](const wxRect& menu) {
        shot = Tamrovel::Test::SaveScreenArea(menu, kShots / "coursestudio-file-menu.png");
    });
    const wxRect bar = menus.GetScreenRect();
    wxUIActionSimulator pointer;
    pointer.MouseMove(wxPoint(bar.x + 20, bar.y + bar.height / 2));
    PumpUntil([] { return false; }, 100ms);
    pointer.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return escape.Pressed(); }, 10s));
    PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(shot);
}

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

// The editor of a page in the maximised window of a 1280-pixel screen: every command of its three
// bars is on the bar, not behind an overflow arrow; bars 189 and 203 show pictures with tips, bar
// 208 the texts of its page commands beside their pictures.
TEST(StudioFrameUiTest, TheEditorShowsEveryCommandWithItsPictureAt1280Pixels)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    ASSERT_TRUE(PumpUntil([&] { return frame.IsMaximized() && frame.GetSize().x >= 1200; }, 10s));
    ASSERT_LE(frame.GetSize().x, 1280);
    // 课程简介, the course's first section, is a page.
    CBookTreeView& tree = *frame.GetBookTreeView();
    const CBookTreeLogic& logic = tree.GetLogic();
    tree.SelectItem(tree.GetTreeItem(logic.GetChildren(logic.GetRootItem()).front()));
    ASSERT_TRUE(PumpUntil([&] { return tree.GetSelectedNode() != nullptr; }, 5s));
    ASSERT_EQ(tree.GetSelectedNode()->GetType(), NodeContentPage);
    tree.EditNodeFile();
    ASSERT_EQ(frame.GetCurrentView(), frame.Splitter().GetView(frame.GetViewIndex(ViewEditor)));
    CEditorView& editor = static_cast<CHostedView<CEditorView>*>(frame.GetCurrentView())->Inner();
    PumpUntil([] { return false; }, 500ms);

    const size_t toolCounts[] = {14, 20, 13};
    for (int index = 0; index < 3; ++index) {
        wxToolBar* bar = editor.GetToolBar(index);
        SCOPED_TRACE("bar " + std::to_string(bar->GetId()));
        // The bar's full length fits the width it has: nothing waits behind the overflow arrow.
        EXPECT_LE(bar->GetBestSize().x, bar->GetSize().x);
        EXPECT_EQ(bar->HasFlag(wxTB_TEXT), index == 2);
        size_t buttons = 0, labelled = 0;
        for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (!tool->IsButton())
                continue;
            ++buttons;
            const wxBitmap picture = tool->GetNormalBitmap();
            ASSERT_TRUE(picture.IsOk()) << tool->GetShortHelp().utf8_string();
            EXPECT_EQ(picture.GetSize(), wxSize(16, 15)) << tool->GetShortHelp().utf8_string();
            // A drawn picture, not the blank one left when its file is missing.
            EXPECT_TRUE(picture.GetMask() != nullptr) << tool->GetShortHelp().utf8_string();
            EXPECT_FALSE(tool->GetShortHelp().empty());
            labelled += tool->GetLabel().empty() ? 0 : 1;
        }
        EXPECT_EQ(buttons, toolCounts[index]);
        EXPECT_EQ(labelled, index == 2 ? 5u : 0u);
    }
    EXPECT_EQ(editor.GetToolBar(2)->FindById(CEditorView::ID_SAVE)->GetLabel().utf8_string(), "保存");
    EXPECT_EQ(editor.GetToolBar(2)->FindById(CEditorView::ID_SAVE)->GetShortHelp().utf8_string(), "保存(Ctrl + S)");
    EXPECT_EQ(editor.GetToolBar(1)->FindById(CEditorView::ID_INSERT_BR)->GetShortHelp().utf8_string(), "插入回车");
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-editor-toolbars.png"));
    EXPECT_TRUE(editor.CanLeave(true));
}

// A dialog that stood over the content view and closed leaves the page drawn again where it stood:
// the view's picture after the dialog is the one before it.
TEST(StudioFrameUiTest, TheContentViewIsDrawnAgainWhereAClosedDialogStood)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    ASSERT_TRUE(PumpUntil([&] { return frame.IsShownOnScreen(); }, 5s));
    CChildrenNodeListView& children = static_cast<CChildListView*>(frame.GetCurrentView())->List();
    ASSERT_GT(children.GetList()->GetItemCount(), 0);
    frame.GetBookTreeView()->SelectChildById(children.GetRowId(0));
    ASSERT_TRUE(PumpUntil([&] { return frame.GetBookTreeView()->GetSelectedNode() != nullptr; }, 5s));
    CBookShowView* view = frame.GetCurrentView();
    ASSERT_EQ(view, frame.Splitter().GetView(frame.GetViewIndex(ViewContent)));
    ASSERT_TRUE(Tamrovel::Test::WaitUntilDrawnSteady(view->GetScreenRect(), kShots / "coursestudio-content-drawn.png", 20s))
        << "the page was never drawn";
    EXPECT_EQ(
        Tamrovel::Test::PixelsChangedByADialog(&frame, view->GetScreenRect(), kShots, "coursestudio-content-dialog"), 0);
}

// The page in the content view stays drawn beside what stands over part of it: the new-section-file
// wizard over the pane, and a child program's window while the frame waits for the program (the
// child photographs the screen itself, as the frame takes no timer then). The pane's top strip,
// where the page's heading is and nothing stands, shows what it showed before.
TEST(StudioFrameUiTest, ThePageStaysDrawnBesideADialogAndAChildProgramsWindow)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    ASSERT_TRUE(PumpUntil([&] { return frame.IsShownOnScreen(); }, 5s));
    CChildrenNodeListView& children = static_cast<CChildListView*>(frame.GetCurrentView())->List();
    frame.GetBookTreeView()->SelectChildById(children.GetRowId(0));
    ASSERT_TRUE(PumpUntil([&] { return frame.GetBookTreeView()->GetSelectedNode() != nullptr; }, 5s));
    auto* pages = dynamic_cast<CHostedView<CShowContentView>*>(frame.GetCurrentView());
    ASSERT_NE(pages, nullptr);
    auto& browser = pages->Inner().GetBrowser();
    ASSERT_TRUE(Tamrovel::Test::WaitUntilDrawnSteady(pages->GetScreenRect(), kShots / "coursestudio-content-drawn.png", 20s))
        << "the page was never drawn";
    const std::string page = browser.GetLocationURL();
    const wxRect pane = pages->GetScreenRect();
    const wxRect strip(pane.x, pane.y, pane.width, 150);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const auto stripOf = [&](const fs::path& png, const wxRect& area) {
        const wxImage whole(wxString(png.string()));
        return whole.IsOk() ? whole.GetSubImage(wxRect(strip.GetPosition() - area.GetPosition(), strip.GetSize()))
                            : wxImage();
    };
    const auto differing = [](const wxImage& a, const wxImage& b) {
        if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
            return -1;
        int count = 0;
        for (int i = 0; i < 3 * a.GetWidth() * a.GetHeight(); i += 3)
            count += a.GetData()[i] != b.GetData()[i] || a.GetData()[i + 1] != b.GetData()[i + 1] ||
                     a.GetData()[i + 2] != b.GetData()[i + 2];
        return count;
    };
    ASSERT_TRUE(Tamrovel::Test::SaveScreenArea(strip, kShots / "coursestudio-page-strip.png"));
    const wxImage before = stripOf(kShots / "coursestudio-page-strip.png", strip);
    wxImage white(before.GetSize());
    white.SetRGB(wxRect(before.GetSize()), 255, 255, 255);
    ASSERT_GT(differing(before, white), 100) << "the page's heading is not drawn";

    // The wizard, answered Cancel once it has stood over the pane a while.
    std::string pageUnderWizard;
    {
        wxWeakRef<wxDialog> shown;
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            shown = dialog;
            return int(wxID_NONE);
        });
        CCreateNodeFileWizard wizard("创建栏目文件向导", &frame, 0);
        wizard.CallAfter([&] {
            PumpUntil([&] { return shown && shown->IsShownOnScreen(); }, 5s);
            PumpUntil([] { return false; }, 1000ms);
            pageUnderWizard = browser.GetLocationURL();
            Tamrovel::Test::SaveScreenArea(frame.GetScreenRect(), kShots / "coursestudio-page-beside-wizard.png");
            wizard.EndModal(wxID_CANCEL);
        });
        wizard.DoModal();
    }
    EXPECT_EQ(pageUnderWizard, page);
    EXPECT_EQ(differing(stripOf(kShots / "coursestudio-page-beside-wizard.png", frame.GetScreenRect()), before), 0);

    // A child program's window over the lower part of the pane while the frame waits for it.
    const fs::path shot = kShots / "coursestudio-page-beside-child-window.png";
    fs::remove(shot);
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    const std::string geometry = std::to_string(pane.width - 100) + "x" + std::to_string(pane.height - 250) + "+" +
                                 std::to_string(pane.x + 50) + "+" + std::to_string(pane.y + 200);
    frame.GetBookTreeView()->RunOutsideProgram({"sh", "-c",
                                                "xmessage -geometry " + geometry +
                                                    " SiteComposer & sleep 3; import -window root '" + shot.string() +
                                                    "'; kill $!"},
                                               {});
    EXPECT_EQ(browser.GetLocationURL(), page);
    EXPECT_EQ(differing(stripOf(shot, screen), before), 0);
}

// A teacher's UTF-8 text file, made a section through the new-section-file wizard, shows its text in
// the content view (the screenshot); so do the page of a section PackLoader made from an escaped
// href and a text file an outside editor saved in UTF-8 again, without the mark.
TEST(StudioFrameUiTest, Utf8TextsAndPagesShowTheirTextInTheContentView)
{
    CStudioUiKit kit;
    ASSERT_TRUE(StartOnSampleCourse(kit));
    CMainFrame& frame = *kit.App().GetMainFrame();
    CBookTreeView& tree = *frame.GetBookTreeView();
    CBookTreeLogic& logic = tree.GetLogic();
    const int root = logic.GetRootItem();
    Tamrovel::Testing::CTempFolder temp;
    Tamrovel::Test::WriteFile(temp / "资料说明.txt", "课程资料说明\n");
    const auto shownText = [&] {
        std::string text;
        auto* view = dynamic_cast<CHostedView<CShowContentView>*>(frame.GetCurrentView());
        if (view)
            view->Inner().GetBrowser().GetBrowserBodyInnerText(text);
        return text.substr(0, text.find_last_not_of("\n") + 1);
    };
    const auto addSection = [&](const std::string& title) {
        logic.AddNodesFromText(root, title);
        const int item = logic.GetChildren(root).back();
        EXPECT_EQ(logic.GetText(item), title);
        return item;
    };

    const int text = addSection("资料说明");
    ASSERT_TRUE(logic.Navigate(text));
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CCreateNodeFileWizard*>(dialog);
        if (!wizard)
            return static_cast<int>(wxID_OK);
        wizard->CallAfter([&, wizard] {
            wizard->TypePage().CheckType(CreateOutsideFile);
            Tamrovel::Test::Click(wizard, Tamrovel::Dialog::MFC::ID_WIZNEXT);
            auto* file = dynamic_cast<wxTextCtrl*>(wizard->FindWindow(CCreateNodeFileWizardLogic::IDC_FILE_EDIT));
            ASSERT_NE(file, nullptr);
            file->SetValue(wxString::FromUTF8((temp / "资料说明.txt").string()));
            Tamrovel::Test::Click(wizard, Tamrovel::Dialog::MFC::ID_WIZFINISH);
        });
        return static_cast<int>(wxID_NONE);
    });
    tree.CreateNodeFile(-1);
    for (const auto& message : hook.messages)
        ADD_FAILURE() << message.text;
    ASSERT_EQ(logic.GetNode(text)->GetType(), NodeContentFile);
    const int textId = logic.GetNode(text)->GetId();
    const std::string textCopy = logic.GetNode(text)->GetContentPath();
    EXPECT_TRUE(PumpUntil([&] { return shownText() == "课程资料说明"; }, 10s)) << shownText();
    PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-utf8-text-section.png"));

    // As PackLoader leaves a section whose manifest wrote 内容/a%20b.html: the path names the copy.
    ICourseContext& course = logic.GetNode(root)->GetCourse();
    const fs::path webct = course.GetNodeResourceFolder() / "WebCT" / "内容";
    Tamrovel::Test::WriteFile(webct / "a b.html", "<html><body><p>第一章 网络课程</p></body></html>");
    Tamrovel::File::MarkUtf8Text(webct);
    const int page = addSection("WebCT 第一章");
    ASSERT_TRUE(course.GetDatabase().SetNodeContent(logic.GetNode(page)->GetId(), NodeContentFile,
                                                    "WebCT/内容/a b.html", 0, "", ""));
    // The section objects keep the type read with the rows: the tree reads them again.
    logic.FillChildItems(root);
    const int webctItem = logic.GetChildren(root).back();
    ASSERT_TRUE(logic.Navigate(webctItem));
    EXPECT_TRUE(PumpUntil([&] { return shownText() == "第一章 网络课程"; }, 10s)) << shownText();

    // The copy of the text file, saved again by an outside editor in UTF-8 without the mark.
    Tamrovel::Test::WriteFile(textCopy, "外部编辑器保存的文字\n");
    ASSERT_TRUE(logic.Navigate(logic.FindItemById(textId)));
    EXPECT_TRUE(PumpUntil([&] { return shownText() == "外部编辑器保存的文字"; }, 10s)) << shownText();
}

// A course in a place the teacher cannot write opens to be read: the notice says so at the
// opening, in Chinese, with what is left to do, and the tree shows the course.
TEST(StudioFrameUiTest, ACourseThatCannotBeWrittenOpensWithItsNotice)
{
    CStudioUiKit kit;
    Tamrovel::Testing::CReadOnlyFolder readOnly(kit.Project().parent_path());
    if (!readOnly.IsReadOnly())
        GTEST_SKIP() << readOnly.Reason();
    CDialogHook hook(wxID_NONE, NoDialog);
    const Tamrovel::Test::CMessageBoxClicker ok(wxID_OK, kShots / "coursestudio-read-only-course.png");
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
    ASSERT_TRUE(kit.App().IsCourseOpen());
    EXPECT_TRUE(ok.Answered());
    EXPECT_TRUE(ok.Shot());
    EXPECT_GT(ok.IconSize().GetWidth(), 0);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text.rfind("课程“数据结构”不能修改：“" + kit.Project().string() + "”不能写入", 0), 0u)
        << hook.messages[0].text;
    EXPECT_NE(hook.messages[0].text.find("您可以浏览课程的栏目和内容"), std::string::npos);
    EXPECT_EQ(hook.messages[0].caption, "提示");
    EXPECT_TRUE(hook.messages[0].style & wxICON_WARNING);
    CMainFrame& frame = *kit.App().GetMainFrame();
    const std::vector<std::string> shown = TreeTexts(*frame.GetBookTreeView());
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown[3], "课程简介");
    kit.App().CloseCourse();
}
