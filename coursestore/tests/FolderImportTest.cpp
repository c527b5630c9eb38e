/*
 * Tests folder import into a course section. The tests cover the filter, which files and folders
 * become sections, and how equal titles are resolved by creation time and then by name. They also
 * cover copies made by worker threads, cancelling, entries that cannot be stored and are named at
 * the end, and failures that keep the rows committed before them. ChildTitles and Child read a
 * section's children, CRecordingCallBack records status texts and can ask for a cancel, and
 * COneProcessor narrows the thread pool to one processor. Each test gets a fresh course with one
 * section under the root to import into.
 */
#include "coursestore/BookDatabase.h"
#include "coursestore/FolderImport.h"
#include "coursestore/NodeFile.h"
#include "support/TestCourse.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "foundation/WorkQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sched.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Titles of the children of a section, in Index order.
std::vector<std::string> ChildTitles(const CNodeFile& section)
{
    // GetChildren fills the list with owned child objects in Index order.
    CNodeFileList children;
    section.GetChildren(children);
    std::vector<std::string> titles;
    for (const auto& child : children)
        titles.push_back(child->GetTitle());
    return titles;
}

// Returns the first child with this exact title, moved out of the local list, or null when no
// child has it.
std::unique_ptr<CNodeFile> Child(const CNodeFile& section, const std::string& title)
{
    CNodeFileList children;
    section.GetChildren(children);
    for (auto& child : children)
        if (child->GetTitle() == title)
            return std::move(child);
    return nullptr;
}

// Records the status texts; asks for a cancel at the given status.
class CRecordingCallBack : public Tamrovel::Win32::MFC::CThreadCallBackBasic {
public:
    // With cancelAt 0 no cancel is ever asked, because the count is at least 1 once a status has
    // been recorded.
    explicit CRecordingCallBack(size_t cancelAt = 0) : m_cancelAt(cancelAt) {}
    void OnStatus(const std::string& text, int position) override
    {
        statuses.push_back(text);
        // Counting from 1, the cancel is asked on the cancelAt-th status.
        if (statuses.size() == m_cancelAt)
            Cancel();
    }
    std::vector<std::string> statuses;

private:
    size_t m_cancelAt;
};

// Holds the calling thread, and the threads it starts, to the first of its processors while it lives.
class COneProcessor {
public:
    // Saves the thread's current affinity and then keeps only the lowest-numbered processor in it;
    // pid 0 means the calling thread, and threads started afterwards inherit that mask.
    COneProcessor()
    {
        CPU_ZERO(&m_allowed);
        sched_getaffinity(0, sizeof m_allowed, &m_allowed);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_allowed)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    // Puts back the affinity saved by the constructor.
    ~COneProcessor() { sched_setaffinity(0, sizeof m_allowed, &m_allowed); }
    // Copies are forbidden because each copy's destructor would restore the affinity again.
    COneProcessor(const COneProcessor&) = delete;
    COneProcessor& operator=(const COneProcessor&) = delete;

private:
    cpu_set_t m_allowed;
};

class FolderImportTest : public ::testing::Test {
protected:
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("导入");
};

TEST_F(FolderImportTest, FilterPiecesAndTheStarDotStarSwitch)
{
    CImportFolderTask task;
    // Repeated and empty pieces of the filter are harmless.
    task.SetFilter("*.htm;*.htm;");
    EXPECT_TRUE(task.MatchFilter(".htm"));
    EXPECT_TRUE(task.MatchFilter(".HTM"));
    EXPECT_FALSE(task.MatchFilter(".html"));
    // A file without an extension passes every filter.
    EXPECT_TRUE(task.MatchFilter(""));
    // "*.*" as any one piece lets every extension through.
    task.SetFilter("*.doc;*.*");
    EXPECT_TRUE(task.MatchFilter(".anything"));
    // A piece without "*." is compared with the whole extension text, so "doc" matches "DOC" but
    // not ".doc".
    task.SetFilter("doc");
    EXPECT_TRUE(task.MatchFilter("DOC"));
    EXPECT_FALSE(task.MatchFilter(".doc"));
}

