/*
 * Tests exporting and importing sections. An export writes NodeInfo.tni, one comma-separated line
 * per section in pre-order, plus one numbered resource folder per line. An import reads that index
 * back under a section of another course. The fixture builds a small source tree, and Transfer
 * runs one CNodeTransferTask per call and records whether it was cancelled. Tree and Shape reduce
 * a section to titles, types and children so that whole trees compare in one assertion. Other
 * tests write indexes by hand to check refusal of bad or too deep input, reported left-out items,
 * symlinks, sparse pages, folder modes and a full disk.
 */
#include "coursestore/NodeFile.h"
#include "coursestore/NodeTransferTask.h"
#include "foundation/FaultPoint.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/tests/support/PeakMemory.h"
#include "foundation/tests/support/Sanitizers.h"
#include "foundation/tests/support/ScopedUmask.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

// Holds only a section's title, content type and children, in order. The defaulted equality
// compares all three recursively, so one EXPECT_EQ checks a whole imported tree.
struct Tree {
    std::string title;
    int type;
    std::vector<Tree> children;
    bool operator==(const Tree&) const = default;
};

// Builds the Tree recursively, reading each section's children in the order GetChildren returns
// them. Expected trees must list children in that same order.
Tree Shape(const CNodeFile& section)
{
    Tree tree{section.GetTitle(), section.GetType(), {}};
    CNodeFileList children;
    section.GetChildren(children);
    for (const auto& child : children)
        tree.children.push_back(Shape(*child));
    return tree;
}

// Returns the child at the given position, or nullptr when the index is at or past the child
// count. The list is local, so the child is moved out of it and not shared.
std::unique_ptr<CNodeFile> ChildAt(const CNodeFile& section, size_t index)
{
    CNodeFileList children;
    section.GetChildren(children);
    return index < children.size() ? std::move(children[index]) : nullptr;
}

// Cancels on the first status report, so the task is stopped before any of its work completes.
class CCancellingCallBack : public Tamrovel::Win32::MFC::CThreadCallBackBasic {
public:
    void OnStatus(const std::string&, int) override { Cancel(); }
};

// Section "导出" of the first course: a page, with a file child that has a link child, and a
// second child without content.
class NodeTransferTest : public ::testing::Test {
protected:
    // Builds the tree under "导出": a blank page, a first child holding an outside file (open type
    // 1) with a link child (open type 3), and a second child with no content. The export folder
    // lies inside the source course's folder.
    void SetUp() override
    {
        NodeFileParam page;
        page.nCreateType = CreateBlankPage;
        top.CreateContent(page);
        CNodeFile first = top.AddChild("第一节");
        NodeFileParam file;
        file.nCreateType = CreateOutsideFile;
        file.nOpenType = 1;
        file.strOutsideFile = MakeFile(source / "in/notes.txt", "notes").string();
        first.CreateContent(file);
        CNodeFile link = first.AddChild("链接");
        NodeFileParam address;
        address.nCreateType = CreateOutsideLink;
        address.nOpenType = 3;
        // The address contains text shaped like a section folder prefix ("N9\"). The import test
        // expects it back unchanged, so links are not rewritten like stored paths.
        address.strOutsideLink = "http://example.com/N9\\x";
        link.CreateContent(address);
        top.AddChild("第二节");
        exportFolder = source / "export";
        fs::create_directories(exportFolder);
    }

    // Uses a fresh task for each call and saves WasCancelled in the fixture, so a test can check
    // the cancel flag after a failed Transfer.
    bool Transfer(bool exporting, CNodeFile& section, Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack = nullptr)
    {
        CNodeTransferTask task;
        const bool done = task.Execute(exporting, section, exportFolder, callBack);
        cancelled = task.WasCancelled();
        return done;
    }

    // source is declared before top because top's default initializer calls source.Root(), and
    // members are initialized in declaration order.
    CTestCourse source;
    CTestCourse target;
    CNodeFile top = source.Root().AddChild("导出");
    fs::path exportFolder;
    bool cancelled = false;
};

