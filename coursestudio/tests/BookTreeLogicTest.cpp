/*
 * Tests drive CBookTreeLogic through CFakeTreeUi, a scripted window and frame, against a temporary
 * course built by CTreeCourse. Each check looks at both sides: the items, texts and images the
 * tree shows, and what the course database and node folders store. A command on a tree item asks
 * its questions through the UI and takes answers from a queue. If the answers and the right view
 * allow it, the command changes the database and files, re-reads the affected items and records
 * the view it asks the frame to show. TreeNavigationTest runs every command twice: once with a
 * right view that refuses to let go, once with one that lets go. The import tests also use a
 * second course, a freshly filled tree and injected disk-full faults, and compare against what a
 * later start would read.
 */
#include "coursestudio/BookTreeLogic.h"
#include "coursestudio/ChildrenNodeListLogic.h"
#include "coursestore/VideoNode.h"
#include "foundation/FaultPoint.h"
#include "coursestore/tests/support/TempCourse.h"
#include "support/TreeCourse.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The window and the frame as a script: questions take the queued answers (none left: OK),
// everything shown is kept.
class CFakeTreeUi : public IBookTreeUi {
public:
    void OnChildrenChanged(int item) override { changed.push_back(item); }
    void OnItemChanged(int) override {}
    void SelectItem(int item) override { selected = item; }
    void EditLabel(int item) override { editing = item; }
    void ExpandItem(int) override {}
    // The caption is dropped and only the text is kept. The answer comes from the shared queue, so
    // tests script questions in the order the logic asks them.
    bool AskOkCancel(const std::string& text, const std::string&) override
    {
        questions.push_back(text);
        return Next();
    }
    // Yes/No questions go into the same list and draw on the same queue as OK/Cancel, so a script
    // cannot tell the two kinds apart.
    bool AskYesNo(const std::string& text, const std::string& caption) override { return AskOkCancel(text, caption); }
    // Messages and captions are pushed together, so index i of one matches index i of the other;
    // tests rely on this when they check captions.back(). The icon is ignored.
    void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon) override
    {
        messages.push_back(text);
        captions.push_back(caption);
    }
    // The logic's preset title is kept, and typedTitles is written back before the answer is
    // drawn. A false answer therefore cancels even though the text was already replaced.
    bool AskNodeTitles(std::string& text) override
    {
        presetTitle = text;
        text = typedTitles;
        return Next();
    }
    // confirmDeletes counts how many times the list dialog was shown. Tests use it to prove that
    // the dialog was skipped, for example for an empty leaf.
    bool ConfirmDelete(const CNodeFile&, const std::vector<std::string>& descendants) override
    {
        deleteList = descendants;
        ++confirmDeletes;
        return Next();
    }
    // The incoming value is recorded so a test can see the stored open type as offered (7 in one
    // test). The test's chosen value is then handed back.
    bool AskOpenType(int& openType) override
    {
        presetOpenType = openType;
        openType = chosenOpenType;
        return Next();
    }
    // presetType is -1 when the command gives no preset, as in CreateNodeFile(item, -1). The whole
    // param is replaced by wizardParam, so a test prepares the wizard's result in advance.
    bool RunCreateWizard(int presetType, NodeFileParam& param) override
    {
        wizardPreset = presetType;
        param = wizardParam;
        return Next();
    }
    // The frame asks the view shown now before it shows another: a refusal changes nothing. While
    // the view is being shown the frame lets nothing leave it.
    bool ShowRightView(ViewKind kind, CNodeFile* node, PromptKind prompt) override
    {
        // A refusal returns before anything is recorded, so views holds only the views that were
        // actually shown.
        if (!canLeave)
            return false;
        views.push_back({kind, node ? node->GetId() : -1, prompt});
        // Once: what the window does while the view waits for its page.
        if (const std::function<void()> events = std::exchange(whileShowing, nullptr)) {
            showing = true;
            events();
            showing = false;
        }
        return true;
    }
    // Refusing while showing models a view that is still waiting for its page.
    // SelectionTakenWhileTheViewShowsIsRefused depends on this refusal.
    bool CanLeaveRightView() override { return canLeave && !showing; }
    void MarkCourseChanged() override { ++changes; }
    // The direction flag is ignored; the proposed name is kept so a test can check that the
    // section's title was offered.
    bool ChooseTransferFolder(bool bExport, const std::string& proposedName, fs::path& folder) override
    {
        proposedFolderName = proposedName;
        folder = transferFolder;
        return Next();
    }

    // Empty queue: every question is accepted. With {true, false} the first call answers true, the
    // second false, and any later call true again.
    bool Next()
    {
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // One record per shown view. id is -1 when no node was passed, and the defaulted == lets a
    // test compare whole records.
    struct View {
        ViewKind kind;
        int id;
        PromptKind prompt;
        bool operator==(const View&) const = default;
    };
    std::deque<bool> answers;
    std::vector<int> changed;
    int selected = -1;
    int editing = -1;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::string presetTitle;
    std::string typedTitles;
    std::vector<std::string> deleteList;
    int confirmDeletes = 0;
    int presetOpenType = -1;
    int chosenOpenType = 0;
    // Starting at -2 tells "never called" apart from a call with preset -1.
    int wizardPreset = -2;
    NodeFileParam wizardParam;
    std::vector<View> views;
    bool canLeave = true;
    int changes = 0;
    fs::path transferFolder;
    std::string proposedFolderName;
    // Run during the next ShowRightView, as the events a view's wait lets through.
    std::function<void()> whileShowing;
    bool showing = false;
};

class BookTreeLogicTest : public testing::Test {
protected:
    // 第一章 (with 第一节, 第二节 (with 一、)), 第二章, 第三章.
    void SetUp() override
    {
        // Node 3 is the course's root section (the third fixed item, titled 王老师). Add returns the
        // new node's id, which the fixture keeps for Item().
        chapter1 = course.Add(3, "第一章");
        section1 = course.Add(chapter1, "第一节");
        section2 = course.Add(chapter1, "第二节");
        deep = course.Add(section2, "一、");
        chapter2 = course.Add(3, "第二章");
        chapter3 = course.Add(3, "第三章");
        // Fill runs after every Add so the tree reads the full course. Later tests that add nodes
        // must call FillChildItems before the new items appear.
        tree.Fill(course);
    }

    // Gives NoItem for a node whose level is not loaded yet, as for deep until chapter 1 is
    // expanded.
    int Item(int id) const { return tree.FindItemById(id); }
    // Children's texts in tree order, compared against course.ChildTitles to check that the tree
    // and the database agree.
    std::vector<std::string> Texts(int item) const
    {
        std::vector<std::string> texts;
        for (int child : tree.GetChildren(item))
            texts.push_back(tree.GetText(child));
        return texts;
    }

    CTreeCourse course;
    CFakeTreeUi ui;
    // ui is declared before tree, so it is constructed first and outlives the reference tree keeps
    // to it.
    CBookTreeLogic tree{ui};
    int chapter1 = 0, section1 = 0, section2 = 0, deep = 0, chapter2 = 0, chapter3 = 0;
};

using Titles = std::vector<std::string>;