TEST_F(FolderImportTest, FilesFoldersAndTheFilesFolderRule)
{
    MakeFile(course / "in/a.htm", "a");
    MakeFile(course / "in/b.html", "b");
    MakeFile(course / "in/noext", "n");
    MakeFile(course / "in/c.doc", "c");
    MakeFile(course / "in/lesson.htm", "<img src=\"lesson.files/p.png\">");
    MakeFile(course / "in/lesson.files/p.png", "png");
    MakeFile(course / "in/unit 1.2/inner.txt", "skipped by the filter");
    MakeFile(course / "in/.hidden.htm", "h");
    fs::create_symlink(course / "in/a.htm", course / "in/link.htm");
    fs::create_directory_symlink(course / "in/unit 1.2", course / "in/linked folder");

    NodeFileParam param;
    param.nCreateType = CreateFromFolderTree;
    // The open type is stored on each imported file's row, as checked below.
    param.nOpenType = 2;
    param.strImportFolder = (course / "in").string();
    param.strImportFilter = "*.htm;*.htm;";
    section.CreateContent(param);

    std::vector<std::string> titles = ChildTitles(section);
    std::sort(titles.begin(), titles.end());
    // The result is: b.html and c.doc are filtered out, the file without an extension is kept, and
    // "unit 1.2" is titled up to its last dot. Hidden entries, symbolic links and lesson.files
    // give no section; lesson.files goes along with lesson.htm.
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "lesson", "noext", "unit 1"}));
    // The section imported into stays without content of its own.
    EXPECT_EQ(course.GetDatabase().GetNode(section.GetId()).Type, NodeContentNone);

    const auto a = Child(section, "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetType(), NodeContentFile);
    EXPECT_EQ(course.GetDatabase().GetFileName(a->GetId()), "a.htm");
    EXPECT_EQ(course.GetDatabase().GetOpenType(a->GetId()), 2);
    EXPECT_EQ(ReadBytes(a->GetContentPath()), "a");

    const auto lesson = Child(section, "lesson");
    ASSERT_TRUE(lesson);
    // The stored path is the section's folder "N<id>" and the file name, joined by a backslash.
    EXPECT_EQ(course.GetDatabase().GetPath(lesson->GetId()), "N" + std::to_string(lesson->GetId()) + "\\lesson.htm");
    EXPECT_EQ(ReadBytes(lesson->GetFolder() / "lesson.files/p.png"), "png");

    const auto unit = Child(section, "unit 1");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetType(), NodeContentNone);
    // The folder becomes a section even though the filter left none of its files.
    EXPECT_TRUE(ChildTitles(*unit).empty());
}

TEST_F(FolderImportTest, EveryFileWithStarDotStarAndSubFoldersBecomeSubTrees)
{
    MakeFile(course / "in/x.doc", "x");
    MakeFile(course / "in/sub/y.txt", "y");
    MakeFile(course / "in/sub/deeper/z.bin", "z");
    // "*.*" among the pieces overrides "*.txt", and each sub-folder becomes a sub-tree of its own.
    EXPECT_TRUE(section.ImportFolder(course / "in", "*.txt;*.*", 0));
    std::vector<std::string> titles = ChildTitles(section);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"sub", "x"}));
    const auto sub = Child(section, "sub");
    ASSERT_TRUE(sub);
    std::vector<std::string> inner = ChildTitles(*sub);
    std::sort(inner.begin(), inner.end());
    EXPECT_EQ(inner, (std::vector<std::string>{"deeper", "y"}));
    const auto deeper = Child(*sub, "deeper");
    ASSERT_TRUE(deeper);
    EXPECT_EQ(ChildTitles(*deeper), std::vector<std::string>{"z"});
}

