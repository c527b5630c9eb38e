// One save of an editor page over its content text and files: written as the page declares (CP936
// with character references when it declares GB2312 or nothing), resources copied once, a second save that writes nothing, failures named.

#include "coursestudio/EditorSave.h"

#include "support/TreeCourse.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/FileUtil.h"
#include "coursestore/NoSpaceException.h"
#include "foundation/FaultPoint.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/ReadOnlyFolder.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using Tamrovel::Testing::CTempFolder;

namespace {

class EditorSaveTest : public ::testing::Test {
protected:
    // The course's layout: the operation journal lies in the Data folder.
    fs::path NodeResource() const { return m_folder / "Data/Courseware/NodeResource"; }
    fs::path Page() const { return NodeResource() / "N3/Content.htm"; }
    bool SavePage(std::string_view encoded)
    {
        ++m_writes;
        return Tamrovel::TryWriteTextFile(Page(), encoded);
    }
    std::function<bool(std::string_view)> Writer()
    {
        return [this](std::string_view text) { return SavePage(text); };
    }
    size_t ResCount() const
    {
        size_t count = 0;
        std::error_code ec;
        for (fs::directory_iterator it(NodeResource() / "N3/res", ec); !ec && it != fs::directory_iterator(); ++it)
            ++count;
        return count;
    }
    void SetUp() override { m_folder.Write("Data/Courseware/NodeResource/N3/Content.htm", "<p>old</p>\r\n"); }

    CTempFolder m_folder;
    int m_writes = 0;
};

TEST_F(EditorSaveTest, ChineseTextRoundTripsInCp936)
{
    const std::string content = "<p>中文页面 喆 😀</p>\n<p>second</p>";
    CEditorSave save(Page(), NodeResource());
    ASSERT_TRUE(save.Prepare(content, {}, "<p>old</p>"));
    save.CopyResources({});
    ASSERT_TRUE(save.Write(Writer()));
    const std::string bytes = m_folder.Read("Data/Courseware/NodeResource/N3/Content.htm");
    EXPECT_NE(bytes.find(Tamrovel::ToCp936("中文页面 喆")), std::string::npos);
    EXPECT_NE(bytes.find("&#128512;"), std::string::npos);
    EXPECT_NE(bytes.find("</p>\r\n<p>"), std::string::npos);
    EXPECT_EQ(ReadPageText(Page()), "<p>中文页面 喆 &#128512;</p>\n<p>second</p>");

    // The text as the pane shows it after loading the file is what the file holds.
    CEditorSave again(Page(), NodeResource());
    EXPECT_FALSE(again.Prepare("<p>中文页面 喆 😀</p>\r\n<p>second</p>", {}, content));
    EXPECT_FALSE(again.Prepare(ReadPageText(Page()), {}, content));
    EXPECT_TRUE(again.Prepare(content + " ", {}, content));
}

// A page the editor opens reads as its bytes say: CP936 as the editor writes it, UTF-8 with or
// without the mark; a save writes it in CP936 with character references.
TEST_F(EditorSaveTest, APageInUtf8OpensAsItsTextAndIsSavedInCp936)
{
    const std::string text = "<p>课程资料说明</p>\n<p>second</p>";
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& bytes :
         {Tamrovel::ToCp936(text), text, mark + text, mark + "<p>课程资料说明</p>\r\n<p>second</p>"}) {
        m_folder.Write("Data/Courseware/NodeResource/N3/Content.htm", bytes);
        EXPECT_EQ(ReadPageText(Page()), text);
    }
    CEditorSave save(Page(), NodeResource());
    ASSERT_TRUE(save.Prepare(text + "<p>新</p>", {}, text));
    save.CopyResources({});
    ASSERT_TRUE(save.Write(Writer()));
    EXPECT_EQ(m_folder.Read("Data/Courseware/NodeResource/N3/Content.htm"),
              Tamrovel::ToCp936("<p>课程资料说明</p>\r\n<p>second</p><p>新</p>"));
    EXPECT_EQ(ReadPageText(Page()), text + "<p>新</p>");
}