TEST_F(NodeTransferTest, ExportWritesTheIndexInPreOrder)
{
    ASSERT_TRUE(Transfer(true, top));
    const std::string index = ReadBytes(exportFolder / "NodeInfo.tni");
    const auto first = ChildAt(top, 0);
    const auto link = ChildAt(*first, 0);
    const auto second = ChildAt(top, 1);
    // The index is expected in the CP936 encoding, with each line ending in "\r\r\n" as the export
    // writes it.
    const std::string expected = Tamrovel::ToCp936(
        "0," + std::to_string(top.GetId()) + ",导出,0," + top.GetPath() + ",0,1,-1\r\r\n" + "1," +
        std::to_string(first->GetId()) + ",第一节,1," + first->GetPath() + ",1,2,3\r\r\n" + "2," +
        std::to_string(link->GetId()) + ",链接,3,http://example.com/N9\\x,3,-1,-1\r\r\n" + "3," +
        std::to_string(second->GetId()) + ",第二节,-1,,0,-1,-1\r\r\n");
    EXPECT_EQ(index, expected);
    // A folder is made for every line, even one with nothing in it, which is why folder "3" exists
    // and is empty.
    for (const char* folder : {"0", "1", "2", "3"})
        EXPECT_TRUE(fs::is_directory(exportFolder / folder)) << folder;
    EXPECT_TRUE(fs::is_regular_file(exportFolder / "0/Content.htm"));
    EXPECT_TRUE(fs::is_empty(exportFolder / "3"));
}

// The import adds the exported lines below a section that already has a child. The existing child
// stays first and the imported ones follow in index order.
TEST_F(NodeTransferTest, ImportIntoAnotherCourseGivesTheSameTree)
{
    ASSERT_TRUE(Transfer(true, top));
    CNodeFile receiver = target.Root().AddChild("接收");
    CNodeFile existing = receiver.AddChild("原有");
    ASSERT_TRUE(Transfer(false, receiver));

    // The receiver takes top's page type, and top's own children become its children; top itself
    // is not added as a separate child.
    const Tree expected{"接收",
                        NodeContentPage,
                        {{"原有", NodeContentNone, {}},
                         {"第一节", NodeContentFile, {{"链接", NodeContentLink, {}}}},
                         {"第二节", NodeContentNone, {}}}};
    EXPECT_EQ(Shape(receiver), expected);

    CBookDatabase& db = target.GetDatabase();
    // The stored page path is rewritten to the receiver's own Id, so it no longer names the source
    // section's folder.
    EXPECT_EQ(db.GetPath(receiver.GetId()), "N" + std::to_string(receiver.GetId()) + "\\Content.htm");
    EXPECT_EQ(ReadBytes(receiver.GetContentPath()), ReadBytes(top.GetContentPath()));
    const auto first = ChildAt(receiver, 1);
    const auto sourceFirst = ChildAt(top, 0);
    EXPECT_EQ(ReadBytes(first->GetContentPath()), "notes");
    // The outside file keeps its file name, its open type 1 and an empty file-name column.
    EXPECT_EQ(fs::path(first->GetContentPath()).filename(), fs::path(sourceFirst->GetContentPath()).filename());
    EXPECT_EQ(db.GetOpenType(first->GetId()), 1);
    EXPECT_EQ(db.GetFileName(first->GetId()), "");
    const auto link = ChildAt(*first, 0);
    EXPECT_EQ(db.GetPath(link->GetId()), "http://example.com/N9\\x");
    EXPECT_EQ(db.GetOpenType(link->GetId()), 3);
}