TEST_F(FolderImportTest, OlderOfTwoEqualTitlesWinsAndTheOtherIsReported)
{
    MakeFile(course / "in/a.ppt", "older");
    // Creation times count in seconds: the second file is made once the clock has entered the next
    // second (with a margin for the file system's coarser clock).
    const auto next = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
                      std::chrono::seconds(1);
    // Waits until 50 ms past the next whole second, so the second file is created in a later
    // second than the first.
    std::this_thread::sleep_until(next + std::chrono::milliseconds(50));
    MakeFile(course / "in/a.doc", "newer");
    // The import that left one out does not say it succeeded; the end names it with its reason.
    EXPECT_FALSE(section.ImportFolder(course / "in", "*.*", 0));
    EXPECT_EQ(ChildTitles(section), std::vector<std::string>{"a"});
    // The row keeps the older file, a.ppt.
    EXPECT_EQ(course.GetDatabase().GetFileName(Child(section, "a")->GetId()), "a.ppt");
    ASSERT_EQ(course.messages.size(), 1u);
    // The single message gives the number of entries left out, then each entry's path and reason.
    EXPECT_EQ(course.messages[0].first, "以下1项未能导入，其余内容已导入：\n" + (course / "in/a.doc").string() +
                                            "：已有名为a的节点存在，该文件导入失败！");
    EXPECT_EQ(course.messages[0].second, "提示");
}

TEST_F(FolderImportTest, OlderOfTwoCopiedFilesOfOneTitleWins)
{
    // Plain files are copied while the next sections are made; the title stays taken by the first.
    MakeFile(course / "in/a.txt", "older");
    MakeFile(course / "in/b.txt", "b");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    MakeFile(course / "in/a.dat", "newer");
    EXPECT_FALSE(section.ImportFolder(course / "in", "*.*", 0));
    // The two files of title "a" are 1.1 s apart; b.txt, made between them, is not affected.
    EXPECT_EQ(ChildTitles(section), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadBytes(Child(section, "a")->GetContentPath()), "older");
    EXPECT_EQ(ReadBytes(Child(section, "b")->GetContentPath()), "b");
    ASSERT_EQ(course.messages.size(), 1u);
    EXPECT_NE(course.messages[0].first.find((course / "in/a.dat").string() + "：已有名为a的节点存在"), std::string::npos);
}

