/*
 * Exercises the folder and file helpers against real temporary folders. It covers path kinds and
 * hidden names, the case-insensitive sorted walk with its visitors and callbacks, and copying,
 * mirroring, deleting, moving and renaming. It also covers atomic writes through hidden
 * temporaries named for their writer's process, the clearing of temporaries and scratch folders
 * left by killed runs, kept names, scratch folder placement and modes, and path locks. Helpers at
 * the top record walk visits, cancel after a count, read times and inodes with lstat, and turn a
 * thrown CFileException into its message so tests can compare texts.
 */
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"

#include "foundation/AtomicFile.h"
#include "foundation/FileHandle.h"

#include "support/FileSizeLimit.h"
#include "support/KilledWriter.h"
#include "support/ScopedUmask.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::File;
using Testing::CTempFolder;
using ::testing::HasSubstr;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// Relative names of every entry below root (folders end with "/"), sorted.
Strings Tree(const fs::path& root)
{
    // is_directory follows links, so the is_symlink check keeps a linked folder without '/'. The
    // result is sorted so trees compare as plain vectors.
    Strings names;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        names.push_back(it->path().lexically_relative(root).string() +
                        (it->is_directory() && !it->is_symlink() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

// Logs each visit as its tag plus the path relative to root ('.' for the root itself), marking
// links with '@'. It returns 7 so a test can see which visit's result the walk passes back.
class CRecorder : public IPathVisitor {
public:
    CRecorder(Strings& log, std::string tag, fs::path root) : m_log(log), m_tag(std::move(tag)), m_root(std::move(root))
    {
    }
    int Visit(const fs::path& path, const FindData* data) override
    {
        std::string rel = path == m_root ? "." : path.lexically_relative(m_root).string();
        // data is checked for null before its link flag is read.
        m_log.push_back(m_tag + rel + (data && data->isSymlink ? "@" : ""));
        return 7;
    }

private:
    Strings& m_log;
    std::string m_tag;
    fs::path m_root;
};

// Counts down once per file, and IsCancelled turns true when the count reaches 0; for example, 2
// lets a/1.txt and a/2.txt through.
class CCancelAfter : public CFolderWalkCallBack {
public:
    explicit CCancelAfter(int files) : m_left(files) {}
    bool IsCancelled() override { return m_left <= 0; }
    bool OnFile(const fs::path&) override
    {
        --m_left;
        return true;
    }

private:
    int m_left;
};

// lstat reads the entry itself, so for a link these helpers give the link's own time and inode,
// not its target's.
timespec MTime(const fs::path& path)
{
    struct stat st;
    ::lstat(path.c_str(), &st);
    return st.st_mtim;
}

ino_t Inode(const fs::path& path)
{
    struct stat st;
    ::lstat(path.c_str(), &st);
    return st.st_ino;
}

void SetMTime(const fs::path& path, time_t seconds)
{
    // Sets access and modification time to the same whole second; flag 0 follows links.
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Only CFileException is caught, so any other exception fails the test; a call that returns
// normally yields the marker text.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CFileException& e) {
        return e.what();
    }
    return "(no exception)";
}

}  // namespace

TEST(FolderOps, PathKinds)
{
    CTempFolder temp;
    temp.Write("dir/file.txt", "x");
    fs::create_directory_symlink(temp / "dir", temp / "dirlink");
    fs::create_symlink(temp / "gone", temp / "dangling");
    // A trailing separator still names the folder, a folder link counts by its target, and a
    // dangling link or a path through a file is missing.
    struct Case {
        const char* rel;
        int kind;
    } cases[] = {{"dir", pathFolder},
                 {"dir/", pathFolder},
                 {"dir/file.txt", pathFile},
                 {"missing", pathMissing},
                 {"dir/file.txt/x", pathMissing},
                 {"dirlink", pathFolder},
                 {"dangling", pathMissing}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPathKind(temp / c.rel), c.kind) << c.rel;
    EXPECT_TRUE(IsFile(temp / "dir/file.txt"));
    EXPECT_TRUE(IsFolder(temp / "dir"));
    EXPECT_FALSE(IsFolder(temp / "dir/file.txt"));
    EXPECT_FALSE(IsFolderEmpty(temp / "dir"));
    // A missing folder counts as empty, but a folder that holds only a hidden name does not.
    EXPECT_TRUE(IsFolderEmpty(temp / "missing"));
    fs::create_directory(temp / "empty");
    EXPECT_TRUE(IsFolderEmpty(temp / "empty"));
    temp.Write("hidden/.x", "");
    EXPECT_FALSE(IsFolderEmpty(temp / "hidden"));
}

TEST(FolderOps, HiddenNames)
{
    // Dot names and the two system file names count in any letter case; the name must match whole,
    // so a suffix or another base breaks the match, and the empty name is not hidden.
    for (const char* name : {".cfg", ".", "..x", "Thumbs.db", "thumbs.DB", "Desktop.ini"})
        EXPECT_TRUE(IsHiddenName(name)) << name;
    for (const char* name : {"cfg", "a.", "Thumbs.db.bak", "x.ini", ""})
        EXPECT_FALSE(IsHiddenName(name)) << name;
}

TEST(FolderOps, WalkIsSortedIgnoringCaseAndNeverFollowsLinks)
{
    CTempFolder temp;
    CTempFolder outside;
    outside.Write("secret.txt", "s");
    const fs::path root = temp / "root";
    temp.Write("root/b.txt", "");
    temp.Write("root/A/x.txt", "");
    temp.Write("root/a.txt", "");
    temp.Write("root/C.txt", "");
    temp.Write("root/.hidden/y.txt", "");
    temp.Write("root/Thumbs.db", "");
    fs::create_directory_symlink(outside.Path(), root / "link");

    Strings log;
    CRecorder files(log, "F ", root), enter(log, "> ", root), leave(log, "< ", root);
    // After the visitors come recursion on, no callback and hidden names skipped; the walk returns
    // the root's leave visit result, 7.
    EXPECT_EQ(WalkFolder(root, &files, &enter, &leave, true, nullptr, true), 7) << "the leave visit's result";
    // Entries sort ignoring case, so A and a.txt come before b.txt and C.txt. Folders are entered
    // where they sort, .hidden and Thumbs.db are skipped, and the link is visited as a file marked
    // '@', not entered.
    EXPECT_EQ(log, (Strings{"> .", "> A", "F A/x.txt", "< A", "F a.txt", "F b.txt", "F C.txt", "F link@", "< ."}));

    log.clear();
    // A trailing separator on the root still gives the same relative paths.
    WalkFolder(root / "", &files, nullptr, nullptr, false, nullptr, false);
    EXPECT_EQ(log, (Strings{"F a.txt", "F b.txt", "F C.txt", "F link@", "F Thumbs.db"}))
        << "without recursion only files are visited; without skipHidden Thumbs.db is one";
}

TEST(FolderOps, WalkCallbackSkipsAndCancels)
{
    CTempFolder temp;
    const fs::path root = temp / "r";
    for (const char* name : {"a/1.txt", "a/2.txt", "b/3.txt", "c.txt", "skip/4.txt"})
        temp.Write(fs::path("r") / name, "");

    // Returning false from OnFile or OnFolder skips just that entry, and a skipped folder gets no
    // visit at all, not even leave.
    class CSkip : public CFolderWalkCallBack {
    public:
        bool OnFile(const fs::path& path) override { return path.filename() != "2.txt"; }
        bool OnFolder(const fs::path& path) override { return path.filename() != "skip"; }
    } skip;
    Strings log;
    CRecorder files(log, "F ", root), leave(log, "< ", root);
    WalkFolder(root, &files, nullptr, &leave, true, &skip, true);
    EXPECT_EQ(log, (Strings{"F a/1.txt", "< a", "F b/3.txt", "< b", "F c.txt", "< ."}));

    log.clear();
    CCancelAfter cancel(2);
    // A cancelled walk returns 0. The count reaches 0 after the second file; the log shows a's
    // leave visit but no visit to b, c.txt or the root's leave.
    EXPECT_EQ(WalkFolder(root, &files, nullptr, &leave, true, &cancel, true), 0);
    EXPECT_EQ(log, (Strings{"F a/1.txt", "F a/2.txt", "< a"}))
        << "the cancel is seen before the next entry and ends every level without leave visits";
}

TEST(FolderOps, WalkOfAMissingFolderFails)
{
    CTempFolder temp;
    // A missing root throws instead of returning quietly.
    EXPECT_THAT(MessageOf([&] { WalkFolder(temp / "none", nullptr, nullptr, nullptr, true, nullptr, true); }),
                HasSubstr("无法打开目录"));
}

TEST(FolderOps, ForeignExceptionInAWalkNamesTheFolder)
{
    class CThrower : public IPathVisitor {
    public:
        // A non-file exception from a visitor becomes a CFileException whose message holds both
        // the folder path and the original text.
        int Visit(const fs::path&, const FindData*) override { throw std::runtime_error("visitor broke"); }
    } thrower;
    CTempFolder temp;
    temp.Write("a/x.txt", "x");
    const std::string message = MessageOf(
        [&] { WalkFolder(temp / "a", &thrower, nullptr, nullptr, true, nullptr, true); });
    EXPECT_THAT(message, HasSubstr((temp / "a").string()));
    EXPECT_THAT(message, HasSubstr("visitor broke"));
}

TEST(FolderOps, RebaseKeepsNamesAsTheyAre)
{
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/s/a/.cfg", "/t/.cfg"},
        {"/s/a/..x/y", "/t/..x/y"},
        {"/s/a/sub/x.txt", "/t/sub/x.txt"},
        {"/s/a", "/t"},
    };
    // The source prefix is swapped for the target prefix whether or not either ends in a
    // separator; dot names such as .cfg and ..x pass unchanged, and the root maps to the target.
    for (const Case& c : cases) {
        EXPECT_EQ(RebasePath(c.path, "/s/a", "/t"), fs::path(c.expected)) << c.path;
        EXPECT_EQ(RebasePath(c.path, "/s/a/", "/t/"), fs::path(c.expected)) << c.path;
    }

    CTempFolder temp;
    temp.Write("src/.cfg", "dot");
    // Walking with the copy and create visitors and skipHidden off carries the hidden .cfg over.
    CCopyFileVisitor copy(temp / "src", temp / "dst", false);
    CCreateFolderVisitor create(temp / "src", temp / "dst");
    WalkFolder(temp / "src", &copy, &create, nullptr, true, nullptr, false);
    EXPECT_EQ(temp.Read("dst/.cfg"), "dot");
}