TEST_F(BookTreeLogicTest, FillsFixedItemsAndLoadsOneLevelAhead)
{
    // School, subject and course root, in that order; only the course root has a node behind it.
    const std::vector<int> top = tree.GetTopItems();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(tree.GetText(top[0]), "砚湖大学");
    EXPECT_EQ(tree.GetText(top[1]), "物理");
    EXPECT_EQ(tree.GetText(top[2]), "王老师");
    EXPECT_EQ(tree.GetNode(top[0]), nullptr);
    EXPECT_EQ(tree.GetNode(top[1]), nullptr);
    EXPECT_EQ(tree.GetNode(top[2])->GetId(), 3);
    // Fill leaves the root selected and expanded.
    EXPECT_EQ(ui.selected, tree.GetRootItem());
    EXPECT_TRUE(tree.IsExpanded(tree.GetRootItem()));

    EXPECT_EQ(Texts(tree.GetRootItem()), (Titles{"第一章", "第二章", "第三章"}));
    const int chapter = Item(chapter1);
    EXPECT_EQ(Texts(chapter), (Titles{"第一节", "第二节"}));
    EXPECT_EQ(tree.GetImage(chapter), CBookTreeLogic::ImageClosed);
    EXPECT_EQ(tree.GetImage(Item(chapter2)), CBookTreeLogic::ImageLeaf);
    // Two levels below the root are not read until their parent opens.
    EXPECT_EQ(Item(deep), CBookTreeLogic::NoItem);
    // OnExpanding reads the grandchildren that were not loaded yet; OnExpanded then switches the
    // chapter's image from closed to open.
    tree.OnExpanding(chapter);
    tree.OnExpanded(chapter, true);
    EXPECT_EQ(Texts(Item(section2)), (Titles{"一、"}));
    EXPECT_EQ(tree.GetImage(chapter), CBookTreeLogic::ImageOpen);
    EXPECT_EQ(tree.GetImage(Item(section2)), CBookTreeLogic::ImageClosed);

    // The fixed items cannot be selected, edited, deleted or given content.
    for (int fixed : {top[0], top[1]}) {
        EXPECT_FALSE(tree.CanSelect(fixed));
        EXPECT_FALSE(tree.CanEditLabel(fixed));
        // These commands return nothing here. That they did nothing is checked below: no question
        // was asked and the root's title is unchanged.
        tree.DeleteNode(fixed);
        tree.CreateNodeFile(fixed, CreateOutsideLink);
        tree.RenameItem(fixed, "新名");
    }
    // The root item has a node, yet its label still cannot be edited.
    EXPECT_FALSE(tree.CanEditLabel(top[2]));
    EXPECT_EQ(course.GetDatabase().GetNode(3).Title, "王老师");
    EXPECT_TRUE(ui.questions.empty());
    // With the right view refusing to let go, even an ordinary chapter cannot be selected.
    ui.canLeave = false;
    EXPECT_FALSE(tree.CanSelect(chapter));

    // After Clear, items that had nodes give nullptr, so an item number kept from before is safe
    // to query.
    tree.Clear();
    EXPECT_TRUE(tree.GetTopItems().empty());
    EXPECT_EQ(tree.GetNode(chapter), nullptr);
}

TEST_F(BookTreeLogicTest, UniqueTitlesAndAddingOneSection)
{
    const int root = tree.GetRootItem();
    // The default title, with no number while no sibling has it.
    EXPECT_EQ(tree.GetUniqueNodeTitle(root), "新建栏目");
    // AddNode adds a sibling under the selection's parent, here the root. The second copy gets
    // suffix 2, so the next unique title is 新建栏目3.
    tree.AddNode(Item(chapter3));
    tree.AddNode(Item(chapter3));
    EXPECT_EQ(course.ChildTitles(3), (Titles{"第一章", "第二章", "第三章", "新建栏目", "新建栏目2"}));
    EXPECT_EQ(tree.GetUniqueNodeTitle(root), "新建栏目3");
    // The new item is the root's last child; it is selected and its label opened for editing.
    EXPECT_EQ(ui.editing, tree.GetChildren(root).back());
    EXPECT_EQ(ui.selected, ui.editing);
    const int newId = tree.GetNode(ui.editing)->GetId();
    // Each new section gets a resource folder named N followed by its id.
    EXPECT_TRUE(fs::is_directory(course.GetNodeResourceFolder() / ("N" + std::to_string(newId))));

    // Adding beside the root or a fixed item does nothing.
    tree.AddNode(root);
    tree.AddNode(tree.GetSchoolItem());
    EXPECT_EQ(course.ChildTitles(3).size(), 5u);

    // A child under a section with content asks first.
    const int leaf = Item(chapter2);
    NodeFileParam link;
    link.nCreateType = CreateOutsideLink;
    link.strOutsideLink = "http://example.cn";
    // Content is made directly on the CNodeFile, outside the tree, to set up the question.
    tree.GetNode(leaf)->CreateContent(link);
    // The first call is refused at the question. The second finds the queue empty, so it is
    // accepted and adds the child.
    ui.answers = {false};
    tree.AddChildNode(leaf);
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(course.ChildTitles(chapter2).empty());
    tree.AddChildNode(leaf);
    EXPECT_EQ(course.ChildTitles(chapter2), (Titles{"新建栏目"}));
    // A leaf that gains a child shows the open image.
    EXPECT_EQ(tree.GetImage(leaf), CBookTreeLogic::ImageOpen);
}

TEST_F(BookTreeLogicTest, AddsManyFromTheDialogAndRefusesBadTitles)
{
    const std::string forty(40, 'a');
    const std::string chinese41 = std::string("长") + std::string(40, 'b');
    // Titles are split at both ASCII and full-width commas, trimmed, and empty pieces skipped.
    // Example: 第四章 is added. The second 第五章 clashes with the first. 第一章 exists already. forty has
    // 40 units and passes, chinese41 has 41 units and fails, ẞ cannot be stored, and the control
    // byte is reported as a space.
    ui.typedTitles = " 第四章，第五章,第五章,, 第一章 ," + forty + "," + chinese41 + ",it's,ẞ,第六\x01章";
    tree.AddChildNodes(tree.GetRootItem());
    EXPECT_EQ(ui.presetTitle, "新建栏目");
    EXPECT_EQ(course.ChildTitles(3), (Titles{"第一章", "第二章", "第三章", "第四章", "第五章", forty, "it's"}));
    // Each refused title gets its own message, and the good titles around it are still added in
    // the order typed.
    EXPECT_EQ(ui.messages, (Titles{"父栏目下已有名为\"第五章\"的栏目存在。", "父栏目下已有名为\"第一章\"的栏目存在。",
                                   "栏目名称最多为40个字符, \"" + chinese41 + "\"超出了限制，无法创建。",
                                   "栏目名称\"ẞ\"含有无法保存的字符，无法创建。",
                                   "栏目名称\"第六 章\"含有制表符、换行符等控制字符，无法创建。"}));
    EXPECT_EQ(Texts(tree.GetRootItem()), course.ChildTitles(3));
    // After adding children, the right view shows the parent's child list.
    EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{ViewChildList, 3, PromptNone}));

    // AddNodes adds beside the selection and selects the last child; Cancel adds nothing.
    ui.typedTitles = "附录";
    tree.AddNodes(Item(chapter1));
    EXPECT_EQ(tree.GetText(ui.selected), "附录");
    // A false answer cancels the dialog, even though typedTitles has already been handed back.
    ui.answers = {false};
    ui.typedTitles = "不要";
    tree.AddNodes(Item(chapter1));
    EXPECT_EQ(course.ChildTitles(3).back(), "附录");
}

TEST_F(BookTreeLogicTest, RenamesInPlaceWithChecks)
{
    const int item = Item(chapter2);
    struct Case {
        std::string title;
        std::string message;
        std::string stored;
    };
    // The cases run in order on the same item: each one starts from the title stored by the one
    // before. The refused cases expect 第二章 to still be stored.
    const Case cases[] = {
        {"第二章", "", "第二章"},
        {"", "", "第二章"},
        {"第一章", "对不起，父栏目下已有同名栏目存在！", "第二章"},
        {std::string(41, 'x'), "对不起，栏目名称最大为40个字符！", "第二章"},
        {"ẞ", "对不起，栏目名称\"ẞ\"含有无法保存的字符！", "第二章"},
        {"第二\t章", "对不起，栏目名称\"第二 章\"含有制表符、换行符等控制字符！", "第二章"},
        {"第二\n章", "对不起，栏目名称\"第二 章\"含有制表符、换行符等控制字符！", "第二章"},
        {"第二章 线性表", "", "第二章 线性表"},
        {"Bob's 章", "", "Bob's 章"},
    };
    // One message at most per attempt, and the database, the item text and the node title must all
    // agree after every case.
    for (const Case& c : cases) {
        ui.messages.clear();
        tree.RenameItem(item, c.title);
        EXPECT_EQ(ui.messages, c.message.empty() ? Titles{} : Titles{c.message}) << c.title;
        EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Title, c.stored) << c.title;
        EXPECT_EQ(tree.GetText(item), c.stored) << c.title;
        EXPECT_EQ(tree.GetNode(item)->GetTitle(), c.stored) << c.title;
    }
    // The same text under another parent is no conflict.
    tree.RenameItem(Item(section1), "第一章");
    // Renaming 第一节 to 第一章 replaces its title in place, and the order under chapter 1 is unchanged.
    EXPECT_EQ(course.ChildTitles(chapter1), (Titles{"第一章", "第二节"}));
}