TEST_F(FolderImportTest, OnOneProcessorTheCopiesMadeAtOnceGiveTheSameSections)
{
    MakeFile(course / "in/a.txt", "older");
    MakeFile(course / "in/b.txt", "b");
    MakeFile(course / "in/smile😀.txt", "emoji");
    MakeFile(course / "in/sub/ok.txt", "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    MakeFile(course / "in/a.dat", "newer");
    // The same import runs once with all processors and once held to one processor, into separate
    // sections, and must give the same sections and the same skipped entries.
    for (const bool oneProcessor : {false, true}) {
        SCOPED_TRACE(oneProcessor ? "one processor" : "all processors");
        std::optional<COneProcessor> held;
        if (oneProcessor) {
            held.emplace();
            // Under the narrowed mask the work queue starts one file thread.
            ASSERT_EQ(Tamrovel::CWorkQueue::FileJobThreads(), 1u);
        }
        CNodeFile target = section.AddChild(oneProcessor ? "one" : "all");
        CImportFolderTask task;
        EXPECT_FALSE(task.Execute(target, course / "in", "*.*", 0, nullptr));
        EXPECT_EQ(ChildTitles(target), (std::vector<std::string>{"a", "b", "sub"}));
        EXPECT_EQ(ReadBytes(Child(target, "a")->GetContentPath()), "older");
        EXPECT_EQ(ReadBytes(Child(target, "b")->GetContentPath()), "b");
        EXPECT_EQ(ReadBytes(Child(*Child(target, "sub"), "ok")->GetContentPath()), "ok");
        std::vector<std::string> skipped;
        for (const auto& entry : task.GetSkipped())
            skipped.push_back(fs::path(entry.path).filename().string());
        std::sort(skipped.begin(), skipped.end());
        // a.dat is skipped for its taken title, and the emoji name for a character that cannot be
        // stored.
        EXPECT_EQ(skipped, (std::vector<std::string>{"a.dat", "smile😀.txt"}));
    }
    // Nothing but the sections' folders is left in the resource folder.
    size_t folders = 0;
    // One folder whose name starts with 'N' is expected for each counted row, so neither run
    // leaves stray folders behind.
    for (const auto& entry : fs::directory_iterator(course.GetNodeResourceFolder()))
        folders += entry.is_directory() && entry.path().filename().string()[0] == 'N';
    EXPECT_EQ(folders, static_cast<size_t>(course.GetDatabase().GetNodeCount()));
}

TEST_F(FolderImportTest, EntriesOfOneSecondComeInNameOrder)
{
    // "B" in upper case sits between "a" and "c", so the order ignores case.
    for (const char* name : {"c.txt", "B.txt", "a.txt"})
        MakeFile(course / "in" / name);
    CImportFolderTask task;
    task.SetFilter("*.*");
    const auto entries = task.CollectEntries(course / "in");
    ASSERT_EQ(entries.size(), 3u);
    // The order is checked only when the first and the last entry share a creation second, which
    // with time-then-name sorting means all three do.
    if (entries[0].created == entries[2].created) {
        EXPECT_EQ(entries[0].title, "a");
        EXPECT_EQ(entries[1].title, "B");
        EXPECT_EQ(entries[2].title, "c");
    }
}

TEST_F(FolderImportTest, CancelKeepsWhatWasImportedAndIsNoFailure)
{
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"})
        MakeFile(course / "in" / name);
    CRecordingCallBack callBack(2);
    CImportFolderTask task;
    // A cancel is no failure: the import returns true and keeps the two files imported before the
    // cancel, and no further status follows the one that cancelled.
    EXPECT_TRUE(task.Execute(section, course / "in", "*.*", 0, &callBack));
    EXPECT_TRUE(task.WasCancelled());
    EXPECT_EQ(ChildTitles(section).size(), 2u);
    ASSERT_EQ(callBack.statuses.size(), 2u);
    EXPECT_EQ(callBack.statuses[0].rfind("正在导入\n", 0), 0u);
    // A cancelled import shows no message.
    EXPECT_TRUE(course.messages.empty());
}

TEST_F(FolderImportTest, EntriesThatCannotBeStoredAreLeftOutAndNamedAtTheEnd)
{
    const std::string longName(200, 'x');  // its enciphered title outgrows the Title column
    MakeFile(course / "in/a.txt", "a");
    MakeFile(course / "in/smile😀.txt", "emoji");
    MakeFile(course / "in" / (longName + ".txt"), "long");
    // The byte 0xFF is not valid UTF-8.
    MakeFile(course / "in/bad\xff.txt", "not UTF-8");
    MakeFile(course / "in/m.txt", "m");
    // A folder whose name cannot be stored is left out together with everything inside it.
    MakeFile(course / "in/𠀀folder/inside.txt", "goes with its folder");
    MakeFile(course / "in/sub/ok.txt", "ok");
    MakeFile(course / "in/sub/z😀.txt", "emoji below");
    MakeFile(course / "in/z.txt", "z");

    CImportFolderTask task;
    EXPECT_FALSE(task.Execute(section, course / "in", "*.*", 0, nullptr));
    EXPECT_FALSE(task.WasCancelled());

    std::vector<std::string> titles = ChildTitles(section);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "m", "sub", "z"}));
    EXPECT_EQ(ChildTitles(*Child(section, "sub")), std::vector<std::string>{"ok"});
    EXPECT_EQ(ReadBytes(Child(section, "z")->GetContentPath()), "z");
    // The row count shows that no rows were made for the left-out entries.
    EXPECT_EQ(course.GetDatabase().GetNodeCount(), 6);

    std::map<std::string, std::string> skipped;
    for (const auto& entry : task.GetSkipped())
        skipped[entry.path] = entry.reason;
    const std::string in = (course / "in").string();
    EXPECT_EQ(skipped, (std::map<std::string, std::string>{
                           {in + "/smile😀.txt", "名称含有无法保存的字符：😀"},
                           {in + "/" + longName + ".txt", "栏目标题“" + longName + "”太长。"},
                           {in + "/bad\\xFF.txt", "名称含有无法保存的字符：\\xFF"},
                           {in + "/𠀀folder", "名称含有无法保存的字符：𠀀"},
                           {in + "/sub/z😀.txt", "名称含有无法保存的字符：😀"},
                       }));
    ASSERT_EQ(course.messages.size(), 1u);
    EXPECT_EQ(course.messages[0].second, "提示");
    // The message begins with the number of entries left out, 5 here, and each path with its
    // reason follows on a new line.
    EXPECT_EQ(course.messages[0].first.rfind("以下5项未能导入，其余内容已导入：\n", 0), 0u);
    for (const auto& [path, reason] : skipped)
        EXPECT_NE(course.messages[0].first.find("\n" + path + "：" + reason), std::string::npos) << path;
}