// A section that had content takes the export's files over its own: a file of the same name is
// replaced, the others stay, at the top of its folder and below.
TEST_F(NodeTransferTest, ImportCopiesTheExportOverTheSectionsFolder)
{
    // Two pictures go into the export: one shares its name with a file of the receiver, one is
    // new.
    MakeFile(top.GetFolder() / "res" / "图.png", "exported picture");
    MakeFile(top.GetFolder() / "res" / "新.png", "new picture");
    ASSERT_TRUE(Transfer(true, top));
    CNodeFile receiver = target.Root().AddChild("接收");
    NodeFileParam page;
    page.nCreateType = CreateBlankPage;
    receiver.CreateContent(page);
    ASSERT_TRUE(receiver.SavePage("<p>teacher</p>"));
    MakeFile(receiver.GetFolder() / "res" / "图.png", "teacher's picture");
    MakeFile(receiver.GetFolder() / "res" / "旧.png", "old picture");
    MakeFile(receiver.GetFolder() / "讲义.doc", "notes");
    ASSERT_TRUE(Transfer(false, receiver));
    // Directories appear in ReadTree's map with empty content, as "res" does here. Only the
    // same-named picture and Content.htm are replaced; 旧.png and 讲义.doc survive.
    EXPECT_EQ(ReadTree(receiver.GetFolder()), (std::map<std::string, std::string>{
                                                  {"Content.htm", ReadBytes(top.GetContentPath())},
                                                  {"res", ""},
                                                  {"res/图.png", "exported picture"},
                                                  {"res/新.png", "new picture"},
                                                  {"res/旧.png", "old picture"},
                                                  {"讲义.doc", "notes"},
                                              }));
    EXPECT_EQ(receiver.GetType(), NodeContentPage);
    // No entry whose name starts with a dot may remain in the course's resource folder after the
    // import.
    for (const auto& entry : fs::directory_iterator(target.GetNodeResourceFolder()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// The section folders an import makes, and the one a section with content gets through the import's
// stage, have the mode a plain mkdir gives in the course.
TEST_F(NodeTransferTest, ImportedSectionFoldersHaveThePlainFolderMode)
{
    ASSERT_TRUE(Transfer(true, top));
    CNodeFile receiver = target.Root().AddChild("接收");
    NodeFileParam page;
    page.nCreateType = CreateBlankPage;
    {
        // The receiver's folder is made under umask 022, so its mode differs from the one the
        // import must produce later.
        const Tamrovel::Testing::CScopedUmask umask(022);
        receiver.CreateContent(page);
    }
    // With umask 027 a plain mkdir gives 0777 & ~027 = 0750. The ASSERT pins that value before the
    // import is measured against it.
    const Tamrovel::Testing::CScopedUmask umask(027);
    const int plain = Tamrovel::Testing::PlainFolderMode(target.GetNodeResourceFolder());
    ASSERT_EQ(plain, 0750);
    ASSERT_TRUE(Transfer(false, receiver));
    // The receiver's folder, made earlier under 022, must now have the 027 mode. So it passes
    // through the import's stage and does not keep its old mode.
    EXPECT_EQ(Tamrovel::Testing::PermissionsOf(receiver.GetFolder()), plain);
    const auto first = ChildAt(receiver, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Tamrovel::Testing::PermissionsOf(first->GetFolder()), plain);
}

// Filling sections by title, two exported sections of one title land in the same section: the
// second one's files go over the first one's, and the section's own files stay.
TEST_F(NodeTransferTest, TwoLinesIntoOneSectionGoOverItInTurn)
{
    WriteBytes(exportFolder / "NodeInfo.tni", Tamrovel::ToCp936("0,3,teacher,-1,,0,1,-1\r\n"
                                                                "1,5,课程介绍,1,N5\\a.txt,0,-1,2\r\n"
                                                                "2,6,课程介绍,1,N6\\b.txt,0,-1,-1\r\n"));
    // Folders 1 and 2 both hold same.txt, so the order in which they are applied decides its final
    // content.
    fs::create_directories(exportFolder / "0");
    MakeFile(exportFolder / "1" / "a.txt", "first");
    MakeFile(exportFolder / "1" / "same.txt", "first");
    MakeFile(exportFolder / "2" / "b.txt", "second");
    MakeFile(exportFolder / "2" / "same.txt", "second");
    CNodeFile intro = target.Root().AddChild("课程介绍");
    MakeFile(intro.GetFolder() / "own.txt", "own");
    MakeFile(intro.GetFolder() / "same.txt", "own");
    CNodeTransferTask task;
    // In this mode the import fills existing sections by title. Both exported lines land in the
    // one existing section, in turn.
    task.SetIntoTeacherNode(true);
    CNodeFile root = target.Root();
    ASSERT_TRUE(task.Execute(false, root, exportFolder, nullptr)) << task.GetError();
    EXPECT_EQ(ReadTree(intro.GetFolder()), (std::map<std::string, std::string>{
                                               {"a.txt", "first"},
                                               {"b.txt", "second"},
                                               {"own.txt", "own"},
                                               {"same.txt", "second"},
                                           }));
    // The stored path comes from the last line applied (b.txt), with N6 rewritten to the section's
    // own Id.
    EXPECT_EQ(target.GetDatabase().GetPath(intro.GetId()), "N" + std::to_string(intro.GetId()) + "\\b.txt");
}

// An existing folder without an index and a folder that does not exist each give exactly one error
// box with its own text. Neither counts as a cancel.
TEST_F(NodeTransferTest, FolderWithoutIndexOrMissingIsRefused)
{
    CNodeFile receiver = target.Root().AddChild("接收");
    ASSERT_FALSE(Transfer(false, receiver));
    ASSERT_EQ(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0], std::make_pair(std::string("指定的文件夹不合法！"), std::string("错误")));
    exportFolder = source / "missing";
    ASSERT_FALSE(Transfer(false, receiver));
    EXPECT_EQ(target.messages.back().first, "指定的文件夹不存在！");
    EXPECT_FALSE(cancelled);
}

TEST_F(NodeTransferTest, MalformedIndexIsRefusedAndChangesNothing)
{
    // Every index is rejected before any section is made: bad field counts, child or sibling links
    // that do not point forward, point past the end, point to the line itself or reach a line
    // twice, and paths that are absolute, climb out with "..", or are links that are not
    // addresses.
    const char* const indexes[] = {
        "0,4,a,-1,,0,1,-1\r\n1,5,b,-1,,0,-1\r\n",                        // seven fields
        "0,4,a,-1,,0,0,-1\r\n",                                          // child not after its line
        "0,4,a,-1,,0,5,-1\r\n1,5,b,-1,,0,-1,-1\r\n",                     // beyond the last line
        "0,4,a,-1,,0,1,-1\r\n1,5,b,-1,,0,-1,1\r\n",                      // its own sibling
        "0,4,a,-1,,0,1,-1\r\n1,5,b,0,N5\\..\\..\\x.htm,0,-1,-1\r\n",     // leaves its folder
        "0,4,a,-1,,0,1,-1\r\n1,5,b,1,/etc/passwd,0,-1,-1\r\n",           // absolute
        "0,4,a,-1,,0,1,-1\r\n1,5,b,1,N5\\..\\..\\x://y,0,-1,-1\r\n",     // leaves its folder behind "://"
        "0,4,a,-1,,0,1,-1\r\n1,5,b,3,..\\..\\secret.txt,0,-1,-1\r\n",    // a link that is no address
        "0,4,a,-1,,0,1,-1\r\n1,5,b,-1,,0,2,2\r\n2,6,c,-1,,0,-1,-1\r\n",  // reached twice
        "0,4,a,-1,,0,1,-1\r\n2,5,b,-1,,0,-1,-1\r\n",                     // Index is not its line
        "0,4,a,-1,,0,x,-1\r\n",                                          // not a number
    };
    CNodeFile receiver = target.Root().AddChild("接收");
    // The same receiver is reused for all cases, so the Shape check also proves that no earlier
    // case left a child behind.
    for (const char* index : indexes) {
        WriteBytes(exportFolder / "NodeInfo.tni", index);
        target.messages.clear();
        EXPECT_FALSE(Transfer(false, receiver)) << index;
        ASSERT_EQ(target.messages.size(), 1u) << index;
        EXPECT_NE(target.messages[0].first.find("栏目信息文件格式错误"), std::string::npos) << target.messages[0].first;
        EXPECT_EQ(Shape(receiver), (Tree{"接收", NodeContentNone, {}})) << index;
    }
}

// The import is refused with a message about depth, and nothing is added.
TEST_F(NodeTransferTest, ChainOfChildrenDeeperThanACourseIsRefused)
{
    // Each line the only child of the one before: the import would recurse once per line.
    std::string index;
    // Ids start at 4 (i + 4). Each line's first child is the next line, and the last line has -1,
    // so the chain is 1002 levels deep.
    const int lines = 1002;
    for (int i = 0; i < lines; ++i)
        index += std::to_string(i) + "," + std::to_string(i + 4) + ",t,-1,,0," +
                 std::to_string(i + 1 < lines ? i + 1 : -1) + ",-1\r\n";
    WriteBytes(exportFolder / "NodeInfo.tni", index);
    CNodeFile receiver = target.Root().AddChild("接收");
    EXPECT_FALSE(Transfer(false, receiver));
    ASSERT_EQ(target.messages.size(), 1u);
    EXPECT_NE(target.messages[0].first.find("栏目层次过深"), std::string::npos) << target.messages[0].first;
    EXPECT_EQ(Shape(receiver), (Tree{"接收", NodeContentNone, {}}));
}

TEST_F(NodeTransferTest, LinesThatCannotBeStoredAreLeftOutWithTheirSubTreesAndNamed)
{
    const std::string longTitle(200, 'x');  // its enciphered title outgrows the Title column
    WriteBytes(exportFolder / "NodeInfo.tni", "0,4,top,-1,,0,1,-1\r\n"
                                              "1,5,good,-1,,0,-1,2\r\n"
                                              "2,6," +
                                                  longTitle +
                                                  ",-1,,0,3,5\r\n"
                                                  "3,7,under,-1,,0,-1,4\r\n"
                                                  "4,8,under2,-1,,0,-1,-1\r\n"
                                                  "5,9,unreadable,-1,,0,-1,6\r\n"
                                                  "6,10,last,-1,,0,-1,-1\r\n");
    for (const char* folder : {"0", "1", "2", "3", "4", "6"})
        fs::create_directories(exportFolder / folder);  // line 5 has no resource folder
    CNodeFile receiver = target.Root().AddChild("接收");
    CNodeTransferTask task;
    EXPECT_FALSE(task.Execute(false, receiver, exportFolder, nullptr));
    EXPECT_FALSE(task.WasCancelled());
    EXPECT_EQ(Shape(receiver),
              (Tree{"接收", NodeContentNone, {{"good", NodeContentNone, {}}, {"last", NodeContentNone, {}}}}));
    // The row count checks that no row is left behind for the lines that were left out.
    EXPECT_EQ(target.GetDatabase().GetNodeCount(), 3);

    // Builds the name under which a skipped line is reported: its export folder, then the section
    // title in full-width brackets.
    auto line = [&](int index, const std::string& title) {
        return (exportFolder / std::to_string(index)).string() + "（栏目“" + title + "”）";
    };
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const auto& entry : task.GetSkipped())
        skipped.emplace_back(entry.path, entry.reason);
    // Left-out lines are listed in index order, each with its reason. Children of a line that
    // failed are named with a reason of their own and not silently dropped.
    EXPECT_EQ(skipped, (std::vector<std::pair<std::string, std::string>>{
                           {line(2, longTitle), "栏目标题“" + longTitle + "”太长。"},
                           {line(3, "under"), "上级栏目未能导入"},
                           {line(4, "under2"), "上级栏目未能导入"},
                           {line(5, "unreadable"), "导出文件夹中没有栏目的文件夹 " + (exportFolder / "5").string()},
                       }));
    ASSERT_EQ(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0].second, "提示");
    EXPECT_EQ(target.messages[0].first, task.GetError());
    // The error begins with the count of left-out items (4) and then lists the first one. It is
    // also the text of the single notice box.
    EXPECT_EQ(task.GetError().rfind("以下4项未能导入，其余内容已导入：\n" + line(2, longTitle), 0), 0u);
}