TEST_F(BookTreeLogicTest, DeletesWithBothQuestionsAndRenumbers)
{
    const int chapter = Item(chapter1);
    // deep's folder lies two levels below the chapter; its removal shows that the delete reaches
    // nodes the tree never loaded.
    const fs::path deepFolder = course.GetNodeResourceFolder() / ("N" + std::to_string(deep));
    ASSERT_TRUE(fs::is_directory(deepFolder));

    // A right view that keeps its page (Cancel in the editor) stops the delete and the clear before
    // any question.
    ui.canLeave = false;
    tree.DeleteNode(chapter);
    tree.ClearNodeContent(chapter);
    EXPECT_EQ(ui.confirmDeletes, 0);
    EXPECT_TRUE(ui.questions.empty());
    ui.canLeave = true;

    // Cancel at the first dialog, then at the second question: nothing changes.
    ui.answers = {false};
    // False at the list dialog: the second question is never asked.
    tree.DeleteNode(chapter);
    ui.answers = {true, false};
    tree.DeleteNode(chapter);
    EXPECT_EQ(ui.confirmDeletes, 2);
    // The list includes 一、, which has no tree item yet, so the descendants are not taken from
    // loaded items alone.
    EXPECT_EQ(ui.deleteList, (Titles{"第一节", "第二节", "一、"}));
    // Only the second attempt reached the question, so exactly one question was recorded.
    EXPECT_EQ(ui.questions, (Titles{"删除栏目将不可恢复，您确认删除吗？"}));
    EXPECT_EQ(course.ChildTitles(3).size(), 3u);

    // The queue is empty, so both the dialog and the question are accepted.
    tree.DeleteNode(chapter);
    EXPECT_EQ(course.ChildTitles(3), (Titles{"第二章", "第三章"}));
    // IndexOf counts from 1, and the remaining siblings are renumbered to close the gap.
    EXPECT_EQ(course.IndexOf(chapter2), 1);
    EXPECT_EQ(course.IndexOf(chapter3), 2);
    // A deleted id comes back from the database with Id -1.
    EXPECT_EQ(course.GetDatabase().GetNode(deep).Id, -1);
    EXPECT_FALSE(fs::exists(deepFolder));
    EXPECT_FALSE(tree.IsAlive(chapter));
    EXPECT_EQ(Texts(tree.GetRootItem()), (Titles{"第二章", "第三章"}));
    // The selection moves to the following sibling.
    EXPECT_EQ(ui.selected, Item(chapter2));

    // An empty leaf skips the list dialog; the root is never deleted.
    tree.DeleteNode(Item(chapter3));
    // Still 3 from the earlier delete: an empty leaf produced no list dialog.
    EXPECT_EQ(ui.confirmDeletes, 3);
    EXPECT_EQ(course.ChildTitles(3), (Titles{"第二章"}));
    tree.DeleteNode(tree.GetRootItem());
    // The root is kept, and it is the only node left in the course.
    EXPECT_EQ(course.GetDatabase().GetNodeCount(), 1);
}

TEST_F(BookTreeLogicTest, MovesUpAndDownStoppingAtTheEnds)
{
    // Each refused end move adds exactly one message and leaves the order alone.
    tree.MoveNodeUp(Item(chapter1));
    EXPECT_EQ(ui.messages, (Titles{"该栏目为第一个栏目，无法上移!"}));
    tree.MoveNodeDown(Item(chapter3));
    EXPECT_EQ(ui.messages.back(), "该栏目为最后一个栏目，无法下移!");
    EXPECT_EQ(course.ChildTitles(3), (Titles{"第一章", "第二章", "第三章"}));

    tree.MoveNodeDown(Item(chapter1));
    EXPECT_EQ(course.ChildTitles(3), (Titles{"第二章", "第一章", "第三章"}));
    EXPECT_EQ(Texts(tree.GetRootItem()), course.ChildTitles(3));
    tree.MoveNodeUp(Item(chapter3));
    EXPECT_EQ(course.ChildTitles(3), (Titles{"第二章", "第三章", "第一章"}));
    EXPECT_EQ(Texts(tree.GetRootItem()), course.ChildTitles(3));
    // The moved item stays selected.
    EXPECT_EQ(ui.selected, Item(chapter3));
    // The moved branch keeps its children.
    EXPECT_EQ(Texts(Item(chapter1)), (Titles{"第一节", "第二节"}));
    // chapter1 is third of three, so with indexes counting from 1 it stores 3.
    EXPECT_EQ(course.IndexOf(chapter1), 3);
}

TEST_F(BookTreeLogicTest, OpenTypeClearContentAndViews)
{
    const int item = Item(chapter2);
    NodeFileParam link;
    link.nCreateType = CreateOutsideLink;
    link.strOutsideLink = "http://example.cn";
    ui.wizardParam = link;
    // -1 opens the wizard with no preset type; the wizard's link parameter decides the content.
    tree.CreateNodeFile(item, -1);
    EXPECT_EQ(ui.wizardPreset, -1);
    EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentLink);
    EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{ViewContent, chapter2, PromptNone}));
    // For a link: no file editing, but clear and open type are offered; only the root's menu is
    // the root popup.
    CBookTreeLogic::ContextMenu menu = tree.GetContextMenu(item);
    EXPECT_FALSE(menu.bRootPopup);
    EXPECT_FALSE(menu.bEditFile);
    EXPECT_TRUE(menu.bClearContent);
    EXPECT_TRUE(menu.bOpenType);
    EXPECT_TRUE(tree.GetContextMenu(tree.GetRootItem()).bRootPopup);

    // A stored open type that is none of the four is offered as it stands; the choice is stored.
    ASSERT_TRUE(course.GetDatabase().SetOpenType(chapter2, 7));
    ui.chosenOpenType = 3;
    tree.ChangeOpenType(item);
    EXPECT_EQ(ui.presetOpenType, 7);
    EXPECT_EQ(course.GetDatabase().GetOpenType(chapter2), 3);
    // The root has no content, so AskOpenType is not called and the recorded preset stays 7.
    tree.ChangeOpenType(tree.GetRootItem());
    EXPECT_EQ(ui.presetOpenType, 7);

    // Creating again asks first; Cancel keeps the content.
    ui.answers = {false};
    tree.CreateNodeFile(item, CreateBlankPage);
    EXPECT_EQ(ui.questions.back(), "该栏目已有内容，再次创建将覆盖已有内容，您要继续吗？");
    EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentLink);

    // Refused at the clear question: the link stays.
    ui.answers = {false};
    tree.ClearNodeContent(item);
    EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentLink);
    // Accepted (empty queue): the type is NodeContentNone, the open type is reset to 0, and the
    // view shows nothing for that node.
    tree.ClearNodeContent(item);
    EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentNone);
    EXPECT_EQ(course.GetDatabase().GetOpenType(chapter2), 0);
    EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{ViewNothing, chapter2, PromptNone}));

    // A section with children and no content shows the child list; the root without children too.
    tree.ShowSelectedNode(Item(chapter1));
    EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{ViewChildList, chapter1, PromptNone}));
    // The school item shows no view, so the last recorded view is still chapter 1's.
    tree.ShowSelectedNode(tree.GetSchoolItem());
    EXPECT_EQ(ui.views.back().id, chapter1);
    // SelectChildById expands the parent if needed and selects the child with that id.
    tree.SelectChildById(Item(chapter1), section2);
    EXPECT_EQ(ui.selected, Item(section2));
    EXPECT_TRUE(tree.IsExpanded(Item(chapter1)));
}