TEST_F(FolderImportTest, AFailureThatEndsTheImportKeepsWhatWasImportedBeforeIt)
{
    // Equal titles: "4.htm" comes first among files of one second, "4.txt" is left out.
    for (const char* name : {"1.txt", "2.txt", "4.htm", "4.txt", "5.txt"})
        MakeFile(course / "in" / name);
    // Throws from the fifth status, as a write error would, ending the import midway.
    struct CFailingCallBack : CRecordingCallBack {
        void OnStatus(const std::string& text, int position) override
        {
            CRecordingCallBack::OnStatus(text, position);
            if (statuses.size() == 5)
                throw Tamrovel::CRunException("磁盘已满");
        }
    } callBack;
    CImportFolderTask task;
    EXPECT_FALSE(task.Execute(section, course / "in", "*.*", 0, &callBack));
    ASSERT_EQ(course.messages.size(), 1u);
    // The exception's text becomes the message, with the error caption.
    EXPECT_EQ(course.messages[0], (std::pair<std::string, std::string>{"磁盘已满", "错误"}));
    // The entry left out before the failure is still reported.
    EXPECT_EQ(task.GetSkipped().size(), 1u);

    // Read again from the file: what the import kept was committed.
    ASSERT_TRUE(course.GetDatabase().Close());
    ASSERT_TRUE(course.GetDatabase().Open());
    EXPECT_EQ(ChildTitles(section), (std::vector<std::string>{"1", "2", "4"}));
    // MakeFile called without content writes "x".
    EXPECT_EQ(ReadBytes(Child(section, "1")->GetContentPath()), "x");
}

// Copied files are shown one by one but written a few rows at a time: a failure keeps every file
// shown before it, at whichever place among those rows it comes, and nothing of the files after.
TEST_F(FolderImportTest, AFailureAmongCopiedFilesKeepsEveryFileShownBeforeIt)
{
    // Makes two full batches of rows plus three more files, so the failure can come inside a
    // batch, at the first row of a batch, or at the last file.
    const size_t files = 2 * CBookDatabase::RowsPerInsert + 3;
    for (size_t i = 0; i < files; ++i)
        MakeFile(course / "in" / ("f" + std::to_string(100 + i) + ".txt"), std::to_string(i));
    for (const size_t failAt : {size_t{2}, CBookDatabase::RowsPerInsert + 1, files}) {
        SCOPED_TRACE(failAt);
        // Each failure point imports into a fresh course.
        CTestCourse target;
        CNodeFile parent = target.Root().AddChild("导入");
        struct CFailingCallBack : CRecordingCallBack {
            size_t failAt = 0;
            void OnStatus(const std::string& text, int position) override
            {
                CRecordingCallBack::OnStatus(text, position);
                if (statuses.size() == failAt)
                    throw Tamrovel::CRunException("磁盘已满");
            }
        } callBack;
        callBack.failAt = failAt;
        CImportFolderTask task;
        EXPECT_FALSE(task.Execute(parent, course / "in", "*.*", 0, &callBack));
        ASSERT_TRUE(target.GetDatabase().Close());
        ASSERT_TRUE(target.GetDatabase().Open());
        std::vector<std::string> kept;
        // A failure at status n keeps the n-1 files shown before it; for example, failAt 2 keeps
        // f100 alone.
        for (size_t i = 0; i + 1 < failAt; ++i)
            kept.push_back("f" + std::to_string(100 + i));
        EXPECT_EQ(ChildTitles(parent), kept);
        EXPECT_EQ(ReadBytes(Child(parent, "f100")->GetContentPath()), "0");
        size_t folders = 0;
        for (const auto& entry : fs::directory_iterator(target.GetNodeResourceFolder()))
            folders += entry.is_directory();
        // The resource folder holds one folder for each file kept plus the parent's.
        EXPECT_EQ(folders, kept.size() + 1) << "a section folder of each file kept and the parent's";
    }
}