// An import takes no link from an export, and says so: a linked file is named as left out, and a
// resource folder that is a link leaves its section out with that reason. A page of 2 GB with holes
// comes in as the few kilobytes it takes on the disk, and the import never holds it.
TEST_F(NodeTransferTest, LinksOfAnExportAreNamedAndAPageWithHolesStaysAsSmall)
{
    ASSERT_TRUE(Transfer(true, top));
    const fs::path secret = MakeFile(source / "private" / "secret.txt", "secret");
    // Puts a file symlink into top's folder and replaces folder 3 with a symlink to a directory
    // outside the export.
    fs::create_symlink(secret, exportFolder / "0" / "secret.txt");
    fs::remove_all(exportFolder / "3");
    fs::create_directory_symlink(secret.parent_path(), exportFolder / "3");
    // 2 << 30 bytes is 2 GiB. The page is written sparse, so it takes little disk space.
    constexpr std::uint64_t size = std::uint64_t{2} << 30;
    Tamrovel::Testing::MakeSparsePage(exportFolder / "0" / "Content.htm", size);

    CNodeFile receiver = target.Root().AddChild("接收");
    ASSERT_TRUE(Tamrovel::Testing::ResetPeakResident());
    CNodeTransferTask task;
    EXPECT_FALSE(task.Execute(false, receiver, exportFolder, nullptr));
    // Peak resident memory must stay under 256 MiB, far below the page size, so the page is never
    // read into memory whole. The check is skipped under AddressSanitizer.
    if (!Tamrovel::Testing::kAddressSanitizer) {
        EXPECT_LT(Tamrovel::Testing::PeakResidentBytes(), std::uint64_t{256} << 20);
    }

    std::vector<std::pair<std::string, std::string>> skipped;
    for (const auto& entry : task.GetSkipped())
        skipped.emplace_back(entry.path, entry.reason);
    EXPECT_EQ(skipped, (std::vector<std::pair<std::string, std::string>>{
                           {(exportFolder / "0" / "secret.txt").string(), "是符号链接，为安全起见没有导入"},
                           {(exportFolder / "3").string() + "（栏目“第二节”）",
                            "栏目的文件夹 " + (exportFolder / "3").string() + " 是符号链接，为安全起见没有导入"},
                       }));
    ASSERT_EQ(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0].first.rfind("以下2项未能导入，其余内容已导入：", 0), 0u);
    // The section whose folder was a symlink is left out; everything else arrives.
    EXPECT_EQ(Shape(receiver),
              (Tree{"接收", NodeContentPage, {{"第一节", NodeContentFile, {{"链接", NodeContentLink, {}}}}}}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(receiver.GetFolder() / "secret.txt")));
    // The imported page keeps its full logical size but stays under 1 MiB on disk, so its holes
    // are kept.
    EXPECT_EQ(fs::file_size(receiver.GetContentPath()), size);
    EXPECT_LT(Tamrovel::Testing::DiskBytes(receiver.GetContentPath()), std::uint64_t{1} << 20);
}