// 编辑栏目文件 and 清空栏目内容 of the frame act on pages and files only; the context menu's
// 编辑栏目文件 is greyed for no content and outside links alone.
TEST_F(BookTreeLogicTest, FrameEditsPagesAndFilesOnly)
{
    struct Case {
        int type;
        bool frameEdits;
        bool menuEdits;
    };
    const Case cases[] = {
        {NodeContentNone, false, false},      {NodeContentPage, true, true},        {NodeContentFile, true, true},
        {NodeContentSite, false, true},       {NodeContentLink, false, false},      {NodeContentVideo, false, true},
        {NodeContentCourseware, false, true}, {NodeContentInSiteLink, false, true},
    };
    for (const Case& c : cases) {
        // An empty path is stored for types below zero (no content); every other type gets a
        // placeholder path.
        ASSERT_TRUE(course.GetDatabase().SetNodeContent(chapter3, c.type, c.type < 0 ? "" : "N1/x", 0, "", ""));
        // Refilling the root's children makes the items pick up the type just written to the
        // database.
        tree.FillChildItems(tree.GetRootItem());
        EXPECT_EQ(tree.CanEditNodeFile(Item(chapter3)), c.frameEdits) << c.type;
        EXPECT_EQ(tree.GetContextMenu(Item(chapter3)).bEditFile, c.menuEdits) << c.type;
    }
    EXPECT_FALSE(tree.CanEditNodeFile(tree.GetRootItem()));
    EXPECT_FALSE(tree.CanEditNodeFile(tree.GetCourseItem()));
}

// A colleague's page or file whose path leaves the course or passes a link is refused by that
// path before any view changes: neither the editor nor the file's program gets it.
TEST_F(BookTreeLogicTest, EditingAPathOutOfTheCourseOrThroughALinkIsRefusedByName)
{
    const fs::path nodes = course.GetNodeResourceFolder();
    fs::create_directories(course.Folder() / "home");
    // N90 sits inside the node folder but is a directory link pointing elsewhere in the course.
    fs::create_directory_symlink(course.Folder() / "home", nodes / "N90");
    struct Case {
        int type;
        const char* path;
        std::string message;
    };
    const Case cases[] = {
        {NodeContentPage, "..\\..\\x.htm", "路径 ..\\..\\x.htm 不在课程文件夹之内，无法编辑。"},
        {NodeContentFile, "/etc/passwd", "路径 /etc/passwd 不在课程文件夹之内，无法编辑。"},
        {NodeContentPage, "N90\\Content.htm", (nodes / "N90").string() + " 是符号链接，无法编辑。"},
        {NodeContentFile, "N90\\a.doc", (nodes / "N90").string() + " 是符号链接，无法编辑。"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(course.GetDatabase().SetNodeContent(chapter3, c.type, c.path, 0, "", ""));
        tree.FillChildItems(tree.GetRootItem());
        const size_t views = ui.views.size();
        ui.messages.clear();
        // Each bad path gives exactly one message naming it, and no view is shown and no change is
        // marked.
        tree.EditNodeFile(Item(chapter3));
        EXPECT_EQ(ui.messages, Titles{c.message}) << c.path;
        EXPECT_EQ(ui.views.size(), views) << c.path;
        EXPECT_EQ(ui.changes, 0) << c.path;
    }
}

TEST_F(BookTreeLogicTest, BlankPageOpensTheEditorAndFolderImportShowsChildren)
{
    const int item = Item(chapter3);
    ui.wizardParam = NodeFileParam{};
    // The blank page is written to Content.htm in the node's folder and opened in the editor, and
    // the course is marked changed exactly once.
    tree.CreateNodeFile(item, CreateBlankPage);
    EXPECT_EQ(ui.wizardPreset, CreateBlankPage);
    EXPECT_EQ(course.GetDatabase().GetNode(chapter3).Type, NodeContentPage);
    EXPECT_TRUE(fs::is_regular_file(course.GetNodeResourceFolder() / ("N" + std::to_string(chapter3)) / "Content.htm"));
    EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{ViewEditor, chapter3, PromptNone}));
    EXPECT_EQ(ui.changes, 1);

    const fs::path folder = course.Folder() / "import";
    // One subfolder and one file give two child sections for chapter 2.
    fs::create_directories(folder / "第一部分");
    std::ofstream(folder / "第一部分" / "a.htm") << "<html></html>";
    std::ofstream(folder / "b.htm") << "<html></html>";
    NodeFileParam import;
    import.nCreateType = CreateFromFolderTree;
    import.strImportFolder = folder.string();
    import.strImportFilter = "*.htm";
    ui.wizardParam = import;
    const int leaf = Item(chapter2);
    // Importing a folder tree gives the section children, so it is expanded and its child list is
    // shown.
    tree.CreateNodeFile(leaf, -1);
    EXPECT_EQ(course.ChildTitles(chapter2).size(), 2u);
    EXPECT_EQ(Texts(leaf), course.ChildTitles(chapter2));
    EXPECT_TRUE(tree.IsExpanded(leaf));
    EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{ViewChildList, chapter2, PromptNone}));

    // Content for a section with children asks first.
    ui.answers = {false};
    const size_t asked = ui.questions.size();
    // chapter2 now has children, so content for it asks first; false keeps it without content.
    tree.CreateNodeFile(leaf, CreateOutsideLink);
    EXPECT_EQ(ui.questions.size(), asked + 1);
    EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentNone);
}

// The wizard knows nothing of the program's media: the tree passes what the program found.
TEST_F(BookTreeLogicTest, NewVideoSectionNeedsThePlayerAndTheRecorderTheProgramFound)
{
    const int item = Item(chapter2);
    NodeFileParam video;
    video.nCreateType = CreateVideo;
    ui.wizardParam = video;
    const std::string tail = ", 无法启动视频制作工具。";
    const struct {
        MediaSupport media;
        std::string text;
    } refused[] = {
        {{false, false}, "系统检测到您的计算机没有安装Windows Media Player 9" + tail},
        {{true, false}, "系统检测到您的计算机没有安装Windows Media Encoder 9" + tail},
    };
    for (const auto& c : refused) {
        // The first flag stands for the player, the second for the encoder, as the two messages
        // show. Either one missing stops the video before anything is stored.
        tree.SetMediaSupport(c.media);
        ui.messages.clear();
        tree.CreateNodeFile(item, CreateVideo);
        EXPECT_EQ(ui.messages, Titles{c.text});
        EXPECT_EQ(ui.captions.back(), "错误");
        EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentNone);
    }

    // With both, the recorder of the program folder makes the video.
    const fs::path recorder = course.GetAppInfo().GetAppFolder() / "Capture/LectureCapture";
    fs::create_directories(recorder.parent_path());
    // The script writes lecture.asf into the folder of its first argument; owner_all makes it
    // executable.
    std::ofstream(recorder) << "#!/bin/sh\nprintf asf > \"$(dirname \"$1\")/lecture.asf\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
    tree.SetMediaSupport({true, true});
    // Closed by the teacher before recording: a notice, no failure, and the section as it was.
    std::ofstream(recorder) << "#!/bin/sh\nexit 2\n";
    ui.messages.clear();
    tree.CreateNodeFile(item, CreateVideo);
    // Exit code 2 is reported with the CNothingRecordedException text and caption 提示, not as an
    // error.
    EXPECT_EQ(ui.messages, Titles{CNothingRecordedException().what()});
    EXPECT_EQ(ui.captions.back(), "提示");
    EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentNone);

    // Restoring the recording script lets the same command store a video section.
    std::ofstream(recorder) << "#!/bin/sh\nprintf asf > \"$(dirname \"$1\")/lecture.asf\"\n";
    ui.messages.clear();
    tree.CreateNodeFile(item, CreateVideo);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(course.GetDatabase().GetNode(chapter2).Type, NodeContentVideo);
}