TEST(FolderOps, CopyFolderCopiesVisibleFilesWithTheirTimes)
{
    CTempFolder temp;
    temp.Write("a/x.txt", "x");
    temp.Write("a/sub/deep/y.txt", "yy");
    temp.Write("a/sub/.hidden", "h");
    temp.Write("a/.git/config", "h");
    temp.Write("a/sub/Thumbs.db", "h");
    fs::create_directory(temp / "a/empty");
    SetMTime(temp / "a/x.txt", 1000000000);

    // The missing parents b/c are made. Hidden entries, Thumbs.db and the .git folder stay behind,
    // the empty folder is copied, and the file keeps its modification time.
    CopyFolder(temp / "a", temp / "b/c", false);
    EXPECT_EQ(Tree(temp / "b/c"), (Strings{"empty/", "sub/", "sub/deep/", "sub/deep/y.txt", "x.txt"}));
    EXPECT_EQ(temp.Read("b/c/sub/deep/y.txt"), "yy");
    EXPECT_EQ(MTime(temp / "b/c/x.txt").tv_sec, 1000000000);

    CopyFolder(temp / "a/", temp / "d/", false);
    EXPECT_EQ(Tree(temp / "d"), Tree(temp / "b/c")) << "trailing separators change nothing";
}

// Logs what a copy asks of its callback, with the sizes it is given; skips, and cancels after
// a number of files.
class CCopyLog : public CFolderWalkCallBack {
public:
    CCopyLog(fs::path root, int cancelAfter) : m_root(std::move(root)), m_left(cancelAfter) {}
    bool IsCancelled() override { return m_left <= 0; }
    bool OnFolder(const fs::path& path) override
    {
        log.push_back("D " + path.lexically_relative(m_root).string());
        return path.filename() != "skip";
    }
    // The count drops for every file found, including no.txt, which is then refused, so
    // cancelAfter 2 stops after two files whatever their fate.
    bool OnFileFound(const fs::path& path, const FindData& data) override
    {
        log.push_back("F " + path.lexically_relative(m_root).string() + " " + std::to_string(data.size));
        --m_left;
        return path.filename() != "no.txt";
    }

    Strings log;

private:
    fs::path m_root;
    int m_left;
};