// An export carries a section's own folder and addresses a course may carry: content stored
// elsewhere, a path leading out, a script address and links are left out of it and named, and
// what it writes imports again.
TEST_F(NodeTransferTest, AnExportLeavesOutWhatLiesOutsideAndNamesIt)
{
    // One section per case, with content set directly in the database. kept says whether the
    // export is expected to carry that content.
    struct Case {
        const char* title;
        int type;
        std::string path;  // "%d" stands for the section's Id
        bool kept;
    };
    const std::vector<Case> cases = {
        {"绝对路径", NodeContentFile, "/etc/passwd", false},
        {"上级路径", NodeContentFile, "N%d\\..\\..\\secret.doc", false},
        {"别处的文件", NodeContentFile, "WebCT\\course1\\index.html", false},
        {"脚本", NodeContentLink, "javascript:alert(1)", false},
        {"本地文件", NodeContentLink, "file:///etc/passwd", false},
        {"站内越界", NodeContentInSiteLink, "..\\..\\x.htm", false},
        {"网址", NodeContentLink, "https://example.com/a", true},
        {"自己的文件", NodeContentFile, "N%d\\a.doc", true},
    };
    CBookDatabase& db = source.GetDatabase();
    std::vector<std::string> leftOut;
    // Each case section gets an a.doc in its own folder, which the one case whose path names it
    // relies on. The path's "%d" is filled with the section's Id.
    for (const Case& c : cases) {
        CNodeFile child = top.AddChild(c.title);
        MakeFile(child.GetFolder() / "a.doc", "doc");
        ASSERT_TRUE(
            db.SetNodeContent(child.GetId(), c.type, Tamrovel::FormatText(c.path.c_str(), child.GetId()), 0, "", ""));
        if (!c.kept)
            leftOut.push_back(std::string("栏目“") + c.title + "”");
    }
    const fs::path secret = MakeFile(source / "private" / "secret.txt", "secret");
    // Adds a section whose folder holds a file symlink and one whose whole folder is a directory
    // symlink. These are the two named items beyond leftOut.
    CNodeFile linked = top.AddChild("链接文件");
    fs::create_directories(linked.GetFolder());
    fs::create_symlink(secret, linked.GetFolder() / "secret.txt");
    CNodeFile linkedFolder = top.AddChild("链接文件夹");
    fs::remove_all(linkedFolder.GetFolder());
    fs::create_directory_symlink(secret.parent_path(), linkedFolder.GetFolder());

    // The export still succeeds overall. The left-out items are only reported.
    ASSERT_TRUE(Transfer(true, top));
    std::vector<std::string> named;
    // The first line of each message is its heading. A later line containing a full-width colon
    // names one left-out item.
    for (const auto& [text, caption] : source.messages) {
        const std::vector<std::string> lines = Tamrovel::SplitLines(text);
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].find("：") != std::string::npos)
                named.push_back(lines[i]);
    }
    // One box tells where the export went and what it lacks; no word of a success without them.
    ASSERT_EQ(source.messages.size(), 1u);
    EXPECT_EQ(source.messages[0].second, "提示");
    // The message starts with where the export went and how many items were left out: the rejected
    // cases plus the two symlinks.
    EXPECT_EQ(source.messages[0].first.rfind("\"导出\"及其所有子栏目已导出至" + exportFolder.string() + "，但以下" +
                                                 std::to_string(leftOut.size() + 2) + "项未能导出：\n",
                                             0),
              0u)
        << source.messages[0].first;
    // The notice may not call itself a success, nor join a full stop straight to a comma.
    EXPECT_EQ(source.messages[0].first.find("成功"), std::string::npos) << source.messages[0].first;
    EXPECT_EQ(source.messages[0].first.find("。，"), std::string::npos) << source.messages[0].first;
    ASSERT_EQ(named.size(), leftOut.size() + 2) << source.messages[0].first;
    // Rejected cases are named in the order the sections were added, each before its reason.
    for (size_t i = 0; i < leftOut.size(); ++i)
        EXPECT_EQ(named[i].rfind(leftOut[i] + "：", 0), 0u) << named[i];
    EXPECT_EQ(named[leftOut.size()].rfind((linked.GetFolder() / "secret.txt").string() + "（栏目“链接文件”）：", 0), 0u);
    EXPECT_EQ(named[leftOut.size() + 1].rfind(linkedFolder.GetFolder().string() + "（栏目“链接文件夹”）：", 0), 0u);

    const std::string index = Tamrovel::FromCp936(ReadBytes(exportFolder / "NodeInfo.tni"));
    // The index may contain none of the rejected paths or addresses, and the export folder holds
    // no symlink and no copy of the secret file.
    for (const char* foreign : {"/etc", "..", "javascript", "file:", "WebCT"})
        EXPECT_EQ(index.find(foreign), std::string::npos) << foreign << "\n" << index;
    for (const auto& entry : fs::recursive_directory_iterator(exportFolder))
        EXPECT_FALSE(entry.is_symlink() || entry.path().filename() == "secret.txt") << entry.path();

    CNodeFile receiver = target.Root().AddChild("接收");
    ASSERT_TRUE(Transfer(false, receiver));
    CNodeFileList children;
    receiver.GetChildren(children);
    // The receiver gets top's two original children, the eight cases and the two symlink sections,
    // so cases start at position 2. Rejected cases arrive with no content.
    ASSERT_EQ(children.size(), cases.size() + 4);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(children[i + 2]->GetType(), cases[i].kept ? cases[i].type : NodeContentNone) << cases[i].title;
}

