// The course tree's window on courses of the test: the sample course filled, keys and clicks
// driving add, rename in place and delete with its two questions, and the section dialogs.

#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/ChildrenNodeListView.h"
#include "coursestudio/windows/ConfirmDeleteDlg.h"
#include "coursestudio/windows/NodeTitleDlg.h"
#include "coursestudio/windows/OpenTypeDlg.h"
#include "support/TreeCourse.h"
#include "support/TreeWindowFixture.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace Tamrovel::Test;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

using namespace TreeWindowTest;
using BookTreeUiTest = CTreeWindowTest;

TEST_F(BookTreeUiTest, FillsTheSampleCourseOneLevelAhead)
{
    auto course = CTreeCourse::SampleCourse();
    tree->Fill(*course);
    PumpEvents(std::chrono::milliseconds(100));

    const CBookTreeLogic& logic = tree->GetLogic();
    const wxTreeItemId root = tree->GetTreeItem(logic.GetRootItem());
    EXPECT_EQ(tree->GetItemText(tree->GetTreeItem(logic.GetCourseItem())).utf8_string(), "数据结构");
    EXPECT_EQ(tree->GetItemText(root).utf8_string(), "李明");
    EXPECT_EQ(tree->GetSelection(), root);
    EXPECT_TRUE(tree->IsExpanded(root));
    EXPECT_EQ(ShownChildren(root), course->ChildTitles(3));
    ASSERT_FALSE(host.views.empty());
    EXPECT_EQ(host.views.back().id, 3);

    // Each top section already shows its children, so its button shows.
    std::vector<BookNodeInfo> top;
    course->GetDatabase().GetChildren(3, top);
    for (const BookNodeInfo& section : top)
        EXPECT_EQ(ShownChildren(ItemOf(section.Id)), course->ChildTitles(section.Id)) << section.Title;

    // The school item cannot be selected.
    Click(tree->GetTreeItem(logic.GetSchoolItem()));
    EXPECT_EQ(tree->GetSelection(), root);

    // 教学内容 opened two levels down: its sections read as they open.
    const wxTreeItemId content = ItemOf(5);
    ASSERT_TRUE(content.IsOk());
    tree->Expand(content);
    PumpEvents(std::chrono::milliseconds(30));
    for (int id : {6, 10}) {
        ASSERT_TRUE(ItemOf(id).IsOk());
        tree->Expand(ItemOf(id));
        PumpEvents(std::chrono::milliseconds(30));
        EXPECT_EQ(ShownChildren(ItemOf(id)), course->ChildTitles(id));
    }
    Click(ItemOf(11));
    EXPECT_EQ(host.views.back().id, 11);
    // Each of the six pictures is drawn: 18 x 18 with opaque pixels.
    const wxImageList* pictures = tree->GetImageList();
    ASSERT_TRUE(pictures);
    ASSERT_EQ(pictures->GetImageCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const wxImage picture = pictures->GetBitmap(i).ConvertToImage();
        ASSERT_EQ(picture.GetSize(), wxSize(18, 18)) << i;
        int opaque = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                opaque += !picture.HasAlpha() || picture.GetAlpha(x, y) > 128 ? 1 : 0;
        EXPECT_GT(opaque, 40) << i;
    }
    // The first screenshot of the process: later ones on the virtual display show stale pixels.
    EXPECT_TRUE(SaveWindowScreenshot(tree, kScreenshots / "CourseTreeSample.png"));
}