TEST(FolderOps, ListedCopyIsTheCopyOfAWalk)
{
    CTempFolder temp;
    CTempFolder outside;
    outside.Write("s.txt", "s");
    for (const auto& [name, size] : std::vector<std::pair<const char*, size_t>>{
             {"a/x.txt", 1}, {"a/B/y.txt", 20}, {"a/b2/no.txt", 3}, {"a/skip/z.txt", 4}, {"a/.h/z", 5}, {"a/sub/.z", 6}})
        temp.Write(fs::path("r") / name, std::string(size, 'c'));
    fs::create_directory(temp / "r/a/empty");
    fs::create_symlink(outside / "s.txt", temp / "r/a/link");
    ::chmod((temp / "r/a/B/y.txt").c_str(), 0640);
    SetMTime(temp / "r/a/x.txt", 1000000000);

    // The tree is listed once at construction; its Bytes equals GetFolderSize of the same folder.
    const CListedFolder tree(temp / "r/a");
    EXPECT_EQ(tree.Bytes(), static_cast<uint64_t>(GetFolderSize(temp / "r/a")));
    // Each way of copying, with a callback that never cancels and with one that cancels early.
    for (const int cancelAfter : {100, 2}) {
        const fs::path walked = temp / ("walked" + std::to_string(cancelAfter));
        const fs::path listed = temp / ("listed" + std::to_string(cancelAfter));
        CCopyLog walkLog(temp / "r/a", cancelAfter), listLog(temp / "r/a", cancelAfter);
        CopyFolder(temp / "r/a", walked, false, &walkLog);
        CopyFolder(tree, listed, false, &listLog);
        // Both ways must ask the callback the same questions, in the same order, with the same
        // sizes, and produce the same tree.
        EXPECT_EQ(listLog.log, walkLog.log);
        EXPECT_EQ(Tree(listed), Tree(walked));
    }
    // skip/ was refused by OnFolder and no.txt by OnFileFound, so b2/ stays empty; the hidden
    // entries and the link stay behind. The time and 0640 mode are kept.
    EXPECT_EQ(Tree(temp / "listed100"), (Strings{"B/", "B/y.txt", "b2/", "empty/", "sub/", "x.txt"}));
    EXPECT_EQ(MTime(temp / "listed100/x.txt").tv_sec, 1000000000);
    EXPECT_EQ(fs::status(temp / "listed100/B/y.txt").permissions(), fs::perms(0640));

    // The listing is not refreshed, so a file removed after it makes the copy throw.
    fs::remove(temp / "r/a/x.txt");
    EXPECT_THAT(MessageOf([&] { CopyFolder(tree, temp / "gone", false); }), HasSubstr("无法拷贝文件"))
        << "a file gone since the listing fails the copy";
    // Listing a missing folder throws at construction.
    EXPECT_THROW(CListedFolder(temp / "none"), CFileException);
}

// Copies made with the mode given at creation and those that set it afterwards (the umask takes
// bits, the owner cannot write, set-id bits) both end with the source's permissions exactly.
TEST(FolderOps, CopiesKeepEveryFilesPermissions)
{
    CTempFolder temp;
    const std::vector<unsigned> modes = {0644, 0600, 0640, 0700, 0755, 0664, 0666, 0775, 0777, 0444, 0400, 0555, 02755};
    for (const unsigned mode : modes) {
        const fs::path file = temp / "src" / ("f" + std::to_string(mode));
        temp.Write(fs::path("src") / file.filename(), "m");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    }
    CopyFolder(CListedFolder(temp / "src"), temp / "listed", false);
    for (const unsigned mode : modes) {
        const std::string name = "f" + std::to_string(mode);
        // Both the listed copy and the single-file copy are checked; masking st_mode with 07777
        // keeps the permission and set-id bits and drops the file type.
        CopyOneFile(temp / "src" / name, temp / ("one" + name), false);
        for (const fs::path& copy : {temp / "listed" / name, temp / ("one" + name)}) {
            struct stat st;
            ASSERT_EQ(::stat(copy.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode) << copy;
        }
    }
}

TEST(FolderOps, CopyOneFileOfAFileWithoutASize)
{
    CTempFolder temp;
    CopyOneFile("/proc/self/status", temp / "status", false);
    EXPECT_THAT(temp.Read("status"), HasSubstr("Name:")) << "read to its end, not to its stated size 0";
}

TEST(FolderOps, CopyFolderOverwriteChoice)
{
    CTempFolder temp;
    temp.Write("a/x.txt", "new");
    temp.Write("b/x.txt", "old");
    temp.Write("b/keep.txt", "k");
    // Without overwrite, an existing target file fails the copy and stays as it was. With
    // overwrite, even the 0444 target is replaced, while files found only in the target stay.
    EXPECT_THAT(MessageOf([&] { CopyFolder(temp / "a", temp / "b", false); }), HasSubstr("无法拷贝文件"));
    EXPECT_EQ(temp.Read("b/x.txt"), "old");
    ::chmod((temp / "b/x.txt").c_str(), 0444);
    CopyFolder(temp / "a", temp / "b", true);
    EXPECT_EQ(temp.Read("b/x.txt"), "new") << "a read-only target is replaced";
    EXPECT_EQ(temp.Read("b/keep.txt"), "k");
}

TEST(FolderOps, CopyFolderLeavesLinksBehind)
{
    CTempFolder temp;
    CTempFolder outside;
    outside.Write("secret/s.txt", "s");
    temp.Write("a/x.txt", "x");
    fs::create_directory_symlink(outside / "secret", temp / "a/dirlink");
    fs::create_symlink(outside / "secret/s.txt", temp / "a/filelink");
    // Links to folders and to files are neither copied nor followed, and GetFolderSize counts only
    // the one byte of x.txt.
    CopyFolder(temp / "a", temp / "b", false);
    EXPECT_EQ(Tree(temp / "b"), (Strings{"x.txt"}));
    EXPECT_EQ(GetFolderSize(temp / "a"), 1);
}

TEST(FolderOps, CopyOverALinkInTheTargetReplacesTheLinkNotWhatItNames)
{
    CTempFolder temp;
    CTempFolder outside;
    outside.Write("s.txt", "outside");
    temp.Write("a/x.txt", "new");
    temp.Write("b/keep.txt", "k");
    fs::create_symlink(outside / "s.txt", temp / "b/x.txt");
    // With overwrite, the link b/x.txt becomes a regular file and the outside file it named is
    // unchanged; CopyOneFile does the same for a single link.
    CopyFolder(temp / "a", temp / "b", true);
    EXPECT_EQ(outside.Read("s.txt"), "outside");
    EXPECT_FALSE(fs::is_symlink(temp / "b/x.txt"));
    EXPECT_EQ(temp.Read("b/x.txt"), "new");

    fs::create_symlink(outside / "s.txt", temp / "c.txt");
    CopyOneFile(temp / "a/x.txt", temp / "c.txt", true);
    EXPECT_EQ(outside.Read("s.txt"), "outside");
    EXPECT_EQ(temp.Read("c.txt"), "new");
}

TEST(FolderOps, CopyIntoItselfIsRefused)
{
    CTempFolder temp;
    temp.Write("a/x.txt", "x");
    // Copying a folder into its own subfolder is refused before anything is made, and a missing
    // source leaves no target.
    EXPECT_THAT(MessageOf([&] { CopyFolder(temp / "a", temp / "a/inner", false); }), HasSubstr("子目录"));
    EXPECT_EQ(Tree(temp / "a"), (Strings{"x.txt"}));
    EXPECT_THAT(MessageOf([&] { CopyFolder(temp / "none", temp / "b", false); }), HasSubstr("无法打开目录"));
    EXPECT_FALSE(fs::exists(temp / "b"));
}

TEST(FolderOps, FailedCopyKeepsTheOldTarget)
{
    CTempFolder temp;
    temp.Write("a/big.bin", std::string(100000, 'n'));
    temp.Write("b/big.bin", std::string(1000, 'o'));
    {
        // With the limit of 50000 in force, both 100000-byte copies fail partway.
        Testing::CFileSizeLimit limit(50000);
        EXPECT_THROW(CopyFolder(temp / "a", temp / "b", true), CFileException);
        EXPECT_THROW(CopyOneFile(temp / "a/big.bin", temp / "c.bin", false), CFileException);
    }
    EXPECT_EQ(temp.Read("b/big.bin"), std::string(1000, 'o'));
    EXPECT_EQ(temp.Read("a/big.bin").size(), 100000u);
    EXPECT_FALSE(fs::exists(temp / "c.bin")) << "a partial new file is removed";
    EXPECT_EQ(Tree(temp / "b"), (Strings{"big.bin"})) << "no temporary file is left";
}

TEST(FolderOps, CopyOneFileMessages)
{
    CTempFolder temp;
    temp.Write("x.txt", "x");
    temp.Write("y.txt", "y");
    // The message names source and target and ends with the system text in parentheses.
    const std::string message = MessageOf([&] { CopyOneFile(temp / "x.txt", temp / "y.txt", false); });
    EXPECT_THAT(message,
                HasSubstr("无法拷贝文件 " + (temp / "x.txt").string() + " 到 " + (temp / "y.txt").string() + "！("));
    EXPECT_THAT(MessageOf([&] { CopyOneFile(temp / "none", temp / "z", true); }), HasSubstr("无法拷贝文件"));
    CopyOneFile(temp / "x.txt", temp / "y.txt", true);
    EXPECT_EQ(temp.Read("y.txt"), "x");
}

TEST(FolderOps, GetFolderSizeCountsVisibleRegularFiles)
{
    CTempFolder temp;
    temp.Write("a/x", std::string(10, 'x'));
    temp.Write("a/s/y", std::string(300, 'y'));
    temp.Write("a/.h/z", std::string(5000, 'z'));
    temp.Write("a/s/.z", std::string(5000, 'z'));
    // Only visible regular files count: 10 + 300 = 310; the two 5000-byte hidden files are left
    // out.
    EXPECT_EQ(GetFolderSize(temp / "a"), 310);
    // The no-throw form returns -1 for a missing folder.
    EXPECT_EQ(GetFolderSizeNoThrow(temp / "missing"), -1);
}

TEST(FolderOps, DeleteFolderRemovesEverythingButFollowsNoLink)
{
    CTempFolder temp;
    CTempFolder outside;
    outside.Write("keep/k.txt", "k");
    temp.Write("a/x", "");
    temp.Write("a/.h/y", "");
    temp.Write("a/s/.z", "");
    temp.Write("a/s/t/Thumbs.db", "");
    fs::create_directory_symlink(outside / "keep", temp / "a/s/link");
    ::chmod((temp / "a/s/x").c_str(), 0444);
    // Hidden entries and Thumbs.db go too, and the link inside is removed without touching the
    // folder it names.
    DeleteFolder(temp / "a", true);
    EXPECT_FALSE(fs::exists(temp / "a"));
    EXPECT_EQ(outside.Read("keep/k.txt"), "k");

    fs::create_directory_symlink(outside / "keep", temp / "rootlink");
    DeleteFolder(temp / "rootlink", true);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "rootlink")));
    EXPECT_EQ(outside.Read("keep/k.txt"), "k") << "a link given as the folder is removed, not followed";

    // Returns false for a missing folder instead of throwing.
    EXPECT_FALSE(DeleteFolderNoThrow(temp / "missing"));
}