// Another program writes to the course database: every edit fails and the tree stays as it was.
TEST_F(BookTreeLogicTest, RefusedEditsLeaveTheTreeAsItWas)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(course.GetDatabase().GetDatabasePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's reserved lock, so the tree's writes on its own connection are
    // refused while it is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

    const int root = tree.GetRootItem();
    const Titles before = Texts(root);
    tree.DeleteNode(Item(chapter1));
    tree.MoveNodeDown(Item(chapter1));
    tree.AddNode(Item(chapter1));
    // The lock is released before the assertions, so a failing check leaves the course writable.
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Three messages: one each from the delete, the move and the add, in that order.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0], "数据库操作失败！");
    EXPECT_EQ(ui.messages[1], "数据库操作失败!");
    EXPECT_EQ(ui.captions[0], "错误");
    EXPECT_EQ(Texts(root), before);
    EXPECT_EQ(course.ChildTitles(3), before);
    EXPECT_EQ(Texts(Item(chapter1)), (Titles{"第一节", "第二节"}));
    EXPECT_TRUE(fs::is_directory(course.GetNodeResourceFolder() / ("N" + std::to_string(deep))));
    // The failed add opened no label for editing.
    EXPECT_EQ(ui.editing, -1);
}

TEST_F(BookTreeLogicTest, ChildListRowsTellFoldersAndKinds)
{
    // 第一章 has children and is given content: it stays a folder section in the list.
    CNodeFile first(course, chapter1, "第一章", NodeContentNone);
    NodeFileParam link;
    link.nCreateType = CreateOutsideLink;
    link.strOutsideLink = "http://example.cn";
    first.CreateContent(link);
    CNodeFile second(course, chapter2, "第二章", NodeContentNone);
    second.CreateContent(link);

    // The rows are read from the root node, in the course's child order.
    const auto rows = CChildrenNodeListLogic::ListChildren(*tree.GetNode(tree.GetRootItem()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].strTitle, "第一章");
    EXPECT_EQ(rows[0].nImage, CChildrenNodeListLogic::ImageWithChildren);
    EXPECT_EQ(rows[0].strKind, "<目录栏目>");
    EXPECT_EQ(rows[1].nId, chapter2);
    EXPECT_EQ(rows[1].nImage, CChildrenNodeListLogic::ImageWithoutChildren);
    EXPECT_EQ(rows[1].strKind, "外部链接");
    EXPECT_EQ(rows[2].strKind, "<空栏目>");
    EXPECT_TRUE(CChildrenNodeListLogic::ListChildren(*tree.GetNode(Item(chapter3))).empty());

    // Indexed by type + 1 for types -1 through 6; -1 is the empty section.
    const char* kinds[] = {"<空栏目>", "内部编辑器", "外部文件", "站点",
                           "外部链接", "视频课件",   "奥思课件", "站内链接"};
    for (int type = -1; type <= 6; ++type)
        EXPECT_EQ(CChildrenNodeListLogic::KindText(false, type), kinds[type + 1]);
}

// Every tree command that would change the selection or the right view, from the section it is
// given selected and shown: 第一章 (children, no content), 第二章 (a page) or 第三章 (a file).
class TreeNavigationTest;
// chapter picks the start section: 1, 2 or 3 for chapter1, chapter2 or chapter3. run gets the
// start item as selected.
struct NavigationCase {
    const char* name;
    int chapter;
    void (*run)(TreeNavigationTest& t, int selected);
    // Agreed, 编辑栏目文件 on a file would start the file's program: it runs with Cancel only.
    bool runsWhenAgreed = true;
    // A move keeps the section shown: it needs no leave of the right view.
    bool asksTheView = true;
};

// GoogleTest prints a case by its name instead of its bytes.
void PrintTo(const NavigationCase& c, std::ostream* os)
{
    *os << c.name;
}

// The using declarations make the fixture's protected members public, so the case lambdas, which
// are free functions, can reach them.
class TreeNavigationTest : public BookTreeLogicTest, public testing::WithParamInterface<NavigationCase> {
public:
    using BookTreeLogicTest::chapter1;
    using BookTreeLogicTest::chapter2;
    using BookTreeLogicTest::chapter3;
    using BookTreeLogicTest::Item;
    using BookTreeLogicTest::section2;
    using BookTreeLogicTest::tree;
    using BookTreeLogicTest::ui;

protected:
    void SetUp() override
    {
        BookTreeLogicTest::SetUp();
        // chapter2 gets a page and chapter3 a file; the refill below makes the items carry these
        // types.
        ASSERT_TRUE(course.GetDatabase().SetNodeContent(chapter2, NodeContentPage, "N1/x", 0, "", ""));
        ASSERT_TRUE(course.GetDatabase().SetNodeContent(chapter3, NodeContentFile, "N1/x", 0, "", ""));
        tree.Fill(course);
        const int starts[] = {chapter1, chapter2, chapter3};
        // Navigate selects and shows the start section, so every case begins with one recorded
        // view.
        ASSERT_TRUE(tree.Navigate(Item(starts[GetParam().chapter - 1])));
    }

    // The section the right view shows last, and the one the tree has selected.
    int PaneId() const { return ui.views.empty() ? -1 : ui.views.back().id; }
    // -1 when the selection has no node, so a fixed item never matches a shown id.
    int SelectedId() const { return tree.GetNode(ui.selected) ? tree.GetNode(ui.selected)->GetId() : -1; }
};

// Drop ignores the selected item; it always drops chapter 1 onto chapter 2 from chapter 3's view.
const NavigationCase kNavigationCases[] = {
    {"ChildListDoubleClick", 1, [](TreeNavigationTest& t, int at) { t.tree.SelectChildById(at, t.section2); }},
    {"AddSection", 1, [](TreeNavigationTest& t, int at) { t.tree.AddNode(at); }},
    {"AddChildSection", 2, [](TreeNavigationTest& t, int at) { t.tree.AddChildNode(at); }},
    {"AddSections", 1,
     [](TreeNavigationTest& t, int at) {
         t.ui.typedTitles = "附录";
         t.tree.AddNodes(at);
     }},
    {"AddChildSections", 2,
     [](TreeNavigationTest& t, int at) {
         t.ui.typedTitles = "第一节";
         t.tree.AddChildNodes(at);
     }},
    {"Delete", 1, [](TreeNavigationTest& t, int at) { t.tree.DeleteNode(at); }},
    {"MoveUp", 2, [](TreeNavigationTest& t, int at) { t.tree.MoveNodeUp(at); }, true, false},
    {"MoveDown", 1, [](TreeNavigationTest& t, int at) { t.tree.MoveNodeDown(at); }, true, false},
    {"EditPage", 2, [](TreeNavigationTest& t, int at) { t.tree.EditNodeFile(at); }},
    {"EditFile", 3, [](TreeNavigationTest& t, int at) { t.tree.EditNodeFile(at); }, false},
    {"CreateContent", 1,
     [](TreeNavigationTest& t, int at) {
         t.ui.wizardParam.nCreateType = CreateOutsideLink;
         t.ui.wizardParam.strOutsideLink = "http://example.cn";
         t.tree.CreateNodeFile(at, CreateOutsideLink);
     }},
    {"ClearContent", 2, [](TreeNavigationTest& t, int at) { t.tree.ClearNodeContent(at); }},
    {"OpenType", 2,
     [](TreeNavigationTest& t, int at) {
         t.ui.chosenOpenType = 2;
         t.tree.ChangeOpenType(at);
     }},
    {"Drop", 3, [](TreeNavigationTest& t, int) { t.tree.DropOn(t.Item(t.chapter1), t.Item(t.chapter2)); }},
};