TEST_F(BookTreeUiTest, KeysAndClicksAddRenameAndDelete)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章 绪论");
    const int section = course.Add(chapter, "第一节 什么是数据结构");
    course.Add(section, "一、基本概念");
    course.Add(section, "二、抽象数据类型");
    course.Add(chapter, "第二节 算法");
    const int chapter2 = course.Add(3, "第二章 线性表");
    tree->Fill(course);
    PumpEvents(std::chrono::milliseconds(50));

    // Opening the chapter reads the level below its sections.
    tree->Expand(ItemOf(chapter));
    tree->Expand(ItemOf(section));
    PumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(ShownChildren(ItemOf(section)), (std::vector<std::string>{"一、基本概念", "二、抽象数据类型"}));
    Click(ItemOf(section));
    EXPECT_EQ(host.views.back().kind, ViewChildList);
    EXPECT_EQ(host.views.back().id, section);
    EXPECT_TRUE(tree->IsBold(ItemOf(section)));

    // 添加栏目 from the context menu: a new section beside the selection, its title in an editor.
    Click(ItemOf(chapter2));
    Command(CBookTreeView::ID_MENU_ADD);
    EXPECT_EQ(course.ChildTitles(3), (std::vector<std::string>{"第一章 绪论", "第二章 线性表", "新建栏目"}));
    wxTextCtrl* editor = tree->GetEditControl();
    ASSERT_NE(editor, nullptr);
    editor->SetValue(wxString::FromUTF8("第三章 栈和队列"));
    tree->EndEditLabel(tree->GetSelection(), false);
    PumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(course.ChildTitles(3).back(), "第三章 栈和队列");
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()).utf8_string(), "第三章 栈和队列");

    // A duplicate typed in place is refused with the message; the text stays.
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* titles = dynamic_cast<CNodeTitleDlg*>(dialog);
        if (!titles)
            return static_cast<int>(wxID_OK);
        titles->m_strTitle = "第四章 串，第四章 串";
        return static_cast<int>(wxID_OK);
    });
    Command(CBookTreeView::ID_EDIT_NODE_TITLE);
    ASSERT_NE(tree->GetEditControl(), nullptr);
    tree->GetEditControl()->SetValue(wxString::FromUTF8("第一章 绪论"));
    tree->EndEditLabel(tree->GetSelection(), false);
    PumpEvents(std::chrono::milliseconds(100));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "对不起，父栏目下已有同名栏目存在！");
    EXPECT_EQ(course.ChildTitles(3).back(), "第三章 栈和队列");

    // Several at once through the title dialog (the frame's 添加栏目).
    Command(CBookTreeView::ID_ADD_NODES);
    EXPECT_EQ(course.ChildTitles(3).back(), "第四章 串");
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[1].text, "父栏目下已有名为\"第四章 串\"的栏目存在。");

    // 上移 keeps the moved section selected and bold, without showing its view again.
    const size_t shown = host.views.size();
    Command(CBookTreeView::ID_MENU_MOVE_UP);
    EXPECT_EQ(course.ChildTitles(3),
              (std::vector<std::string>{"第一章 绪论", "第二章 线性表", "第四章 串", "第三章 栈和队列"}));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()).utf8_string(), "第四章 串");
    EXPECT_TRUE(tree->IsBold(tree->GetSelection()));
    EXPECT_EQ(host.views.size(), shown);

    // The Delete key on the chapter: the list dialog, then the question, both answered OK.
    Click(ItemOf(chapter));
    PressKey(WXK_DELETE);
    ASSERT_EQ(hook.messages.size(), 3u);
    EXPECT_EQ(hook.messages[2].text, "删除栏目将不可恢复，您确认删除吗？");
    EXPECT_EQ(course.ChildTitles(3), (std::vector<std::string>{"第二章 线性表", "第四章 串", "第三章 栈和队列"}));
    EXPECT_EQ(ShownChildren(tree->GetTreeItem(tree->GetLogic().GetRootItem())), course.ChildTitles(3));
    EXPECT_EQ(course.GetDatabase().GetNode(section).Id, -1);
    EXPECT_EQ(tree->GetSelection(), ItemOf(chapter2));
    EXPECT_EQ(host.views.back().id, chapter2);
    EXPECT_TRUE(tree->IsBold(ItemOf(chapter2)));

    // Cancel at the question keeps the section.
    hook.messageAnswer = wxID_CANCEL;
    PressKey(WXK_DELETE);
    EXPECT_EQ(course.ChildTitles(3).size(), 3u);
}

// Titles typed together are added one by one: while a later title's warning is up, the sections
// already added stand in the tree (the screenshot is taken then).
TEST_F(BookTreeUiTest, SectionsAddedBeforeAWarningShowWhileItIsUp)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章 绪论");
    tree->Fill(course);
    PumpEvents(std::chrono::milliseconds(50));
    Click(ItemOf(chapter));

    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        if (auto* titles = dynamic_cast<CNodeTitleDlg*>(dialog))
            titles->m_strTitle = "测验A，测验B，测验B";
        return static_cast<int>(wxID_OK);
    });
    const wxTreeItemId root = tree->GetTreeItem(tree->GetLogic().GetRootItem());
    std::vector<std::string> shownAtWarning;
    hook.onMessage = [&] {
        shownAtWarning = ShownChildren(root);
        PumpEvents(std::chrono::milliseconds(100));
        EXPECT_TRUE(SaveWindowScreenshot(frame, kScreenshots / "coursestudio-add-titles-warning.png"));
    };
    Command(CBookTreeView::ID_ADD_NODES);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "父栏目下已有名为\"测验B\"的栏目存在。");
    EXPECT_EQ(shownAtWarning, (std::vector<std::string>{"第一章 绪论", "测验A", "测验B"}));
    EXPECT_EQ(ShownChildren(root), course.ChildTitles(3));
}