TEST(FolderOps, EmptyFolderKeepsTheFolder)
{
    CTempFolder temp;
    for (const char* root : {"data", "data2/"}) {
        temp.Write(fs::path(root) / "x", "");
        temp.Write(fs::path(root) / "s/.y", "");
        // The contents, hidden ones included, are removed and the folder itself stays, with or
        // without a trailing separator.
        EmptyFolder(temp / root, true);
        EXPECT_TRUE(IsFolder(temp / root)) << root;
        EXPECT_TRUE(IsFolderEmpty(temp / root)) << root;
    }
    EXPECT_TRUE(EmptyFolderNoThrow(temp / "data"));
}

TEST(FolderOps, CancelledDeleteReturnsQuietly)
{
    CTempFolder temp;
    for (int i = 0; i < 6; ++i)
        temp.Write("a/s" + std::to_string(i) + "/f", "");
    // Each folder holds one file, so a count of 3 lets s0 to s2 go; the delete then stops without
    // an exception and leaves s3 to s5.
    CCancelAfter cancel(3);
    EXPECT_NO_THROW(DeleteFolder(temp / "a", true, &cancel));
    EXPECT_EQ(Tree(temp / "a"), (Strings{"s3/", "s3/f", "s4/", "s4/f", "s5/", "s5/f"}));
}

TEST(FolderOps, CreateFolderPath)
{
    CTempFolder temp;
    // Makes each missing level; repeating the call with a trailing separator changes nothing.
    CreateFolderPath(temp / "x/y/z");
    EXPECT_TRUE(IsFolder(temp / "x/y/z"));
    CreateFolderPath(temp / "x/y/z/");
    temp.Write("file", "f");
    EXPECT_NO_THROW(CreateFolderPath(temp / "file")) << "an existing file counts as existing";
    // A relative path is refused with an invalid-path message, and a path below a file fails with
    // the system text appended.
    EXPECT_EQ(MessageOf([] { CreateFolderPath("abc"); }), "路径 abc 无效！");
    EXPECT_THAT(MessageOf([&] { CreateFolderPath(temp / "file/sub"); }),
                HasSubstr("无法创建目录 " + (temp / "file/sub").string() + " ！("));
    EXPECT_FALSE(CreateFolderPathNoThrow("abc"));
}

TEST(FolderOps, CreateFolderPathLeavesAnyExistingEntryAsItIs)
{
    CTempFolder temp;
    temp.Write("dir/file.txt", "x");
    fs::create_directory_symlink(temp / "dir", temp / "dirlink");
    fs::create_symlink(temp / "gone", temp / "dangling");
    // An existing folder, file, folder link or dangling link counts as existing, so nothing is
    // made or changed.
    for (const char* rel : {"dir", "dir/", "dir/file.txt", "dirlink", "dangling"}) {
        EXPECT_NO_THROW(CreateFolderPath(temp / rel)) << rel;
        EXPECT_TRUE(CreateFolderPathNoThrow(temp / rel)) << rel;
    }
    EXPECT_TRUE(fs::is_symlink(temp / "dangling"));
    EXPECT_FALSE(fs::exists(temp / "gone")) << "a link is never created through";
    EXPECT_EQ(Tree(temp / "dir"), (Strings{"file.txt"}));
}