INSTANTIATE_TEST_SUITE_P(Commands, TreeNavigationTest, testing::ValuesIn(kNavigationCases),
                         [](const testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

TEST_P(TreeNavigationTest, ViewThatKeepsItsPageKeepsTheSelectionAndChangesNothing)
{
    const int shown = PaneId();
    const size_t views = ui.views.size();
    const int selected = ui.selected;
    const std::vector<std::string> titles = course.ChildTitles(3);
    const int count = course.GetDatabase().GetNodeCount();
    const int openType = course.GetDatabase().GetOpenType(chapter2);
    // Set only after SetUp has shown the start section; from here on, any attempt to change the
    // view is refused.
    ui.canLeave = false;
    GetParam().run(*this, selected);
    EXPECT_EQ(ui.selected, selected);
    EXPECT_EQ(ui.views.size(), views);
    EXPECT_EQ(PaneId(), shown);
    EXPECT_EQ(tree.GetShownItem(), selected);
    EXPECT_EQ(ui.changes, 0);
    EXPECT_EQ(ui.editing, -1);
    // Moves keep the shown section and never ask the view, so they may reorder the database; the
    // store checks below apply only to commands that ask first.
    if (!GetParam().asksTheView)
        return;
    EXPECT_EQ(course.ChildTitles(3), titles);
    EXPECT_EQ(course.GetDatabase().GetNodeCount(), count);
    EXPECT_EQ(course.GetDatabase().GetOpenType(chapter2), openType);
}

TEST_P(TreeNavigationTest, ViewThatLetsGoFollowsTheSelection)
{
    if (!GetParam().runsWhenAgreed)
        GTEST_SKIP() << "would start the file's program";
    const size_t views = ui.views.size();
    GetParam().run(*this, ui.selected);
    // A new view is recorded exactly when the command asks the view.
    EXPECT_EQ(ui.views.size() > views, GetParam().asksTheView);
    EXPECT_EQ(PaneId(), SelectedId());
    EXPECT_EQ(tree.GetShownItem(), ui.selected);
}

// While the view waits for its page, the window chooses another item (the user's click, or the
// parent the tree control selects in place of a removed item): the choice is refused, and the
// selection and the right view stay on the one section the command shows.
TEST_P(TreeNavigationTest, SelectionTakenWhileTheViewShowsIsRefused)
{
    if (!GetParam().runsWhenAgreed)
        GTEST_SKIP() << "would start the file's program";
    // CanSelect refuses while the view shows, because CanLeaveRightView is false then, so the root
    // is never shown.
    ui.whileShowing = [this] {
        const int other = tree.GetRootItem();
        if (tree.CanSelect(other))
            tree.ShowSelectedNode(other);
    };
    GetParam().run(*this, ui.selected);
    EXPECT_EQ(PaneId(), SelectedId());
    EXPECT_EQ(tree.GetShownItem(), ui.selected);
}

TEST(BookTreeLogicCountTest, CountsUtf16Units)
{
    // ASCII and the BMP characters of 第一章 count one unit each (the latter are 9 UTF-8 bytes). A
    // four-byte UTF-8 sequence is a code point above U+FFFF and needs a surrogate pair: 2.
    EXPECT_EQ(CBookTreeLogic::Utf16Length(""), 0u);
    EXPECT_EQ(CBookTreeLogic::Utf16Length("ab"), 2u);
    EXPECT_EQ(CBookTreeLogic::Utf16Length("第一章"), 3u);
    EXPECT_EQ(CBookTreeLogic::Utf16Length("\xF0\x9F\x98\x80"), 2u);
}

}  // namespace

TEST_F(BookTreeLogicTest, DropRulesRefuseWithoutChangingAnything)
{
    const int root = tree.GetRootItem();
    // Loads the level below chapter 1's children, so deep gets an item for the inner case.
    tree.OnExpanding(Item(chapter1));
    const int first = Item(chapter1);
    const int second = Item(section2);
    const int inner = Item(deep);
    struct Case {
        const char* name;
        int dragged;
        int target;
        bool allowed;
    };
    // A section may not be dropped onto itself, its own branch, its own parent or a fixed item. A
    // top section's parent is the root, so dropping it on the root is refused too.
    const Case cases[] = {
        {"school as target", Item(chapter2), tree.GetSchoolItem(), false},
        {"course as target", Item(chapter2), tree.GetCourseItem(), false},
        {"fixed dragged", tree.GetSchoolItem(), Item(chapter2), false},
        {"root dragged", root, Item(chapter2), false},
        {"onto itself", first, first, false},
        {"into own branch", first, second, false},
        {"deep into own branch", first, inner, false},
        {"onto own parent", second, first, false},
        {"top section onto the root", first, root, false},
        {"to the root from below", second, root, true},
        {"to a sibling", Item(chapter2), Item(chapter3), true},
        {"up to an uncle", inner, Item(chapter2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree.CanDropOn(c.dragged, c.target), c.allowed);
        if (!c.allowed) {
            // The refusing cases are run for real as well, and must return false.
            EXPECT_FALSE(tree.DropOn(c.dragged, c.target));
        }
    }
    EXPECT_FALSE(tree.CanDragBegin(root));
    EXPECT_FALSE(tree.CanDragBegin(tree.GetCourseItem()));
    EXPECT_TRUE(tree.CanDragBegin(first));

    // Same title below the target: warned, nothing moves.
    const int twin = course.Add(chapter2, "第一节");
    tree.FillChildItems(Item(chapter2));
    EXPECT_FALSE(tree.DropOn(Item(section1), Item(chapter2)));
    EXPECT_EQ(ui.messages.back(), "父栏目下已有同名栏目存在！");
    EXPECT_EQ(course.ChildTitles(chapter1), (Titles{"第一节", "第二节"}));
    EXPECT_EQ(Texts(first), (Titles{"第一节", "第二节"}));
    (void)twin;

    // A target with content and no children asks; Cancel leaves everything.
    NodeFileParam link;
    link.nCreateType = CreateOutsideLink;
    link.strOutsideLink = "http://example.cn";
    tree.GetNode(Item(chapter3))->CreateContent(link);
    ui.answers = {false};
    EXPECT_FALSE(tree.DropOn(second, Item(chapter3)));
    EXPECT_EQ(ui.questions.back(), "该栏目已有内容，添加子栏目后，栏目将显示为目录栏目。您确定继续吗？");
    EXPECT_TRUE(course.ChildTitles(chapter3).empty());
    // Still under chapter 1: the tree was not touched either.
    EXPECT_EQ(tree.GetParent(second), first);
}

TEST_F(BookTreeLogicTest, DropStoresTheSectionAsFirstChild)
{
    tree.OnExpanding(Item(chapter1));
    const int moved = Item(section2);
    const int target = Item(chapter2);
    course.Add(chapter2, "已有");
    tree.FillChildItems(target);
    // The dropped section is stored first among the target's children, ahead of the existing 已有.
    ASSERT_TRUE(tree.DropOn(moved, target));
    EXPECT_EQ(course.ChildTitles(chapter2), (Titles{"第二节", "已有"}));
    EXPECT_EQ(course.ChildTitles(chapter1), (Titles{"第一节"}));
    EXPECT_EQ(Texts(target), (Titles{"第二节", "已有"}));
    EXPECT_EQ(Texts(Item(chapter1)), (Titles{"第一节"}));
    EXPECT_EQ(tree.GetParent(moved), target);
    // The moved item keeps its child under its new parent.
    EXPECT_EQ(Texts(moved), (Titles{"一、"}));
    EXPECT_EQ(ui.selected, moved);

    // A target with content: after OK it becomes a folder section.
    NodeFileParam link;
    link.nCreateType = CreateOutsideLink;
    link.strOutsideLink = "http://example.cn";
    tree.GetNode(Item(chapter3))->CreateContent(link);
    // The empty queue accepts the question, so the target becomes a folder section.
    ASSERT_TRUE(tree.DropOn(Item(section1), Item(chapter3)));
    EXPECT_EQ(course.ChildTitles(chapter3), (Titles{"第一节"}));
    EXPECT_TRUE(course.ChildTitles(chapter1).empty());
    // chapter 1 lost its last child and shows the leaf image.
    EXPECT_EQ(tree.GetImage(Item(chapter1)), CBookTreeLogic::ImageLeaf);
}

TEST_F(BookTreeLogicTest, ExportedBranchImportsIntoASecondCourse)
{
    NodeFileParam link;
    link.nCreateType = CreateOutsideLink;
    link.strOutsideLink = "http://example.cn/a";
    tree.OnExpanding(Item(chapter1));
    tree.GetNode(Item(section1))->CreateContent(link);
    const fs::path sectionFolder = course.GetNodeResourceFolder() / ("N" + std::to_string(section2));
    std::ofstream(sectionFolder / "讲义.txt") << "第二节的讲义";

    const fs::path folder = course.Folder() / "导出" / "第一章";
    ui.transferFolder = folder;
    // The proposed folder name is the section's title. NodeInfo.tni is written at the top of the
    // export folder.
    tree.ExportImportNode(Item(chapter1), true);
    EXPECT_EQ(ui.proposedFolderName, "第一章");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "\"第一章\"及其所有子栏目已成功导出至" + folder.string());
    EXPECT_TRUE(fs::exists(folder / "NodeInfo.tni"));

    // An export that left a link out tells its end once, with the link, and no success.
    const fs::path withLink = course.Folder() / "导出" / "第一节";
    // A link inside the section folder; it is removed again after the export so later exports
    // don't meet it.
    fs::create_symlink(course.Folder() / "elsewhere.txt", sectionFolder / "别处.txt");
    ui.transferFolder = withLink;
    course.messages.clear();
    tree.ExportImportNode(Item(section2), true);
    fs::remove(sectionFolder / "别处.txt");
    EXPECT_EQ(ui.messages.size(), 1u);
    ASSERT_EQ(course.messages.size(), 1u);
    // The partial report goes through the course's messages, not ui.messages; ui still holds only
    // the first success.
    EXPECT_EQ(course.messages[0].first, "\"第二节\"及其所有子栏目已导出至" + withLink.string() +
                                            "，但以下1项未能导出：\n" + (sectionFolder / "别处.txt").string() +
                                            "（栏目“第二节”）：是符号链接，为安全起见没有导出");
    EXPECT_EQ(course.messages[0].second, "提示");
    EXPECT_TRUE(fs::exists(withLink / "NodeInfo.tni"));
    ui.transferFolder = folder;

    // A folder that exists already is not written into.
    tree.ExportImportNode(Item(chapter2), true);
    // folder already holds the first export, so this one fails with caption 错误.
    EXPECT_EQ(ui.captions.back(), "错误");
    // Fixed items do nothing.
    tree.ExportImportNode(tree.GetSchoolItem(), true);
    // Two messages: the error just added one, and the fixed item added none.
    EXPECT_EQ(ui.messages.size(), 2u);

    // A second course with its own root 3 and an ordinary target section to import into.
    CTreeCourse second;
    const int target = second.Add(3, "目标");
    CFakeTreeUi secondUi;
    CBookTreeLogic secondTree{secondUi};
    secondTree.Fill(second);
    secondUi.transferFolder = folder;
    secondTree.ExportImportNode(secondTree.FindItemById(target), false);
    const int targetItem = secondTree.FindItemById(target);
    std::vector<std::string> titles;
    for (int child : secondTree.GetChildren(targetItem))
        titles.push_back(secondTree.GetText(child));
    EXPECT_EQ(titles, (Titles{"第一节", "第二节"}));
    // The target now has children that are not expanded, so it shows the closed image.
    EXPECT_EQ(secondTree.GetImage(targetItem), CBookTreeLogic::ImageClosed);
    const CNodeFile* linkCopy = secondTree.GetNode(secondTree.GetChildren(targetItem)[0]);
    EXPECT_EQ(linkCopy->GetType(), NodeContentLink);
    EXPECT_EQ(linkCopy->GetPath(), "http://example.cn/a");
    // The copies keep the exported order: the link first, then 第二节 with its child and its file.
    const int sectionCopy = secondTree.GetNode(secondTree.GetChildren(targetItem)[1])->GetId();
    EXPECT_EQ(second.ChildTitles(sectionCopy), (Titles{"一、"}));
    std::ifstream copied(second.GetNodeResourceFolder() / ("N" + std::to_string(sectionCopy)) / "讲义.txt");
    std::string text;
    std::getline(copied, text);
    EXPECT_EQ(text, "第二节的讲义");
    // After the import, the child list of the receiving section is shown.
    EXPECT_EQ(secondUi.views.back().id, target);
    EXPECT_EQ(secondUi.views.back().kind, ViewChildList);
}

namespace {

// The section made a page of the text with further files beside it (path: bytes).
void MakePage(CNodeFile& section, const std::string& text, const std::map<std::string, std::string>& files)
{
    // The blank page is created first so that SavePage has a page to write; each extra file is
    // written relative to the section's folder.
    NodeFileParam page;
    page.nCreateType = CreateBlankPage;
    section.CreateContent(page);
    ASSERT_TRUE(section.SavePage(text));
    for (const auto& [path, bytes] : files)
        WriteBytes(section.GetFolder() / path, bytes);
}

}  // namespace

// 导入 into a page: the question first, 否 changes nothing; 是 copies the export's files over the
// section's folder, so a picture the export does not have stays.
TEST_F(BookTreeLogicTest, ImportIntoASectionWithContentAsksAndKeepsTheFilesTheExportLacks)
{
    MakePage(*tree.GetNode(Item(chapter3)), "<p>导出的页面</p>",
             {{"res/新图.png", "新图"}, {"res/校徽.png", "导出的校徽"}});
    const fs::path folder = course.Folder() / "导出";
    ui.transferFolder = folder;
    tree.ExportImportNode(Item(chapter3), true);
    ASSERT_TRUE(fs::exists(folder / "NodeInfo.tni"));

    CNodeFile& page = *tree.GetNode(Item(chapter2));
    MakePage(page, "<p>老师的页面</p>", {{"res/校徽.png", "老师的校徽"}, {"讲义/第一讲.txt", "讲义"}});
    // The teacher's page is kept as bytes to show below that the import really replaced it.
    const std::string teachersPage = ReadBytes(page.GetContentPath());
    const auto before = ReadTree(page.GetFolder());
    const std::string path = course.GetDatabase().GetPath(chapter2);
    ui.views.clear();

    ui.answers = {true, false};  // the folder chosen, then 否
    tree.ExportImportNode(Item(chapter2), false);
    EXPECT_EQ(ui.questions, (Titles{"该栏目已有内容，导入后其内容将被替换。是否继续？"}));
    EXPECT_EQ(ReadTree(page.GetFolder()), before);
    EXPECT_EQ(course.GetDatabase().GetPath(chapter2), path);
    // Refused after the question: no view is shown.
    EXPECT_TRUE(ui.views.empty());
    // 是, but the editor keeps the page it shows (Cancel in its own question): nothing is imported.
    ui.canLeave = false;
    ui.answers = {true, true};
    // The question is asked and accepted, then the view refuses, so nothing is written.
    tree.ExportImportNode(Item(chapter2), false);
    EXPECT_EQ(ReadTree(page.GetFolder()), before);
    ui.canLeave = true;

    ui.answers = {true, true};
    tree.ExportImportNode(Item(chapter2), false);
    // Three questions, one per attempt: the question comes before the view is asked.
    EXPECT_EQ(ui.questions.size(), 3u);
    const std::string exportedPage = ReadBytes(folder / "0" / "Content.htm");
    EXPECT_NE(exportedPage, teachersPage);
    // Merged over the section folder: Content.htm and 校徽 are replaced, 新图 is added, and the
    // export's missing 讲义 stays.
    EXPECT_EQ(ReadTree(page.GetFolder()), (std::map<std::string, std::string>{
                                              {"Content.htm", exportedPage},
                                              {"res", ""},
                                              {"res/新图.png", "新图"},
                                              {"res/校徽.png", "导出的校徽"},
                                              {"讲义", ""},
                                              {"讲义/第一讲.txt", "讲义"},
                                          }));
    EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{ViewContent, chapter2, PromptNone}));
    // Nothing of the import's stage is left beside the section folders.
    for (const auto& entry : fs::directory_iterator(course.GetNodeResourceFolder()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// The section takes the kind of the export's top section and keeps its children: the tree, the
// child list and the right view show that kind at once, and a tree filled anew (the next start)
// shows the same.
TEST_F(BookTreeLogicTest, ImportedSectionShowsItsNewKindInTheTreeAndTheChildList)
{
    const fs::path pageExport = course.Folder() / "页面";
    const fs::path folderExport = course.Folder() / "目录";
    MakePage(*tree.GetNode(Item(chapter3)), "<p>导出的页面</p>", {});
    ui.transferFolder = pageExport;
    tree.ExportImportNode(Item(chapter3), true);
    const int folderSource = course.Add(3, "目录");
    course.Add(folderSource, "子");
    tree.FillChildItems(tree.GetRootItem());
    ui.transferFolder = folderExport;
    tree.ExportImportNode(tree.FindItemById(folderSource), true);
    // An export whose last line has lost its folder: the import stores the others and fails.
    const fs::path partExport = course.Folder() / "部分";
    // Folders 0 and 1 exist, and none is made for the third line.
    WriteBytes(partExport / "NodeInfo.tni", "0,50,top,0,N50\\Content.htm,0,1,-1\r\n"
                                            "1,51,good,-1,,0,-1,2\r\n"
                                            "2,52,lost,-1,,0,-1,-1\r\n");
    WriteBytes(partExport / "0" / "Content.htm", "<p>top</p>");
    fs::create_directories(partExport / "1");
    MakePage(*tree.GetNode(Item(chapter2)), "<p>老师的页面</p>", {});
    const int empty = course.Add(3, "空");
    const int partly = course.Add(3, "部分");
    tree.FillChildItems(tree.GetRootItem());
    // Loads the level below the root's children, so the sections' own children have items to
    // compare.
    tree.PrepareChildItems(tree.GetRootItem());

    struct Case {
        int section;
        fs::path folder;
        bool asked;
        int type;
        Titles children;
        ViewKind view;
        std::string kind;  // the child list's 类型
    };
    const Case cases[] = {
        // A folder section given a page stays a folder section with its page, as a chapter with an
        // introduction is.
        {chapter1, pageExport, false, NodeContentPage, {"第一节", "第二节"}, ViewContent, "<目录栏目>"},
        {empty, pageExport, false, NodeContentPage, {}, ViewContent, "内部编辑器"},
        // A page given a folder export: no content of its own, the export's section below it.
        {chapter2, folderExport, true, NodeContentNone, {"子"}, ViewChildList, "<目录栏目>"},
        {partly, partExport, false, NodeContentPage, {"good"}, ViewContent, "<目录栏目>"},
    };
    // A default Row comes back when the id is not listed, so a missing row fails the kind check.
    const auto listed = [&](int id) {
        for (const auto& row : CChildrenNodeListLogic::ListChildren(*tree.GetNode(tree.GetRootItem())))
            if (row.nId == id)
                return row;
        return CChildrenNodeListLogic::Row{};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(course.GetDatabase().GetNode(c.section).Title);
        ui.questions.clear();
        ui.transferFolder = c.folder;
        tree.ExportImportNode(Item(c.section), false);
        // Only chapter2 had content of its own before the import, so only it asks.
        EXPECT_EQ(ui.questions.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(course.GetDatabase().GetNode(c.section).Type, c.type);
        EXPECT_EQ(tree.GetNode(Item(c.section))->GetType(), c.type);
        EXPECT_EQ(Texts(Item(c.section)), c.children);
        EXPECT_EQ(tree.GetImage(Item(c.section)) == CBookTreeLogic::ImageLeaf, c.children.empty());
        EXPECT_EQ(ui.views.back(), (CFakeTreeUi::View{c.view, c.section, PromptNone}));
        EXPECT_EQ(listed(c.section).strKind, c.kind);
        EXPECT_EQ(listed(c.section).nImage, c.children.empty() ? CChildrenNodeListLogic::ImageWithoutChildren
                                                               : CChildrenNodeListLogic::ImageWithChildren);
    }
    // Only the lost line was named.
    ASSERT_EQ(course.messages.size(), 1u);
    EXPECT_NE(course.messages[0].first.find("lost"), std::string::npos) << course.messages[0].first;

    // A fresh tree on the same course shows what a new start would read from the database.
    CFakeTreeUi restartedUi;
    CBookTreeLogic restarted{restartedUi};
    restarted.Fill(course);
    for (const Case& c : cases) {
        SCOPED_TRACE(course.GetDatabase().GetNode(c.section).Title);
        const int item = restarted.FindItemById(c.section);
        ASSERT_NE(item, CBookTreeLogic::NoItem);
        EXPECT_EQ(restarted.GetNode(item)->GetType(), c.type);
        EXPECT_EQ(restarted.GetImage(item) == CBookTreeLogic::ImageLeaf, c.children.empty());
        ASSERT_TRUE(restarted.Navigate(item));
        EXPECT_EQ(restartedUi.views.back(), (CFakeTreeUi::View{c.view, c.section, PromptNone}));
    }
}

// At whatever step the disk fills during an import, the tree shows the receiving section as the
// database has it (rolled back, or with what was stored before the disk filled), as the next
// start would.
TEST_F(BookTreeLogicTest, ImportCutShortByAFullDiskShowsTheSectionAsStored)
{
    MakePage(*tree.GetNode(Item(chapter1)), "<p>章</p>", {{"res/图.png", std::string(4000, 'x')}});
    ui.transferFolder = course.Folder() / "导出";
    tree.ExportImportNode(Item(chapter1), true);
    // Each round arms a no-space fault at step full and imports into a new section. The loop ends
    // at the first import that reports nothing; ++full still runs then, so a clean fifth round
    // leaves full at 6.
    int full = 1;
    for (bool filled = true; filled; ++full) {
        SCOPED_TRACE(full);
        // A new receiving section each round, so leftovers from earlier cut imports do not count.
        const int id = course.Add(3, "接收" + std::to_string(full));
        tree.FillChildItems(tree.GetRootItem());
        course.messages.clear();
        Tamrovel::Fault::Arm(full, Tamrovel::Fault::Action::NoSpace);
        tree.ExportImportNode(Item(id), false);
        Tamrovel::Fault::Disarm();
        // Any message counts as the fault having hit; that message must name the full disk.
        filled = !course.messages.empty();
        EXPECT_TRUE(!filled || course.messages[0].first.find("磁盘空间不足") != std::string::npos)
            << course.messages[0].first;

        CFakeTreeUi restartedUi;
        CBookTreeLogic restarted{restartedUi};
        restarted.Fill(course);
        // RevealItemById loads the levels down to the section, which Fill alone does not read.
        const int stored = restarted.RevealItemById(id);
        ASSERT_TRUE(restarted.Navigate(stored));
        EXPECT_EQ(tree.GetNode(Item(id))->GetType(), restarted.GetNode(stored)->GetType());
        EXPECT_EQ(Texts(Item(id)), [&] {
            Titles titles;
            for (int child : restarted.GetChildren(stored))
                titles.push_back(restarted.GetText(child));
            return titles;
        }());
        EXPECT_EQ(ui.views.back(), restartedUi.views.back());
        // Stop at the first failing round so later rounds don't repeat it.
        if (HasFailure())
            return;
    }
    // Greater than 5 means that at least four rounds were cut short before one finished.
    EXPECT_GT(full, 5);
}