// The files an export's index names as sections' content and the export lacks are named by the
// import; the sections come in without them.
TEST_F(NodeTransferTest, FilesTheIndexNamesAndTheExportLacksAreNamed)
{
    // Deletes the first child's file and top's page from the export after writing it.
    ASSERT_TRUE(Transfer(true, top));
    const auto first = ChildAt(top, 0);
    const std::string file = fs::path(first->GetContentPath()).filename().string();
    fs::remove(exportFolder / "1" / file);
    fs::remove(exportFolder / "0" / "Content.htm");

    CNodeFile receiver = target.Root().AddChild("接收");
    CNodeTransferTask task;
    EXPECT_FALSE(task.Execute(false, receiver, exportFolder, nullptr));
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const auto& entry : task.GetSkipped())
        skipped.emplace_back(entry.path, entry.reason);
    // Each missing file is named by its path in the export folder, and the import reports overall
    // failure.
    EXPECT_EQ(skipped,
              (std::vector<std::pair<std::string, std::string>>{
                  {(exportFolder / "0" / "Content.htm").string(), "导出文件夹中没有栏目“导出”的这个文件，栏目缺少它"},
                  {(exportFolder / "1" / file).string(), "导出文件夹中没有栏目“第一节”的这个文件，栏目缺少它"},
              }));
    ASSERT_EQ(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0].first.rfind("以下2项未能导入，其余内容已导入：", 0), 0u);
    // The sections keep their content types even though their files are missing.
    EXPECT_EQ(Shape(receiver),
              (Tree{"接收",
                    NodeContentPage,
                    {{"第一节", NodeContentFile, {{"链接", NodeContentLink, {}}}}, {"第二节", NodeContentNone, {}}}}));
}