TEST(FolderOps, MoveFolderKeepsAnExistingTargetUnlessAsked)
{
    CTempFolder temp;
    temp.Write("src/new.txt", "n");
    temp.Write("dst/old.txt", "o");
    // Without overwrite, an existing target is an error that names it, and both folders stay as
    // they were.
    EXPECT_EQ(MessageOf([&] { MoveFolder(temp / "src", temp / "dst", false); }),
              "移动目录出错 -- 目录 " + (temp / "dst").string() + " 已存在 ！");
    EXPECT_EQ(Tree(temp / "dst"), (Strings{"old.txt"}));
    EXPECT_TRUE(fs::exists(temp / "src/new.txt"));

    // With overwrite, the old target's contents are replaced, not merged, and nothing else remains
    // beside dst.
    MoveFolder(temp / "src", temp / "dst", true);
    EXPECT_EQ(Tree(temp / "dst"), (Strings{"new.txt"}));
    EXPECT_FALSE(fs::exists(temp / "src"));
    EXPECT_EQ(Tree(temp.Path()), (Strings{"dst/", "dst/new.txt"})) << "the replaced folder is gone";

    MoveFolder(temp / "dst", temp / "moved", false);
    EXPECT_EQ(Tree(temp / "moved"), (Strings{"new.txt"}));
}

TEST(FolderOps, FailedMoveFolderRestoresTheTarget)
{
    CTempFolder temp;
    temp.Write("dst/old.txt", "o");
    // A move from a missing source fails even with overwrite, and the old target is back in place
    // afterwards.
    EXPECT_THAT(MessageOf([&] { MoveFolder(temp / "missing", temp / "dst", true); }), HasSubstr("无法移动目录"));
    EXPECT_EQ(Tree(temp.Path()), (Strings{"dst/", "dst/old.txt"}));
}

TEST(FolderOps, MoveFolderAcrossFileSystems)
{
    CTempFolder temp;
    struct stat a, b;
    // Runs only where /dev/shm is on another device than the temporary folder, so the move cannot
    // be a single rename.
    if (::stat(temp.Path().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const fs::path target = fs::path("/dev/shm") / ("suite-move-" + std::to_string(getpid()));
    temp.Write("src/a.txt", "a");
    temp.Write("src/.hidden/b", "b");
    fs::create_symlink("a.txt", temp / "src/link");
    MoveFolder(temp / "src", target, false);
    // Hidden entries come along, and the link is made again as a link with the same relative text.
    EXPECT_EQ(Tree(target), (Strings{".hidden/", ".hidden/b", "a.txt", "link"}));
    EXPECT_EQ(fs::read_symlink(target / "link"), "a.txt");
    EXPECT_FALSE(fs::exists(temp / "src"));
    MoveFolder(target, temp / "back", false);
    EXPECT_EQ(Tree(temp / "back"), (Strings{".hidden/", ".hidden/b", "a.txt", "link"}));
    EXPECT_FALSE(fs::exists(target));
}

TEST(FolderOps, MoveAndRenameFiles)
{
    CTempFolder temp;
    temp.Write("a.txt", "a");
    temp.Write("b.txt", "b");
    struct Case {
        std::function<void(bool)> op;
        const char* existsText;
        const char* failText;
    } cases[] = {
        {[&](bool overwrite) { MoveOneFile(temp / "a.txt", temp / "b.txt", overwrite); }, "移动文件出错 -- 文件 ",
         "无法移动文件 "},
        {[&](bool overwrite) { RenameFile(temp / "a.txt", temp / "b.txt", overwrite); }, "重命名文件出错 -- 文件 ",
         "无法将文件 "},
    };
    // Without overwrite, each function fails with its own already-exists text naming the target
    // and leaves both files.
    for (const Case& c : cases) {
        EXPECT_EQ(MessageOf([&] { c.op(false); }), c.existsText + (temp / "b.txt").string() + " 已存在 ！");
        EXPECT_EQ(temp.Read("a.txt"), "a");
        EXPECT_EQ(temp.Read("b.txt"), "b");
    }
    MoveOneFile(temp / "a.txt", temp / "b.txt", true);
    EXPECT_EQ(temp.Read("b.txt"), "a");
    EXPECT_FALSE(fs::exists(temp / "a.txt"));
    // RenameFile returns 0 on success.
    EXPECT_EQ(RenameFile(temp / "b.txt", temp / "c.txt", false), 0);
    EXPECT_EQ(temp.Read("c.txt"), "a");
    // Once a.txt is gone, both functions fail with their own texts even with overwrite.
    for (const Case& c : cases)
        EXPECT_THAT(MessageOf([&] { c.op(true); }), HasSubstr(c.failText)) << "the source is missing";
}

TEST(FolderOps, MirrorFolderCopiesOnlyWhatDiffers)
{
    CTempFolder temp;
    temp.Write("src/a.txt", "aaa");
    temp.Write("src/sub/b.txt", "bb");
    temp.Write("src/.hidden", "h");
    temp.Write("dst/stale.txt", "s");
    temp.Write("dst/.keep", "k");
    temp.Write("dst/old/gone.txt", "g");

    // Returns 0. Visible target files missing from the source go, while folders and hidden target
    // files stay: stale.txt and old/gone.txt go, old/ and .keep remain, and the hidden source file
    // is not copied.
    EXPECT_EQ(MirrorFolder(temp / "src", temp / "dst"), 0);
    EXPECT_EQ(Tree(temp / "dst"), (Strings{".keep", "a.txt", "old/", "sub/", "sub/b.txt"}));
    const ino_t a = Inode(temp / "dst/a.txt");
    const ino_t b = Inode(temp / "dst/sub/b.txt");

    // A copy gives the target file a new inode, so an unchanged inode shows the file was not
    // written again.
    MirrorFolder(temp / "src", temp / "dst");
    EXPECT_EQ(Inode(temp / "dst/a.txt"), a) << "an unchanged file is not copied again";
    EXPECT_EQ(Inode(temp / "dst/sub/b.txt"), b);

    SetMTime(temp / "src/a.txt", 1000000000);
    fs::remove(temp / "src/sub/b.txt");
    // A file that differs only in time is copied again with the source's time; a file removed from
    // the source goes from the target, but its emptied folder remains.
    MirrorFolder(temp / "src", temp / "dst");
    EXPECT_NE(Inode(temp / "dst/a.txt"), a) << "same size, other time: copied again";
    EXPECT_EQ(MTime(temp / "dst/a.txt").tv_sec, 1000000000);
    EXPECT_EQ(Tree(temp / "dst"), (Strings{".keep", "a.txt", "old/", "sub/"})) << "the emptied folder stays";
}

TEST(FolderOps, MirrorFolderCancel)
{
    CTempFolder temp;
    for (int i = 0; i < 5; ++i)
        temp.Write("src/f" + std::to_string(i), "x");
    temp.Write("dst/stale", "s");
    CCancelAfter cancel(2);
    // The walk stops after two files: f2 to f4 are not copied and stale is not removed.
    MirrorFolder(temp / "src", temp / "dst", &cancel);
    EXPECT_EQ(Tree(temp / "dst"), (Strings{"f0", "f1", "stale"}));
}

TEST(FolderOps, MirrorFolderRefusesNestedFolders)
{
    CTempFolder temp;
    temp.Write("src/a.txt", "a");
    // The mirror is refused when the target lies in the source and when the source lies in the
    // target, and the source is left as it was.
    EXPECT_THAT(MessageOf([&] { MirrorFolder(temp / "src", temp / "src/inner"); }), HasSubstr("互相包含"));
    EXPECT_THAT(MessageOf([&] { MirrorFolder(temp / "src", temp.Path()); }), HasSubstr("互相包含"));
    EXPECT_EQ(Tree(temp / "src"), (Strings{"a.txt"}));
}

TEST(FolderOps, TempFileNamesCarryTheWriter)
{
    // The temporary lies beside the target and has a hidden name carrying the writing process's
    // id, which TempFileWriter reads back.
    const fs::path temp = MakeTempFilePath("/x/a.htm");
    EXPECT_EQ(temp.parent_path(), "/x");
    EXPECT_TRUE(IsHiddenName(temp.filename().string()));
    EXPECT_EQ(TempFileWriter(temp.filename().string()), getpid());
    // A 250-byte name still gives a temporary within the 255-byte name limit, and its writer can
    // still be read back.
    const fs::path longName = MakeTempFilePath("/x/" + std::string(250, 'n'));
    EXPECT_LE(longName.filename().string().size(), 255u);
    EXPECT_EQ(TempFileWriter(longName.filename().string()), getpid());
    // Each of these names differs from what MakeTempFilePath makes in one part, and none gives a
    // writer.
    for (const char* other : {"a.htm", ".a.htm", ".a.htm.tmp", ".a.tmp12.3.0123abcd.bak", ".a.tmp12.3.0123ABCD",
                              ".a.tmp.3.0123abcd", ".a.tmpx12.3.0123abcd", ".a.tmp0.3.0123abcd", ".tmp12.3.0123abcd",
                              "a.tmp12.3.0123abcd", ".a.tmp12..0123abcd"})
        EXPECT_FALSE(TempFileWriter(other)) << other;
}

TEST(FolderOps, AtomicFileWithoutFlushReplacesTheTargetWhole)
{
    CTempFolder temp;
    temp.Write("p.htm", "old");
    ::chmod((temp / "p.htm").c_str(), 0640);
    // Without a flush the target is still swapped whole: no temporary is left and the old 0640
    // mode is kept.
    WriteWholeFile(temp / "p.htm", "new", CAtomicFile::Flush::No);
    EXPECT_EQ(Tree(temp.Path()), (Strings{"p.htm"}));
    EXPECT_EQ(temp.Read("p.htm"), "new");
    struct stat st;
    ASSERT_EQ(::stat((temp / "p.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FolderOps, OrphanedTempFilesGoAndAllElseStays)
{
    CTempFolder temp;
    temp.Write("a.htm", "old");
    temp.Write(".hidden", "h");
    temp.Write(".a.htm.tmp", "t");
    temp.Write("sub/b.htm", "old");
    ASSERT_TRUE(Testing::LeaveTempOfKilledWriter(temp / "a.htm", "dead"));
    ASSERT_TRUE(Testing::LeaveTempOfKilledWriter(temp / "sub/b.htm", "dead"));
    CAtomicFile live(temp / "a.htm");
    const Strings before = Tree(temp.Path());
    // Eight entries: the four written files, sub/, the two orphans and the live writer's
    // temporary.
    ASSERT_EQ(before.size(), 8u);

    // The non-recursive call removes only the top orphan, and the recursive call then finds the
    // one in sub; each call returns how many it removed.
    EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), false), 1u);
    EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), true), 1u) << "below the folder only when asked";
    Strings expected = {".a.htm.tmp", ".hidden", live.TempPath().filename().string(), "a.htm", "sub/", "sub/b.htm"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(temp.Path()), expected) << "the running writer's temporary and unrelated hidden files stay";
    // A missing folder removes nothing and does not throw.
    EXPECT_EQ(RemoveOrphanedTempFiles(temp / "missing", true), 0u);

    // A copy into a folder clears what a killed copy left there first.
    temp.Write("src/c.htm", "new");
    temp.Write("dst/deep/c.htm", "old");
    ASSERT_TRUE(Testing::LeaveTempOfKilledWriter(temp / "dst/deep/c.htm", "dead"));
    temp.Write("src/deep/d.htm", "new");
    // The orphan in dst/deep is cleared during the copy, leaving only the copied and existing
    // files.
    CopyFolder(temp / "src", temp / "dst", true);
    EXPECT_EQ(Tree(temp / "dst"), (Strings{"c.htm", "deep/", "deep/c.htm", "deep/d.htm"}));
}

