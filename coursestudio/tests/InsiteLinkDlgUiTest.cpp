// The in-site link dialog on a virtual display over a test course: a page section's address (and
// an anchor clicked in it) becomes the link, a section without content and the section being
// edited give their messages, the school item cannot be chosen; slide shows link to their frame page.

#include "coursestudio/InsiteLinkDlgLogic.h"
#include "coursestudio/windows/InsiteLinkDlg.h"
#include "support/TreeCourse.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include "foundation/Text.h"
#include "foundation/UrlEncoding.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace Tamrovel::Test;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

TEST(InsiteLinkDlgUiTest, ThePaneAddressBecomesTheLink)
{
    CTreeCourse course;
    const int editing = course.Add(3, "第一节");
    const int target = course.Add(3, "第七节");
    const int empty = course.Add(3, "空栏目");
    for (int id : {editing, target}) {
        CNodeFile node(course, id, "", NodeContentPage);
        node.CreateContent(NodeFileParam{});
    }
    CNodeFile(course, target, "", NodeContentPage)
        .SavePage(Tamrovel::ToCp936("<p>第七节</p><p><a href=\"#Top\" id=\"go\">到顶</a><a name=\"Top\">顶</a></p>"));

    CSetSiteLinkDlg dialog(nullptr, course, editing);
    dialog.Show();
    PumpEvents(std::chrono::milliseconds(100));
    wxTreeCtrl* tree = dialog.GetTree();
    auto* link = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CSetSiteLinkDlg::IDC_LINK));
    ASSERT_TRUE(dialog.FindItem(target).IsOk());

    tree->SelectItem(dialog.FindItem(target));
    ASSERT_TRUE(PumpUntil([&] { return !link->GetValue().empty(); }, std::chrono::seconds(10)));
    const std::string page = Tamrovel::PathToFileUrl(
        (course.GetNodeResourceFolder() / ("N" + std::to_string(target)) / "Content.htm").string());
    EXPECT_EQ(link->GetValue().utf8_string(), page);
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strLink, page);

    {
        CDialogHook hook(wxID_OK);
        tree->SelectItem(dialog.FindItem(editing));
        PumpEvents(std::chrono::milliseconds(50));
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, "不可以链接到自己。请您选择一个其他栏目");

        tree->SelectItem(dialog.FindItem(empty));
        PumpEvents(std::chrono::milliseconds(200));
        EXPECT_FALSE(dialog.TransferDataFromWindow());
        ASSERT_EQ(hook.messages.size(), 2u);
        EXPECT_EQ(hook.messages[1].text, "对不起，请您选择一个站内链接。");
    }
    dialog.Hide();
}

TEST(InsiteLinkDlgUiTest, ALevelIsReadWhenItOpensAndExpandersComeFromTheChildCounts)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章");
    const int leaf = course.Add(3, "附录");
    const int section = course.Add(chapter, "第一节");
    const int part = course.Add(section, "一、概念");
    const int page = course.Add(part, "例题");
    CNodeFile(course, page, "例题", NodeContentPage).CreateContent(NodeFileParam{});

    CSetSiteLinkDlg dialog(nullptr, course, -1);
    dialog.Show();
    PumpEvents(std::chrono::milliseconds(100));
    wxTreeCtrl* tree = dialog.GetTree();
    const wxTreeItemId chapterItem = dialog.FindItem(chapter);
    ASSERT_TRUE(chapterItem.IsOk());
    EXPECT_EQ(tree->GetItemText(chapterItem).utf8_string(), "第一章");
    // Only the top level is read: the chapter shows its expander with nothing below it yet.
    EXPECT_TRUE(tree->ItemHasChildren(chapterItem));
    EXPECT_EQ(tree->GetChildrenCount(chapterItem, false), 0u);
    EXPECT_FALSE(tree->ItemHasChildren(dialog.FindItem(leaf)));
    EXPECT_FALSE(dialog.FindItem(section).IsOk());

    // Opening a level reads that level only; each child knows from its count whether it has children.
    tree->Expand(chapterItem);
    const wxTreeItemId sectionItem = dialog.FindItem(section);
    ASSERT_TRUE(sectionItem.IsOk());
    EXPECT_EQ(tree->GetItemText(sectionItem).utf8_string(), "第一节");
    EXPECT_TRUE(tree->ItemHasChildren(sectionItem));
    EXPECT_EQ(tree->GetChildrenCount(sectionItem, false), 0u);
    tree->Expand(sectionItem);
    const wxTreeItemId partItem = dialog.FindItem(part);
    ASSERT_TRUE(partItem.IsOk());

    // Choosing a section opens it; its page becomes the link.
    auto* link = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CSetSiteLinkDlg::IDC_LINK));
    tree->SelectItem(partItem);
    const wxTreeItemId pageItem = dialog.FindItem(page);
    ASSERT_TRUE(pageItem.IsOk());
    EXPECT_FALSE(tree->ItemHasChildren(pageItem));

    // Every item has its picture: the top three their own, sections with children the parent's.
    ASSERT_NE(tree->GetImageList(), nullptr);
    EXPECT_EQ(tree->GetImageList()->GetImageCount(), 5);
    wxTreeItemIdValue cookie;
    std::vector<int> topImages;
    for (wxTreeItemId top = tree->GetFirstChild(tree->GetRootItem(), cookie); top.IsOk();
         top = tree->GetNextChild(tree->GetRootItem(), cookie))
        topImages.push_back(tree->GetItemImage(top));
    EXPECT_EQ(topImages, (std::vector<int>{CSetSiteLinkDlg::ImageSchool, CSetSiteLinkDlg::ImageCourse,
                                           CSetSiteLinkDlg::ImageTeacher}));
    for (const wxTreeItemId& item : {chapterItem, sectionItem, partItem})
        EXPECT_EQ(tree->GetItemImage(item), CSetSiteLinkDlg::ImageParent);
    for (const wxTreeItemId& item : {dialog.FindItem(leaf), pageItem})
        EXPECT_EQ(tree->GetItemImage(item), CSetSiteLinkDlg::ImageSection);
    tree->SelectItem(pageItem);
    ASSERT_TRUE(PumpUntil([&] { return !link->GetValue().empty(); }, std::chrono::seconds(10)));
    EXPECT_NE(link->GetValue().utf8_string().find("N" + std::to_string(page)), std::string::npos);
    EXPECT_TRUE(
        SaveWindowScreenshot(&dialog, fs::path(SUITE_BINARY_DIR) / "screenshots" / "coursestudio-insite-link.png"));
    dialog.Hide();
}

TEST(InsiteLinkDlgUiTest, SlideShowsLinkToTheirFramePage)
{
    const fs::path folder = MakeTempFolder("insite-slides") / "show.files";
    for (const char* name : {"fullscreen.htm", "pres.xml", "frame.htm", "tamroframe.htm"})
        WriteFile(folder / name, "x");
    std::string link = Tamrovel::PathToFileUrl((folder / "frame.htm").string()) + "#slide0003.htm";
    std::string message;
    ASSERT_TRUE(AcceptSiteLink(link, message));
    EXPECT_EQ(link, Tamrovel::PathToFileUrl((folder / "tamroframe.htm").string()) + "#slide0003.htm");

    std::string outside = "http://site/A.htm";
    ASSERT_TRUE(AcceptSiteLink(outside, message));
    EXPECT_EQ(outside, "http://site/A.htm");
    std::string blank = "About:Blank";
    EXPECT_FALSE(AcceptSiteLink(blank, message));
}

}  // namespace