TEST_F(FolderImportTest, ControlCharactersOfFileNamesBecomeBlanksInTheTitles)
{
    MakeFile(course / "in/a\tb.txt", "tab");
    // Control characters in folder names are replaced as well as those in file names.
    MakeFile(course / "in/two\nlines\x01/c\x7F.txt", "below");
    EXPECT_TRUE(section.ImportFolder(course / "in", "*.*", 0));
    std::vector<std::string> titles = ChildTitles(section);
    std::sort(titles.begin(), titles.end());
    // Tab, newline, \x01 and \x7F each become one blank in the title.
    EXPECT_EQ(titles, (std::vector<std::string>{"a b", "two lines "}));
    EXPECT_EQ(ChildTitles(*Child(section, "two lines ")), std::vector<std::string>{"c "});
    EXPECT_EQ(ReadBytes(Child(section, "a b")->GetContentPath()), "tab");
    // The stored file name keeps the original tab.
    EXPECT_EQ(course.GetDatabase().GetFileName(Child(section, "a b")->GetId()), "a\tb.txt");
    // The blank is what a second import of the same name finds already there.
    EXPECT_FALSE(section.ImportFolder(course / "in", "*.txt", 0));
    EXPECT_EQ(ChildTitles(section).size(), 2u);
}

TEST_F(FolderImportTest, EmptyOrMissingFolderImportsNothing)
{
    fs::create_directories(course / "in");
    EXPECT_TRUE(section.ImportFolder(course / "in", "*.*", 0));
    // A missing folder, like an empty one, counts as success and adds nothing.
    EXPECT_TRUE(section.ImportFolder(course / "missing", "*.*", 0));
    EXPECT_TRUE(ChildTitles(section).empty());
}

}  // namespace

// An import that fills the disk at any of its writes says so, naming the folder, and leaves the
// course's rows and its disk as they were.
TEST_F(FolderImportTest, AFullDiskEndsTheImportWithNothingOfItLeft)
{
    const fs::path folder = course / "in";
    for (int i = 0; i < 12; ++i)
        MakeFile(folder / ("f" + std::to_string(i) + ".txt"), std::string(3000, 'a' + i));
    for (int i = 0; i < 4; ++i)
        MakeFile(folder / "sub" / ("g" + std::to_string(i) + ".txt"), "sub");
    // The data folder is two levels above the node resource folder; the message must name it.
    const fs::path data = course.GetNodeResourceFolder().parent_path().parent_path();
    const auto before = ReadTree(data / "Courseware");
    const int sections = course.GetDatabase().GetNodeCount();
    // Each pass makes a different write (the 1st, 2nd, 5th, 9th or 14th) report a full disk.
    for (const int full : {1, 2, 5, 9, 14}) {
        SCOPED_TRACE(full);
        course.messages.clear();
        Tamrovel::Fault::Arm(full, Tamrovel::Fault::Action::NoSpace);
        EXPECT_FALSE(section.ImportFolder(folder, "*.*", 0));
        // The fault is disarmed before the checks so that they read the disk normally.
        Tamrovel::Fault::Disarm();
        ASSERT_EQ(course.messages.size(), 1u);
        EXPECT_NE(course.messages[0].first.find("磁盘空间不足"), std::string::npos) << course.messages[0].first;
        EXPECT_NE(course.messages[0].first.find(data.string()), std::string::npos);
        EXPECT_EQ(course.GetDatabase().GetNodeCount(), sections);
        EXPECT_EQ(ReadTree(data / "Courseware"), before);
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_FALSE(entry.path().filename().string().ends_with(".journal")) << entry.path();
    }
    EXPECT_TRUE(section.ImportFolder(folder, "*.*", 0));
    // A clean import afterwards adds 17 sections: 12 files, the sub folder and its 4 files.
    EXPECT_EQ(course.GetDatabase().GetNodeCount(), sections + 17);
}