TEST(FolderOps, AScratchFolderGoesWithWhatItHolds)
{
    CTempFolder temp;
    {
        // The folder is made beside the given path with a name for this process, so clearing
        // orphans leaves it while its maker runs.
        const CTemporaryFolder scratch(temp / "unpack");
        ASSERT_TRUE(scratch.IsValid());
        EXPECT_EQ(scratch.Path().parent_path(), temp.Path());
        EXPECT_EQ(TempFileWriter(scratch.Path().filename().string()), getpid());
        temp.Write(scratch.Path().filename() / "locked/a.txt", "a");
        ::chmod((scratch / "locked").c_str(), 0500);
        EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), true), 0u) << "its maker is running";
    }
    EXPECT_TRUE(Tree(temp.Path()).empty());

    {
        const CTemporaryFolder scratch(temp / "unpack");
        temp.Write(scratch.Path().filename() / "b.txt", "b");
        // Renamed away before its end, the folder is not found by its end, so the work stays.
        fs::rename(scratch.Path(), temp / "kept");
    }
    EXPECT_EQ(Tree(temp.Path()), (Strings{"kept/", "kept/b.txt"})) << "work renamed away stays";

    errno = 0;
    // The nothrow form reports failure through IsValid and errno, while the throwing form throws
    // CFileException.
    const CTemporaryFolder missing(temp / "missing/unpack", std::nothrow);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_THROW(CTemporaryFolder(temp / "missing/unpack"), CFileException) << "unless the caller goes on without it";
}