// An empty index is a valid export with no lines: the import succeeds and adds nothing.
TEST_F(NodeTransferTest, EmptyIndexImportsNothing)
{
    WriteBytes(exportFolder / "NodeInfo.tni", "");
    CNodeFile receiver = target.Root().AddChild("接收");
    EXPECT_TRUE(Transfer(false, receiver));
    EXPECT_EQ(Shape(receiver), (Tree{"接收", NodeContentNone, {}}));
}

TEST_F(NodeTransferTest, CommaInATitleIsRefusedAtExport)
{
    // The title holds both a full-width and an ASCII comma. The ASCII one would split an index
    // field, so the export refuses it, names the title and writes no index.
    top.AddChild("一，二,三");
    EXPECT_FALSE(Transfer(true, top));
    ASSERT_EQ(source.messages.size(), 1u);
    EXPECT_NE(source.messages[0].first.find("一，二,三"), std::string::npos);
    EXPECT_FALSE(fs::exists(exportFolder / "NodeInfo.tni"));
}

// A cancel gives no message box and leaves no index.
TEST_F(NodeTransferTest, CancelIsReportedAsCancelNotAsError)
{
    CCancellingCallBack callBack;
    EXPECT_FALSE(Transfer(true, top, &callBack));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(source.messages.empty());
    EXPECT_FALSE(fs::exists(exportFolder / "NodeInfo.tni"));
}

