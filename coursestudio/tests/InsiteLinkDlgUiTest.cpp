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
    const fs::path pagePath = course.GetNodeResourceFolder() / ("N" + std::to_string(target)) / "Content.htm";
    const std::string page = Tamrovel::PathToFileUrl(pagePath.string());
    EXPECT_EQ(link->GetValue().utf8_string(), pagePath.string());
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strLink, page);

    {
        CDialogHook hook(wxID_OK);
        tree->SelectItem(dialog.FindItem(editing));
        PumpEvents(std::chrono::milliseconds(50));
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, "不可以链接到自己。请您选择一个其他栏目");
        EXPECT_NE(hook.messages[0].style & wxICON_INFORMATION, 0);

        tree->SelectItem(dialog.FindItem(empty));
        PumpEvents(std::chrono::milliseconds(200));
        EXPECT_FALSE(dialog.TransferDataFromWindow());
        ASSERT_EQ(hook.messages.size(), 2u);
        EXPECT_EQ(hook.messages[1].text, "对不起，请您选择一个站内链接。");
        EXPECT_NE(hook.messages[1].style & wxICON_INFORMATION, 0);
    }
    dialog.Hide();
}

// The dialog opens on the root, which has no page: the pane says so. A chosen page's place reads as
// its path in a course folder with a Chinese name; the link stays the pane's address, and a path
// typed into the field links to that file.
TEST(InsiteLinkDlgUiTest, TheRootShowsItsNoticeAndTheFieldShowsTheReadablePath)
{
    auto course = CTreeCourse::SampleCourse();
    const int target = course->Add(3, "第七节");
    CNodeFile(*course, target, "", NodeContentPage).CreateContent(NodeFileParam{});

    CSetSiteLinkDlg dialog(nullptr, *course, -1);
    dialog.Show();
    const auto bodyText = [&] {
        std::string text;
        dialog.GetPane().GetBrowserBodyInnerText(text);
        return text;
    };
    EXPECT_TRUE(PumpUntil([&] { return bodyText() == "该栏目内容不是可以选择内部链接的HTML页。"; }, std::chrono::seconds(10)))
        << bodyText();
    PumpEvents(std::chrono::milliseconds(200));
    EXPECT_TRUE(SaveWindowScreenshot(&dialog,
                                     fs::path(SUITE_BINARY_DIR) / "screenshots" / "coursestudio-insite-link-root.png"));

    auto* link = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CSetSiteLinkDlg::IDC_LINK));
    dialog.GetTree()->SelectItem(dialog.FindItem(target));
    ASSERT_TRUE(PumpUntil([&] { return !link->GetValue().empty(); }, std::chrono::seconds(10)));
    const fs::path page = course->GetNodeResourceFolder() / ("N" + std::to_string(target)) / "Content.htm";
    EXPECT_EQ(link->GetValue().utf8_string(), page.string());
    PumpEvents(std::chrono::milliseconds(200));
    EXPECT_TRUE(SaveWindowScreenshot(&dialog,
                                     fs::path(SUITE_BINARY_DIR) / "screenshots" / "coursestudio-insite-link-path.png"));
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strLink, Tamrovel::PathToFileUrl(page.string()));

    const fs::path other = course->GetNodeResourceFolder() / "资料" / "第二页.htm";
    link->SetValue(wxString::FromUTF8(other.string() + "#顶部"));
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strLink, Tamrovel::PathToFileUrl(other.string()) + "#" + Tamrovel::EncodeUrlPath("顶部"));
    dialog.Hide();
}

// What the field shows for a link, and the link its text stands for.
TEST(InsiteLinkDlgUiTest, TheFieldShowsLinksReadable)
{
    struct Case {
        std::string link;
        std::string shown;
    };
    const Case cases[] = {
        {"file:///tmp/%E6%95%B0%E6%8D%AE/N5/Content.htm", "/tmp/数据/N5/Content.htm"},
        {"file:///tmp/a%20b/x.htm#%E9%A1%B6", "/tmp/a b/x.htm#顶"},
        {"http://site/%E8%AF%BE/A.htm", "http://site/课/A.htm"},
        // Escapes that are not UTF-8 text, or not escapes at all, stay as they are.
        {"http://site/%D6%D0.htm", "http://site/%D6%D0.htm"},
        {"file:///tmp/100%.htm", "file:///tmp/100%.htm"},
        {"about:blank", "about:blank"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownSiteLink(c.link), c.shown) << c.link;
        EXPECT_EQ(SiteLinkOfField(c.shown, c.link), c.link) << c.link;
    }
    EXPECT_EQ(SiteLinkOfField("/tmp/数据/A.htm", "about:blank"), "file:///tmp/%E6%95%B0%E6%8D%AE/A.htm");
    EXPECT_EQ(SiteLinkOfField("http://site/B.htm", "http://site/A.htm"), "http://site/B.htm");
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