TEST_F(BookTreeUiTest, ChildListDoubleClickSelectsInTheTree)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章");
    const int section = course.Add(chapter, "第一节");
    course.Add(section, "一、");
    const int section2 = course.Add(chapter, "第二节");
    tree->Fill(course);
    auto* list = new CChildrenNodeListView(frame, [this](int id) { tree->SelectChildById(id); });
    frame->GetSizer()->Add(list, 1, wxEXPAND);
    frame->Layout();

    Click(ItemOf(chapter));
    EXPECT_EQ(host.views.back().kind, ViewChildList);
    list->ShowNode(tree->GetSelectedNode());
    wxListCtrl* rows = list->GetList();
    ASSERT_EQ(rows->GetItemCount(), 2);
    EXPECT_EQ(rows->GetItemText(0, 0).utf8_string(), "第一节");
    EXPECT_EQ(rows->GetItemText(0, 1).utf8_string(), "<目录栏目>");
    EXPECT_EQ(rows->GetItemText(1, 1).utf8_string(), "<空栏目>");
    EXPECT_EQ(list->GetRowId(1), section2);

    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, CChildrenNodeListView::IDC_LIST);
    activated.SetEventObject(rows);
    activated.m_itemIndex = 0;
    rows->GetEventHandler()->ProcessEvent(activated);
    PumpEvents(std::chrono::milliseconds(30));
    EXPECT_EQ(tree->GetSelection(), ItemOf(section));
    EXPECT_TRUE(tree->IsExpanded(ItemOf(section)));
    EXPECT_EQ(host.views.back().id, section);

    // The root without children lists nothing and shows its title.
    CTreeCourse empty;
    tree->Fill(empty);
    list->ShowNode(tree->GetSelectedNode());
    EXPECT_EQ(rows->GetItemCount(), 0);
    EXPECT_EQ(dynamic_cast<wxStaticText*>(list->FindWindow(CChildrenNodeListView::IDC_TITLE))->GetLabel().utf8_string(),
              "王老师");

    // The title's bold font is 18 pixels high, as wx's own search for a pixel size finds it.
    wxFont title = list->FindWindow(CChildrenNodeListView::IDC_TITLE)->GetFont();
    EXPECT_EQ(title.GetWeight(), wxFONTWEIGHT_BOLD);
    wxFont searched = list->GetFont();
    searched.SetPixelSize(wxSize(0, 18));
    EXPECT_EQ(title.GetPointSize(), searched.GetPointSize());
}

TEST_F(BookTreeUiTest, SectionDialogsShowTheirValues)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章");
    course.Add(course.Add(chapter, "第一节"), "一、");
    course.Add(chapter, "第二节");
    tree->Fill(course);
    CNodeFile node(course, chapter, "第一章", NodeContentNone);

    CConfirmDeleteDlg confirm(frame, node, CBookTreeLogic::ListDescendants(node));
    auto* list = dynamic_cast<wxTextCtrl*>(confirm.FindWindow(CConfirmDeleteDlg::IDC_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetValue().utf8_string(), "第一节\n一、\n第二节\n");

    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        dialog->CallAfter([dialog] {
            if (auto* titles = dynamic_cast<CNodeTitleDlg*>(dialog)) {
                auto* edit = dynamic_cast<wxTextCtrl*>(titles->FindWindow(CNodeTitleDlg::IDC_TITLE));
                // The preset is selected once the entry has the focus; the teacher's typing
                // replaces it.
                EXPECT_TRUE(PumpUntil(
                    [edit] {
                        long from = 0, to = 0;
                        edit->GetSelection(&from, &to);
                        return wxWindow::FindFocus() == edit && from == 0 && to == edit->GetLastPosition();
                    },
                    std::chrono::seconds(5)));
                wxUIActionSimulator keys;
                keys.Text("lab3");
                EXPECT_TRUE(PumpUntil([edit] { return edit->GetValue() == "lab3"; }, std::chrono::seconds(5)))
                    << edit->GetValue().utf8_string();
            }
            Tamrovel::Test::Click(dialog, wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    CNodeTitleDlg titles(frame);
    titles.m_strTitle = "新建栏目";
    ASSERT_EQ(titles.ShowModal(), wxID_OK);
    EXPECT_EQ(titles.m_strTitle, "lab3");

    // An open type that is none of the four shows the first radio; OK stores 0.
    COpenTypeDlg openType(frame);
    openType.m_nOpenType = 7;
    ASSERT_EQ(openType.ShowModal(), wxID_OK);
    EXPECT_EQ(openType.m_nOpenType, 0);
    openType.m_nOpenType = 2;
    ASSERT_EQ(openType.ShowModal(), wxID_OK);
    EXPECT_EQ(openType.m_nOpenType, 2);
}

}  // namespace

namespace {

TEST_F(BookTreeUiTest, DroppedSectionMovesInTheWindowAndRefusalsKeepIt)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章");
    const int section = course.Add(chapter, "第一节");
    const int chapter2 = course.Add(3, "第二章");
    course.Add(chapter2, "第一节");
    tree->Fill(course);
    PumpEvents(std::chrono::milliseconds(50));
    CBookTreeLogic& logic = tree->GetLogic();
    const int dragged = logic.FindItemById(section);

    CDialogHook hook(wxID_OK);
    EXPECT_FALSE(tree->DropItem(dragged, logic.FindItemById(chapter2)));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "父栏目下已有同名栏目存在！");
    EXPECT_EQ(ShownChildren(ItemOf(chapter)), (std::vector<std::string>{"第一节"}));

    EXPECT_TRUE(tree->DropItem(dragged, logic.GetRootItem()));
    PumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(ShownChildren(tree->GetTreeItem(logic.GetRootItem())),
              (std::vector<std::string>{"第一节", "第一章", "第二章"}));
    EXPECT_TRUE(ShownChildren(ItemOf(chapter)).empty());
    EXPECT_EQ(course.ChildTitles(3), (std::vector<std::string>{"第一节", "第一章", "第二章"}));
    EXPECT_EQ(tree->GetSelection(), ItemOf(section));
}

}  // namespace