// A section import that fills the disk says so and leaves the receiving section's page, the rows
// and the disk as they were; with room again it goes through.
TEST_F(NodeTransferTest, AFullDiskKeepsTheOldPageAndLeavesNothingOfTheImport)
{
    ASSERT_TRUE(Transfer(true, top));
    CNodeFile receiver = target.Root().AddChild("接收");
    NodeFileParam page;
    page.nCreateType = CreateBlankPage;
    receiver.CreateContent(page);
    MakeFile(receiver.GetFolder() / "res" / "old.png", "old picture");
    // The snapshot covers the whole folder above the course's resource folder, so anything the
    // failed import leaves there is caught.
    const fs::path courseware = target.GetNodeResourceFolder().parent_path();
    const auto before = ReadTree(courseware);
    const std::string path = receiver.GetPath();
    const int sections = target.GetDatabase().GetNodeCount();
    // Each value arms the fault point differently, so the no-space error strikes at several points
    // of the import. Every run must leave rows, the page path and the files exactly as before.
    for (const int full : {1, 2, 4, 7}) {
        SCOPED_TRACE(full);
        target.messages.clear();
        Tamrovel::Fault::Arm(full, Tamrovel::Fault::Action::NoSpace);
        EXPECT_FALSE(Transfer(false, receiver));
        // The fault point is disarmed before the assertions, so a failing ASSERT does not leave it
        // armed for later code.
        Tamrovel::Fault::Disarm();
        ASSERT_EQ(target.messages.size(), 1u);
        EXPECT_NE(target.messages[0].first.find("磁盘空间不足"), std::string::npos) << target.messages[0].first;
        EXPECT_EQ(target.GetDatabase().GetNodeCount(), sections);
        EXPECT_EQ(target.GetDatabase().GetPath(receiver.GetId()), path);
        EXPECT_EQ(ReadTree(courseware), before);
    }
    // With no fault armed, the same import succeeds and adds the three exported sections.
    ASSERT_TRUE(Transfer(false, receiver));
    EXPECT_EQ(ReadBytes(receiver.GetContentPath()), ReadBytes(top.GetContentPath()));
    // The imported files go over the old ones: a picture the export does not have stays.
    EXPECT_EQ(ReadBytes(receiver.GetFolder() / "res" / "old.png"), "old picture");
    EXPECT_EQ(target.GetDatabase().GetNodeCount(), sections + 3);
}

}  // namespace