// Every program's temporaries go to one folder: $TMPDIR when set, and no other when it names no
// folder; without it Temporary in the suite's folder of the user's cache, made for the user alone;
// /tmp when that cannot be made.
TEST(FolderOps, TheScratchFolderIsTmpdirElseTheUsersCache)
{
    CTempFolder temp;
    const fs::path file = temp.Write("a-file", "x");
    fs::create_directories(temp / "tmp");
    const fs::path cache = temp / "cache";
    const fs::path cacheScratch = cache / "yanhu" / "Temporary";
    const struct {
        const char* name;
        std::optional<std::string> tmpdir;  // none: unset
        fs::path cacheHome;
        fs::path expected;
        bool made;  // whether a scratch folder can be made there
    } cases[] = {
        {"TMPDIR first", (temp / "tmp").string(), cache, temp / "tmp", true},
        {"a TMPDIR that names no folder", (temp / "none").string(), cache, temp / "none", false},
        {"no TMPDIR: the user's cache", std::nullopt, cache, cacheScratch, true},
        {"an empty TMPDIR counts as none", "", cache, cacheScratch, true},
        {"a cache that cannot be made", std::nullopt, file / "cache", "/tmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value leaves TMPDIR unset for the case.
        const Testing::CScopedVariable tmpdir("TMPDIR", c.tmpdir ? c.tmpdir->c_str() : nullptr),
            home("XDG_CACHE_HOME", c.cacheHome.string());
        EXPECT_EQ(GetScratchFolder(), c.expected);
        // A folder made for the scratch target lies directly in the expected folder, and cannot be
        // made when TMPDIR names no folder.
        const CTemporaryFolder scratch(ScratchTargetFor("folder-test"), std::nothrow);
        EXPECT_EQ(scratch.IsValid(), c.made);
        if (scratch.IsValid())
            EXPECT_EQ(scratch.Path().parent_path(), c.expected);
    }
    // The cache scratch folder is made with mode 0700, and each case's scratch folder was removed
    // at its end, leaving both folders empty.
    EXPECT_EQ(Testing::PermissionsOf(cacheScratch), 0700);
    EXPECT_FALSE(fs::exists(temp / "none")) << "no folder is made where TMPDIR points";
    EXPECT_TRUE(fs::is_empty(temp / "tmp"));
    EXPECT_TRUE(fs::is_empty(cacheScratch));
}

// A file a write replaced takes its name back from its kept second name, which lies in another
// folder, is one of our temporaries and goes with its keeper; a name that had no file loses what
// took it; behind a link, the file it names is kept and given back, and the link stays.
TEST(FolderOps, AKeptNameGivesAReplacedFileItsNameBack)
{
    CTempFolder temp;
    const fs::path page = temp.Write("N4/Content.htm", "old");
    const fs::path data = temp / "Data";
    fs::create_directories(data);
    {
        // Gives the page's current file a second name in the data folder, as exactly one of our
        // temporaries.
        CKeptName kept(page, data);
        ASSERT_TRUE(kept.CanRestore());
        int ours = 0;
        for (const auto& entry : fs::directory_iterator(data))
            ours += TempFileWriter(entry.path().filename().string()).has_value();
        EXPECT_EQ(ours, 1);
        WriteWholeFile(page, "new");
        EXPECT_TRUE(kept.Restore());
        EXPECT_EQ(temp.Read("N4/Content.htm"), "old");
        EXPECT_FALSE(kept.Restore()) << "given back once";
    }
    EXPECT_TRUE(fs::is_empty(data));
    {
        // Without Restore, the new contents stay and the second name goes with the keeper.
        CKeptName kept(page, data);
        WriteWholeFile(page, "new, kept");
    }
    EXPECT_EQ(temp.Read("N4/Content.htm"), "new, kept");
    EXPECT_TRUE(fs::is_empty(data)) << "the second name goes with its keeper";

    fs::create_directories(temp / "N5");
    {
        // Where the name had no file, Restore removes the file written there.
        CKeptName kept(temp / "N5/Content.htm", data);
        ASSERT_TRUE(kept.CanRestore());
        WriteWholeFile(temp / "N5/Content.htm", "new");
        EXPECT_TRUE(kept.Restore());
    }
    EXPECT_FALSE(fs::exists(temp / "N5/Content.htm"));

    const fs::path target = temp.Write("elsewhere/page.htm", "linked old");
    fs::create_directories(temp / "N6");
    fs::create_symlink(target, temp / "N6/Content.htm");
    {
        // Behind a link the write reaches the target, and Restore gives the target back its old
        // contents while the link stays.
        CKeptName kept(temp / "N6/Content.htm", data);
        WriteWholeFile(temp / "N6/Content.htm", "linked new");
        EXPECT_EQ(temp.Read("elsewhere/page.htm"), "linked new");
        EXPECT_TRUE(kept.Restore());
    }
    EXPECT_TRUE(fs::is_symlink(temp / "N6/Content.htm"));
    EXPECT_EQ(temp.Read("elsewhere/page.htm"), "linked old");
}

// A stage beside a place of the user's takes the place with the mode a plain mkdir gives there;
// in the scratch folder, which may be the system's that every user shares, a scratch folder is the
// user's alone.
TEST(FolderOps, AStageHasThePlainFolderModeAndSystemScratchIsPrivate)
{
    CTempFolder temp;
    const struct {
        mode_t umask;
        int mode;
    } cases[] = {{022, 0755}, {027, 0750}, {002, 0775}, {077, 0700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        const Testing::CScopedUmask umask(c.umask);
        ASSERT_EQ(Testing::PlainFolderMode(temp.Path()), c.mode);
        const fs::path place = temp / "模板" / "简约蓝";
        fs::create_directories(place.parent_path());
        {
            // The stage lies beside its place; after the rename the place keeps the plain mode.
            CTemporaryFolder stage(place);
            ASSERT_TRUE(stage.IsValid());
            EXPECT_EQ(Testing::PermissionsOf(stage.Path()), c.mode);
            ASSERT_EQ(::rename(stage.Path().c_str(), place.c_str()), 0);
        }
        EXPECT_EQ(Testing::PermissionsOf(place), c.mode) << "once it took its place";
        fs::remove_all(place);

        const CTemporaryFolder scratch(ScratchTargetFor("mode-test"));
        ASSERT_TRUE(scratch.IsValid());
        // A scratch target in the scratch folder gets 0700 whatever the umask.
        EXPECT_EQ(Testing::PermissionsOf(scratch.Path()), 0700);
        // What the folder is for decides, not where it lies: a stage beside a place straight in
        // the scratch folder is a stage.
        const CTemporaryFolder besideTemporary(scratch.Path().parent_path() / ("place-" + std::to_string(::getpid())));
        ASSERT_TRUE(besideTemporary.IsValid());
        EXPECT_EQ(Testing::PermissionsOf(besideTemporary.Path()), c.mode);
    }
}

TEST(FolderOps, AKilledMakersScratchFolderIsCleared)
{
    CTempFolder temp;
    temp.Write("sub/a.htm", "a");
    // Each call leaves a gone maker's scratch folder holding one entry, so the six entries are
    // sub/, sub/a.htm and two per folder.
    ASSERT_TRUE(Testing::LeaveScratchOfKilledMaker(temp / "unpack"));
    ASSERT_TRUE(Testing::LeaveScratchOfKilledMaker(temp / "sub/unpack"));
    ASSERT_EQ(Tree(temp.Path()).size(), 6u);
    // Each orphaned scratch folder goes whole, and the non-recursive call takes only the top one.
    EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), false), 1u);
    EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), true), 1u) << "below the folder only when asked";
    EXPECT_EQ(Tree(temp.Path()), (Strings{"sub/", "sub/a.htm"}));

    // One on another host holds its lock though its process id names no process here.
    ASSERT_TRUE(Testing::LeaveScratchOfKilledMaker(temp / "sub/unpack"));
    // The hidden scratch folder sorts before a.htm, so front names it.
    const fs::path left = temp / "sub" / Tree(temp / "sub").front();
    const int held = ::open(left.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // With an exclusive flock held on the folder, the clearing removes nothing.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(RemoveOrphanedTempFiles(temp / "sub", false), 0u);
    ::close(held);

    // A new scratch folder clears what killed runs left beside it.
    const CTemporaryFolder scratch(temp / "sub/unpack");
    ASSERT_TRUE(scratch.IsValid());
    // Making a new scratch folder removed the one left beside it, leaving only itself and a.htm.
    EXPECT_EQ(Tree(temp / "sub"), (Strings{scratch.Path().filename().string() + "/", "a.htm"}));
}