// Pages declaring UTF-8, GB2312 and nothing, each holding 第一章 绪论 and 𠮷, reopen through the
// editor's load with every character, and a second save writes nothing: each is written as it
// declares, what CP936 cannot hold as a character reference.
TEST_F(EditorSaveTest, PagesReopenWithEveryCharacterWhateverTheyDeclare)
{
    const std::string body = "<h1>第一章 绪论</h1>\n<p>生僻字 𠮷</p>";
    const struct {
        const char* what;
        std::string declaration;
        bool utf8;
    } cases[] = {
        {"UTF-8", "<meta charset=\"utf-8\">", true},
        {"GB2312", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string content = c.declaration + body;
        CEditorSave save(Page(), NodeResource());
        ASSERT_TRUE(save.Prepare(content, {}, "<p>old</p>"));
        save.CopyResources({});
        ASSERT_TRUE(save.Write(Writer()));
        const std::string bytes = m_folder.Read("Data/Courseware/NodeResource/N3/Content.htm");
        EXPECT_EQ(bytes.substr(0, 3) == "\xEF\xBB\xBF", c.utf8);
        EXPECT_EQ(Tamrovel::IsCp936Text(bytes), !c.utf8);
        const std::string opened = ReadPageText(Page());
        EXPECT_EQ(opened, c.utf8 ? content : c.declaration + "<h1>第一章 绪论</h1>\n<p>生僻字 &#134071;</p>");
        EXPECT_FALSE(CEditorSave(Page(), NodeResource()).Prepare(opened, {}, content));
    }
}

// A real web page another program wrote (UTF-8, declared in its head), pasted whole into the
// source pane, is saved in its own encoding and opens as it was.
TEST_F(EditorSaveTest, ARealUtf8WebPageIsSavedInItsOwnEncoding)
{
    const std::string page = Tamrovel::File::ReadWholeFile(
        fs::path(SUITE_SOURCE_DIR) / "coursestudio/tests/fixtures/webpage/redistributing.zh-cn.html");
    ASSERT_NE(page.find("在商业产品中重新分发"), std::string::npos);
    CEditorSave save(Page(), NodeResource());
    ASSERT_TRUE(save.Prepare(page, {}, "<p>old</p>"));
    save.CopyResources({});
    ASSERT_TRUE(save.Write(Writer()));
    EXPECT_EQ(m_folder.Read("Data/Courseware/NodeResource/N3/Content.htm"),
              "\xEF\xBB\xBF" + Tamrovel::File::ToWindowsLineEnds(page));
    EXPECT_EQ(ReadPageText(Page()), page);
}

// A page that declares UTF-8 but was written in CP936 before opens as it read then, and a save
// loses nothing more of it.
TEST_F(EditorSaveTest, APageWhoseBytesDisagreeWithItsDeclarationOpensAsBefore)
{
    const std::string damaged = Tamrovel::ToCp936("<meta charset=\"utf-8\"><h1>第一章 绪论</h1>");
    m_folder.Write("Data/Courseware/NodeResource/N3/Content.htm", damaged);
    const std::string opened = ReadPageText(Page());
    EXPECT_EQ(opened, Tamrovel::ToValidUtf8(damaged));
    CEditorSave save(Page(), NodeResource());
    ASSERT_TRUE(save.Prepare(opened + "<p>a</p>", {}, opened));
    save.CopyResources({});
    ASSERT_TRUE(save.Write(Writer()));
    EXPECT_EQ(ReadPageText(Page()), opened + "<p>a</p>");
}

TEST_F(EditorSaveTest, SecondSaveCopiesAndWritesNothing)
{
    const fs::path picture = m_folder.Write("pics/p.gif", "GIF");
    const fs::path gone = m_folder.Write("pics/gone.gif", "GONE");
    const std::string content = "<p>x</p><img src=\"" + picture.string() + "\"><img src=\"" + gone.string() + "\">";
    PageAddresses addresses;
    addresses.images = {{picture.string(), "file://" + picture.string()}, {gone.string(), "file://" + gone.string()}};
    CEditorSave save(Page(), NodeResource());
    ASSERT_TRUE(save.Prepare(content, addresses, "<p>old</p>"));
    EXPECT_EQ(save.CopyCount(), 2u);
    fs::remove(gone);
    save.CopyResources({});
    ASSERT_TRUE(save.Write(Writer()));
    EXPECT_EQ(ResCount(), 1u);
    ASSERT_EQ(save.FailedSources(), std::vector<std::string>{gone.string()});
    EXPECT_NE(save.FailureMessage().find(gone.string()), std::string::npos);
    const std::string saved = ReadPageText(Page());
    const ResourceCopy& copied = save.Resources()[0];
    EXPECT_EQ(saved, "<p>x</p><img src=\"" + copied.strNewAddress + "\"><img src=\"" + gone.string() + "\">");

    // The pane now lists the copy inside res and the missing file, which resolves to nothing.
    PageAddresses shown;
    shown.images = {{copied.strNewAddress, "file://" + copied.strTarget}, {gone.string(), "file://" + gone.string()}};
    CEditorSave second(Page(), NodeResource());
    EXPECT_FALSE(second.Prepare(saved, shown, content));
    EXPECT_EQ(second.CopyCount(), 0u);
    EXPECT_EQ(ResCount(), 1u);
    EXPECT_EQ(m_writes, 1);
    EXPECT_TRUE(second.FailureMessage().empty());
}

// A colleague's section whose "res" folder links elsewhere: the pictures are not copied there and
// the page is refused by the folder, its old text kept.
TEST_F(EditorSaveTest, NoCopyGoesThroughALinkedResourceFolder)
{
    const fs::path picture = m_folder.Write("pics/p.gif", "GIF");
    const fs::path elsewhere = m_folder.Write("home/res/mine.gif", "MINE").parent_path();
    fs::create_directory_symlink(elsewhere, NodeResource() / "N3/res");
    PageAddresses addresses;
    addresses.images = {{picture.string(), "file://" + picture.string()}};
    CEditorSave save(Page(), NodeResource());
    ASSERT_TRUE(save.Prepare("<p>x</p><img src=\"" + picture.string() + "\">", addresses, "<p>old</p>"));
    ASSERT_EQ(save.CopyCount(), 1u);
    save.CopyResources({});
    EXPECT_FALSE(save.Write(Writer()));
    EXPECT_EQ(save.WriteFailureMessage(), "保存文件失败！\n页面 " + Page().string() + " 没有保存：" +
                                              (NodeResource() / "N3/res").string() + " 是符号链接，已拒绝写入。");
    EXPECT_EQ(m_writes, 0);
    std::vector<fs::path> there;
    for (const auto& entry : fs::directory_iterator(elsewhere))
        there.push_back(entry.path().filename());
    EXPECT_EQ(there, std::vector<fs::path>{"mine.gif"});
    EXPECT_EQ(m_folder.Read("Data/Courseware/NodeResource/N3/Content.htm"), "<p>old</p>\r\n");
}

// Copies belong to the page that uses them: a page that could not be written takes its copies
// along, and nothing of the save's journal stays.
TEST_F(EditorSaveTest, CopiesOfAPageThatWasNotWrittenGo)
{
    const fs::path picture = m_folder.Write("pics/p.gif", "GIF");
    PageAddresses addresses;
    addresses.images = {{picture.string(), "file://" + picture.string()}};
    const std::string content = "<p>x</p><img src=\"" + picture.string() + "\">";
    {
        CEditorSave save(Page(), NodeResource());
        ASSERT_TRUE(save.Prepare(content, addresses, "<p>old</p>"));
        save.CopyResources({});
        EXPECT_EQ(ResCount(), 1u);
        EXPECT_FALSE(save.Write([](std::string_view) { return false; }));
        EXPECT_EQ(ResCount(), 0u);
    }
    {
        // Dropped before its page was written, as when the window closes on a failure.
        CEditorSave save(Page(), NodeResource());
        ASSERT_TRUE(save.Prepare(content, addresses, "<p>old</p>"));
        save.CopyResources({});
        EXPECT_EQ(ResCount(), 1u);
    }
    EXPECT_EQ(ResCount(), 0u);
    EXPECT_EQ(m_folder.Read("Data/Courseware/NodeResource/N3/Content.htm"), "<p>old</p>\r\n");
    for (const auto& entry : fs::directory_iterator(m_folder / "Data"))
        EXPECT_EQ(entry.path().filename(), "Courseware");
}

// Pictures that the disk has no room for save nothing: the page stays the old one, the message
// names the full disk and the folder, and no copy, whole or cut, stays, nor the res folder the
// save made for them (the editor keeps the teacher's text).
TEST_F(EditorSaveTest, AFullDiskSavesNothingAndSaysSo)
{
    const fs::path first = m_folder.Write("pics/a.gif", std::string(5000, 'a'));
    const fs::path second = m_folder.Write("pics/b.gif", std::string(5000, 'b'));
    PageAddresses addresses;
    addresses.images = {{first.string(), "file://" + first.string()}, {second.string(), "file://" + second.string()}};
    const std::string content = "<img src=\"" + first.string() + "\"><img src=\"" + second.string() + "\">";
    CEditorSave save(Page(), NodeResource());
    ASSERT_TRUE(save.Prepare(content, addresses, "<p>old</p>"));
    // The journal's entry (its write and its rename), the res folder and the first copy go
    // through; the second finds the disk full.
    Tamrovel::Fault::Arm(5, Tamrovel::Fault::Action::NoSpace);
    save.CopyResources({});
    EXPECT_EQ(Tamrovel::Fault::FailedSteps(), 1);
    Tamrovel::Fault::Disarm();
    EXPECT_FALSE(save.Write(Writer()));
    EXPECT_EQ(m_writes, 0);
    EXPECT_EQ(ResCount(), 0u);
    EXPECT_FALSE(fs::exists(NodeResource() / "N3" / "res"));
    // The folder the teacher finds: the section's, the res folder having gone with the save.
    EXPECT_EQ(save.WriteFailureMessage(),
              "磁盘空间不足，无法写入文件夹“" + (NodeResource() / "N3").string() + "”！请释放磁盘空间后重试。");
}

// A page the disk has no room for stays the old one, its copies go, and the teacher is told that
// the disk is full and where: the section's folder when the page itself could not be written, the
// Data folder when the save's journal entry could not.
TEST(EditorSaveNoSpaceTest, APageTheDiskHasNoRoomForSaysSoWithTheFolder)
{
    CTreeCourse course;
    CNodeFile section(course, course.Add(CBookDatabase::RootId, "第一节"), "第一节", NodeContentNone);
    const fs::path page = section.GetFolder() / "Content.htm";
    ASSERT_TRUE(section.SavePage("<p>old</p>"));
    const fs::path picture = course.Folder() / "p.gif";
    Tamrovel::TryWriteTextFile(picture, "GIF");
    const fs::path data = course.GetNodeResourceFolder().parent_path().parent_path();
    const struct {
        bool withPicture;
        fs::path folder;
    } cases[] = {{true, section.GetFolder()}, {false, data}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        PageAddresses addresses;
        std::string content = "<p>new</p>";
        if (c.withPicture) {
            addresses.images = {{picture.string(), "file://" + picture.string()}};
            content += "<img src=\"" + picture.string() + "\">";
        }
        CEditorSave save(page, course.GetNodeResourceFolder());
        ASSERT_TRUE(save.Prepare(content, addresses, "<p>old</p>"));
        save.CopyResources({});
        ASSERT_TRUE(save.FailedSources().empty());
        // The next write finds the disk full: the page's own, or the journal entry before it.
        Tamrovel::Fault::Arm(1, Tamrovel::Fault::Action::NoSpace);
        const bool written = save.Write([&](std::string_view text) { return section.SavePage(text); });
        Tamrovel::Fault::Disarm();
        EXPECT_FALSE(written);
        EXPECT_EQ(save.WriteFailureMessage(), CNoSpaceException(c.folder).Message());
        EXPECT_NE(save.WriteFailureMessage().find("磁盘空间不足"), std::string::npos);
        EXPECT_EQ(ReadPageText(page), "<p>old</p>");
        EXPECT_FALSE(fs::exists(section.GetFolder() / "res") && !fs::is_empty(section.GetFolder() / "res"));
    }
    // Any other failure is the plain one.
    CEditorSave save(page, course.GetNodeResourceFolder());
    ASSERT_TRUE(save.Prepare("<p>new</p>", {}, "<p>old</p>"));
    EXPECT_FALSE(save.Write([](std::string_view) { return false; }));
    EXPECT_EQ(save.WriteFailureMessage(), "保存文件失败！");
}

// A page the teacher may not write (a course in a read-only place) is told with the reason after
// the plain failure to save, and stays as it was.
TEST(EditorSaveFailureTest, APageThatCannotBeWrittenSaysWhy)
{
    CTreeCourse course;
    CNodeFile section(course, course.Add(CBookDatabase::RootId, "第一节"), "第一节", NodeContentNone);
    const fs::path page = section.GetFolder() / "Content.htm";
    ASSERT_TRUE(section.SavePage("<p>old</p>"));
    Tamrovel::Testing::CReadOnlyFolder readOnly(section.GetFolder());
    if (!readOnly.IsReadOnly())
        GTEST_SKIP() << readOnly.Reason();
    CEditorSave save(page, course.GetNodeResourceFolder());
    ASSERT_TRUE(save.Prepare("<p>new</p>", {}, "<p>old</p>"));
    save.CopyResources({});
    EXPECT_FALSE(save.Write([&](std::string_view text) { return section.SavePage(text); }));
    const std::string head = "保存文件失败！\n无法写入文件 " + page.string() + " ！";
    EXPECT_EQ(save.WriteFailureMessage().substr(0, head.size()), head);
    EXPECT_GT(save.WriteFailureMessage().size(), head.size()) << "the system's cause follows";
    EXPECT_EQ(ReadPageText(page), "<p>old</p>");
}

// The page as the engine serialises it never equals the file's bytes; only the teacher's edits
// make it a page to save.
TEST_F(EditorSaveTest, ChangedMeansEditedSinceLoadingNotADifferentSerialisation)
{
    m_folder.Write("Data/Courseware/NodeResource/N3/Content.htm",
                   "<P ALIGN=center>旧 &nbsp;页面</P>\r\n<IMG SRC='res/a.gif'>\r\n");
    const std::string loaded = "<p align=\"center\">旧 &nbsp;页面</p>\n<img src=\"res/a.gif\">\n";
    CEditorSave unedited(Page(), NodeResource());
    EXPECT_FALSE(unedited.Prepare(loaded, {}, loaded));
    EXPECT_EQ(unedited.CopyCount(), 0u);

    CEditorSave edited(Page(), NodeResource());
    ASSERT_TRUE(edited.Prepare(loaded + "<p>新</p>", {}, loaded));
    ASSERT_TRUE(edited.Write(Writer()));
    EXPECT_NE(ReadPageText(Page()).find("<p>新</p>"), std::string::npos);
    // A new blank page left as it was.
    CEditorSave blank(Page(), NodeResource());
    EXPECT_FALSE(blank.Prepare("", {}, ""));
}

}  // namespace