TEST(FolderOps, ALockedTempFileStaysThoughItsProcessIdIsGone)
{
    // A writer on another host (or in a container) carries a process id that names no process
    // here, but holds the lock on its temporary until it commits.
    CTempFolder temp;
    ASSERT_TRUE(Testing::LeaveTempOfKilledWriter(temp / "a.htm", "remote"));
    const Strings names = Tree(temp.Path());
    ASSERT_EQ(names.size(), 1u);
    const fs::path left = temp / names.front();
    // While the lock is held the orphan stays; once the descriptor is closed, the same call
    // removes it.
    const int held = ::open(left.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), true), 0u);
    EXPECT_EQ(Tree(temp.Path()), names);
    ::close(held);
    EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), true), 1u) << "unlocked with its writer gone";
    EXPECT_TRUE(Tree(temp.Path()).empty());

    // The writers hold the lock from the temporary's creation until it is gone.
    CAtomicFile live(temp / "b.htm");
    // A non-blocking lock attempt fails with EWOULDBLOCK while the writer holds its temporary, and
    // succeeds after Commit.
    const int probe = ::open(live.TempPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    live.Write("b");
    live.Commit();
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0) << "released once committed";
    ::close(probe);
    EXPECT_EQ(temp.Read("b.htm"), "b");
}

// A wait for a lock another holds ends at its limit without it, and takes it once let go; a path
// that cannot be opened ends the wait at once.
TEST(FolderOps, ALockWaitEndsAtItsLimitOrTakesTheLockLetGo)
{
    CTempFolder temp;
    // Returns an open descriptor that holds the lock, or -1; closing the descriptor lets the lock
    // go.
    const int held = TryLockPath(temp.Path() / ".");
    ASSERT_GE(held, 0);
    // With the lock held, the 50 ms wait ends with -1.
    EXPECT_EQ(LockPathWithin(temp.Path(), std::chrono::milliseconds(50)), -1);
    ::close(held);
    CFileHandle taken(LockPathWithin(temp.Path(), std::chrono::milliseconds(50)));
    EXPECT_TRUE(taken.IsOpen());
    EXPECT_EQ(TryLockPath(temp.Path()), -1) << "the wait's lock is held";
    taken.Close();
    // A path that cannot be opened returns -1 at once instead of waiting the 60 seconds.
    EXPECT_EQ(LockPathWithin(temp / "missing", std::chrono::seconds(60)), -1);
}

// A lock file made where it is missing is the user's alone; a caller tells a lock held by another
// (EWOULDBLOCK) from a file that cannot be had, and a link in its place is not followed.
TEST(FolderOps, ALockOnAFileMadeForItTellsAHolderFromAFailure)
{
    CTempFolder temp;
    const std::filesystem::path file = temp / "copy.lock";
    errno = 0;
    // Without LockOpen::Create, a missing file is not made and errno is ENOENT.
    EXPECT_EQ(TryLockPath(file), -1) << "not made without being asked";
    EXPECT_EQ(errno, ENOENT);
    // Under an umask that takes nothing away: the mode is the lock's own.
    Testing::CScopedUmask noMask(0);
    CFileHandle held(TryLockPath(file, LockOpen::Create));
    ASSERT_TRUE(held.IsOpen());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The lock file is made with 0600 even under umask 0.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    errno = 0;
    EXPECT_EQ(TryLockPath(file, LockOpen::Create), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    held.Close();
    CFileHandle again(TryLockPath(file, LockOpen::Create));
    EXPECT_TRUE(again.IsOpen()) << "free once its holder let go";
    ASSERT_EQ(::symlink(file.c_str(), (temp / "link.lock").c_str()), 0);
    errno = 0;
    // A link in the lock's place is refused with an errno other than EWOULDBLOCK, so a caller
    // cannot mistake it for a busy lock.
    EXPECT_EQ(TryLockPath(temp / "link.lock", LockOpen::Create), -1);
    EXPECT_NE(errno, EWOULDBLOCK);
}

TEST(FolderOps, ATemporaryFolderOfAGoneWriterGoesWholeAndALiveOneStays)
{
    CTempFolder temp;
    temp.Write("sub/keep.txt", "k");
    // Made first: making a folder clears what killed runs left beside it.
    CTemporaryFolder live(temp / "sub" / "NodeList");
    // A run killed while its scratch folder held files.
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            // The child makes its own scratch folder and exits without running destructors,
            // leaving the folder as a killed run would.
            CTemporaryFolder folder(temp / "sub" / "NodeList");
            std::ofstream(folder.Path() / "NodeList.xml") << "<Book/>";
            ::_exit(0);  // no destructor: the folder stays as a kill leaves it
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ofstream(live.Path() / "NodeList.xml") << "<Book/>";
    // Five entries: the live folder and its file, the child's folder and its file, and keep.txt.
    ASSERT_EQ(Tree(temp / "sub").size(), 5u);
    EXPECT_TRUE(TempFileWriter(live.Path().filename().string()));

    // The non-recursive call on the parent does not reach sub; on sub it removes only the gone
    // child's folder, with its contents.
    EXPECT_EQ(RemoveOrphanedTempFiles(temp.Path(), false), 0u) << "below the folder only when asked";
    EXPECT_EQ(RemoveOrphanedTempFiles(temp / "sub", false), 1u);
    const std::string liveName = live.Path().filename().string();
    EXPECT_EQ(Tree(temp / "sub"), (Strings{liveName + "/", liveName + "/NodeList.xml", "keep.txt"}));

    // Its own end removes it with what it holds.
    {
        CTemporaryFolder gone(temp.Path() / "x");
        std::ofstream(gone.Path() / "a") << "a";
    }
    // The folder x and its file are gone, leaving the four entries of sub.
    EXPECT_EQ(Tree(temp.Path()).size(), 4u);
}

TEST(FolderOps, MakeUniqueFileName)
{
    CTempFolder temp;
    // A free name is kept, taking only the last component whether it is separated by / or by a
    // backslash.
    EXPECT_EQ(MakeUniqueFileName("/tmp/a.htm", temp.Path()), "a.htm");
    temp.Write("a.htm", "");
    const std::string name = MakeUniqueFileName("C:\\tmp\\a.htm", temp.Path());
    // When the name is taken, a bracketed number of one to five digits goes before the extension.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(a\[\d{1,5}\]\.htm)"))) << name;
    // An empty base name gets a twelve-digit number, and a free name without an extension is
    // returned as it is.
    EXPECT_TRUE(std::regex_match(MakeUniqueFileName(".htm", temp.Path()), std::regex(R"(\d{12}\.htm)")));
    EXPECT_EQ(MakeUniqueFileName("noext", temp.Path()), "noext");
}
