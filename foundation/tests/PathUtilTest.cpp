/*
 * Checks the path helpers that split, shorten, relate and confine paths written as text with a
 * chosen separator, and those that turn stored backslash paths into filesystem paths and back.
 * Most tests run a table of cases through a helper and tag each failure with its input.
 * Confinement refusals are expected as CRunException, whose message carries the same reason text
 * that RelativePathRefusal returns. The lookup and link tests build real files, folders and
 * symbolic links in a CTempFolder. The last test ties the program folder to the tests folder under
 * SUITE_BINARY_DIR.
 */
#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/ProgramFolder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
namespace fs = std::filesystem;

TEST(PathUtil, SeparatorFunctions)
{
    // AppendSeparator adds the separator only when the text does not already end with it, so an
    // empty text becomes the separator alone.
    EXPECT_EQ(AppendSeparator("C:\\a", '\\'), "C:\\a\\");
    EXPECT_EQ(AppendSeparator("C:\\a\\", '\\'), "C:\\a\\");
    EXPECT_EQ(AppendSeparator("", '\\'), "\\");
    // RemoveSeparator drops a trailing separator and leaves text without one unchanged.
    EXPECT_EQ(RemoveSeparator("http://x/", '/'), "http://x");
    EXPECT_EQ(RemoveSeparator("x", '/'), "x");
}

TEST(PathUtil, Components)
{
    // Each case gives the parent, last component, extension and name without extension expected
    // when the path is split on ch.
    struct Case {
        const char* path;
        char ch;
        const char* parent;
        const char* last;
        const char* ext;
        const char* title;
    } cases[] = {
        {"C:\\a\\b\\", '\\', "C:\\a", "", "", ""},
        {"C:\\a\\b", '\\', "C:\\a", "b", "", "b"},
        {"abc", '\\', "", "abc", "", "abc"},
        {"C:\\a.b\\c", '\\', "C:\\a.b", "c", "", "c"},
        {"x\\.cfg", '\\', "x", ".cfg", ".cfg", ""},
        {"课程\\第一章.files\\图.JPG", '\\', "课程\\第一章.files", "图.JPG", ".JPG", "图"},
        {"http://host/dir/page.htm", '/', "http://host/dir", "page.htm", ".htm", "page"},
        {"a.tar.gz", '/', "", "a.tar.gz", ".gz", "a.tar"},
        {"", '\\', "", "", "", ""},
    };
    // A trailing separator gives an empty last component, extension and title, yet the parent is
    // still C:\a, the folder above b. A dot in a folder name (a.b) is no extension. A leading dot
    // makes the whole name the extension with an empty title. Only the last dot counts, so
    // a.tar.gz has .gz and the title a.tar.
    for (const Case& c : cases) {
        EXPECT_EQ(GetParentPath(c.path, c.ch), c.parent) << c.path;
        EXPECT_EQ(GetLastComponent(c.path, c.ch), c.last) << c.path;
        EXPECT_EQ(GetPathExtension(c.path, c.ch), c.ext) << c.path;
        EXPECT_EQ(GetNameWithoutExt(c.path, c.ch), c.title) << c.path;
    }
}

TEST(PathUtil, RelativePathComparesExactly)
{
    struct Case {
        const char* base;
        const char* path;
        const char* relative;
    } cases[] = {
        {"C:\\Course", "C:\\Course\\Data\\a.htm", "Data\\a.htm"},
        {"C:\\Course\\", "C:\\Course\\Data\\a.htm", "Data\\a.htm"},
        {"C:\\Course", "C:\\Course2\\a", ""},
        {"C:\\Course2", "C:\\Course\\Data\\a.htm", ""},
        {"/home/A", "/home/a/x", ""},
        {"c:\\course", "C:\\Course\\Data", ""},
        {"/srv/site", "/srv/site", ""},
        {"/srv/site", "/srv/site/", ""},
    };
    // The base must match whole components and byte for byte: C:\Course is no base of C:\Course2,
    // a difference in case refuses, and a path equal to the base, with or without a trailing
    // separator, gives empty. The separator is chosen from the base's first character.
    for (const Case& c : cases)
        EXPECT_EQ(GetRelativePath(c.base, c.path, c.base[0] == '/' ? '/' : '\\'), c.relative) << c.base << " " << c.path;
}

TEST(PathUtil, CompactPathKeepsHeadAndTail)
{
    // 3 bytes for C:\, then 30, 1, 30, 1 and 20, and 15 for \file123456.htm, add up to the 100
    // that the assert pins, so the expectations below rest on a known length.
    const std::string path = "C:\\" + std::string(30, 'a') + "\\" + std::string(30, 'b') + "\\" + std::string(20, 'c') +
                             "\\file123456.htm";
    ASSERT_EQ(path.size(), 100u);
    const std::string compact = CompactPath(path, 40, '\\');
    EXPECT_LE(compact.size(), 40u);
    EXPECT_EQ(compact, "C:\\...\\file123456.htm");

    EXPECT_EQ(CompactPath("C:\\short", 40, '\\'), "C:\\short");
    // With no separator after the head there is nothing to keep, so the result is empty rather
    // than a cut head.
    EXPECT_EQ(CompactPath("noseparatorsatallhere", 5, '\\'), "") << "no separator after the head";
    EXPECT_EQ(CompactPath("verylongheadcomponent\\x", 10, '\\'), "") << "no room beside the head";
    // A tail without a separator is cut on a character boundary.
    const std::string chinese = "C:\\" + std::string(10, 'a') + "\\课程课程课程课程";
    const std::string cut = CompactPath(chinese, 20, '\\');
    EXPECT_LE(cut.size(), 20u);
    EXPECT_EQ(cut.substr(0, 6), "C:\\...");
    EXPECT_EQ(cut.substr(6), "课程课程") << cut;
    // The 40-character folder is the one replaced, and both Chinese components stay, 39 bytes in
    // all against a limit of 50.
    EXPECT_EQ(CompactPath("/work/" + std::string(40, 'a') + "/课程网站/数据结构.ktp", 50, '/'),
              "/work/.../课程网站/数据结构.ktp");
}

// Stored paths use backslashes; FromStoredPath gives a path with '/', a trailing separator
// survives the round trip, and an empty text gives an empty path.
TEST(PathUtil, StoredPathsRoundTrip)
{
    EXPECT_EQ(FromStoredPath("Data\\Courseware\\NodeResource\\N12\\Content.htm"),
              fs::path("Data/Courseware/NodeResource/N12/Content.htm"));
    EXPECT_EQ(ToStoredPath(fs::path("Data/Courseware/课程.htm")), "Data\\Courseware\\课程.htm");
    EXPECT_EQ(ToStoredPath(FromStoredPath("a\\b\\")), "a\\b\\");
    EXPECT_EQ(FromStoredPath(""), fs::path());
}

TEST(PathUtil, UntrustedRelativePathsStayInside)
{
    // Names that only contain dots, such as ..x and y.., are not parent steps, a '.' step stays
    // inside, and an empty path is accepted.
    const char* good[] = {"a.htm", "res\\pic.jpg", "res/pic.jpg", "a\\.\\b", "..x\\y..", ""};
    for (const char* rel : good) {
        EXPECT_NO_THROW(CheckRelativePath(rel)) << rel;
        EXPECT_EQ(RelativePathRefusal(rel), "") << rel;
    }

    // Absolute paths with '/', '\' or a drive letter (even c:x, with no separator) are refused, as
    // are parent steps that leave and an embedded NUL, kept by giving the string its length of 3.
    struct Bad {
        std::string rel;
        const char* reason;
    } bad[] = {
        {"/etc/passwd", "不是相对路径"},
        {"\\Windows\\x", "不是相对路径"},
        {"C:\\x", "不是相对路径"},
        {"c:x", "不是相对路径"},
        {"..", "之外"},
        {"a\\..\\..\\b", "之外"},
        {"res/../../x", "之外"},
        {std::string("a\0b", 3), "空字符"},
    };
    for (const Bad& b : bad) {
        try {
            // ADD_FAILURE records an accepted bad path and lets the loop go on to the rest of the
            // cases.
            ConfinePath("/srv/course", b.rel);
            ADD_FAILURE() << "accepted " << b.rel;
        } catch (const CRunException& e) {
            EXPECT_NE(std::string(e.what()).find(b.reason), std::string::npos) << e.what();
            // The reason alone is the sentence without its end, for a caller's own words.
            EXPECT_EQ(RelativePathRefusal(b.rel) + "，已拒绝。", e.Message());
        }
    }
    // The backslash becomes a separator below the base; an empty relative path gives the base
    // itself.
    EXPECT_EQ(ConfinePath("/srv/course", "res\\a.jpg"), fs::path("/srv/course/res/a.jpg"));
    EXPECT_EQ(ConfinePath("/srv/course", ""), fs::path("/srv/course"));
}

// A ".." that stays inside is taken, resolved by the names alone: what it undoes is never looked
// up, so a link on the way (sub here, a link to the root) cannot carry the path out.
TEST(PathUtil, ParentStepsThatStayInsideAreResolvedByName)
{
    const struct {
        const char* rel;
        const char* resolved;
    } cases[] = {
        {"content/sub/../ok.html", "content/ok.html"},
        {"N5\\res\\..\\Content.htm", "N5\\Content.htm"},
        {"a/b/../../c", "c"},
        {"a/..", ""},
        {"./a//b/./", "a/b/"},
        {"a\\b/../c", "a\\c"},
    };
    // Resolving drops '.' steps and doubled separators, cancels each name with the '..' after it,
    // keeps a trailing separator, and keeps the separator written after each surviving name, so
    // a\b/../c gives a\c.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveRelativePath(c.rel), c.resolved) << c.rel;

    Tamrovel::Testing::CTempFolder temp;
    fs::create_directories(temp / "course" / "content");
    // sub links to the root; were the link followed, '..' would lead out to /ok.html, but the
    // expectation is content/ok.html inside the course.
    fs::create_directory_symlink("/", temp / "course" / "content" / "sub");
    EXPECT_EQ(ConfinePath(temp / "course", "content/sub/../ok.html"), temp / "course" / "content" / "ok.html");
    // The second '..' steps above the start, so resolving throws instead of returning a path.
    EXPECT_THROW(ResolveRelativePath("content/../../x"), CRunException);
}

TEST(PathUtil, LookupTriesExactNameThenIgnoresCase)
{
    Testing::CTempFolder temp;
    // The two names differ only in case, which needs a case-sensitive filesystem for both files to
    // exist.
    temp.Write("Data/Courseware/Content.htm", "x");
    temp.Write("Data/Courseware/content.HTM", "y");
    temp.Write("Data/Res/Pic.JPG", "z");

    EXPECT_EQ(FindPathIgnoringCase(temp / "Data/Courseware/content.HTM"), temp / "Data/Courseware/content.HTM")
        << "the exact name wins";
    // With no exact name, of several case-insensitive matches the one first in name order,
    // Content.htm, is returned; every folder on the way is matched the same way.
    EXPECT_EQ(FindPathIgnoringCase(temp / "data/courseware/CONTENT.htm"), temp / "Data/Courseware/Content.htm")
        << "the first match in name order";
    EXPECT_EQ(FindPathIgnoringCase(temp / "DATA/res/pic.jpg"), temp / "Data/Res/Pic.JPG");
    // A name found in no case gives an empty path rather than throwing.
    EXPECT_EQ(FindPathIgnoringCase(temp / "Data/Res/missing.jpg"), fs::path());
    // The two-argument form takes a stored relative path with backslashes below a base and still
    // ignores case.
    EXPECT_EQ(FindPathIgnoringCase(temp.Path(), "data\\RES\\pic.jpg"), temp / "Data/Res/Pic.JPG");
    EXPECT_EQ(FindPathIgnoringCase(temp.Path(), "Data/Res/Pic.JPG"), temp / "Data/Res/Pic.JPG");
    // A relative part that leaves the base throws, unlike a plain miss.
    EXPECT_THROW(FindPathIgnoringCase(temp.Path(), "..\\x"), CRunException);
}

// An address written in a file names a file below its base, or is refused with the reason.
TEST(PathUtil, AnAddressNamesAFileBelowItsBaseOrSaysWhyNot)
{
    // Each case holds the address, the folder it is read against, and the expected file or a word
    // that the refusal must contain.
    const struct {
        const char* address;
        const char* folder;
        const char* path;  // the file, or a word of the refusal
        bool named;
    } cases[] = {
        {"pics/a%20b.png?v=2#top", "course/", "course/pics/a b.png", true},
        {" ..\\pics\\a.png ", "course/sub/", "course/pics/a.png", true},
        {"%E5%86%85%E5%AE%B9.html", "", "内容.html", true},
        {"../../x.html", "course/", "之外", false},
        {"%2E%2E/x.html", "", "之外", false},
        {"100%.html", "course/", "十六进制", false},
        {"%C4%DA.html", "", "UTF-8", false},
        {"http://example.com/a.html", "", "相对路径", false},
        {"#top", "course/", "地址为空", false},
    };
    for (const auto& c : cases) {
        std::string refusal;
        const std::optional<std::string> path = AddressPath(c.address, c.folder, refusal);
        ASSERT_EQ(path.has_value(), c.named) << c.address;
        if (path)
            EXPECT_EQ(*path, c.path) << c.address;
        else
            EXPECT_NE(refusal.find(c.path), std::string::npos) << c.address << ": " << refusal;
    }
}

// A link to a folder or a file anywhere on the way is found, the first one; a missing or plain way
// holds none.
TEST(PathUtil, TheFirstLinkOnTheWayIsFound)
{
    // N2 links to the folder N1, linked.htm links to a file, and pics/again links to its own
    // folder pics, so again/again loops.
    Testing::CTempFolder temp;
    temp.Write("N1/pics/a.jpg", "x");
    temp.Write("N1/page.htm", "y");
    fs::create_directory_symlink(temp / "N1", temp / "N2");
    fs::create_symlink(temp / "N1" / "page.htm", temp / "N1" / "linked.htm");
    fs::create_directory_symlink(temp / "N1" / "pics", temp / "N1" / "pics" / "again");
    const struct {
        const char* relative;
        const char* link;
    } cases[] = {
        {"N1/pics/a.jpg", ""},
        {"N1/page.htm", ""},
        {"N1/missing/a.jpg", ""},
        {"", ""},
        {"N2/page.htm", "N2"},
        {"N2", "N2"},
        {"N1/linked.htm", "N1/linked.htm"},
        {"N1/pics/again/again/a.jpg", "N1/pics/again"},
        {"N1/page.htm/x", ""},
    };
    // The result is the base joined with the first prefix that is a link: N2/page.htm stops at N2,
    // the looping path at the first again. A missing step, or a step below the plain file
    // page.htm, ends the walk with an empty path.
    for (const auto& c : cases) {
        const fs::path link = FirstLinkOnTheWay(temp.Path(), c.relative);
        EXPECT_EQ(link, *c.link ? temp / c.link : fs::path()) << c.relative;
    }
}

TEST(PathUtil, ProgramFolderIsTheFolderOfTheRunningProgram)
{
    const fs::path folder = GetProgramFolder();
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(fs::exists(GetModuleFilePath()));
    EXPECT_EQ(GetModuleFilePath().parent_path(), folder);
    // The expected folder is canonicalized, so GetProgramFolder must give the tests folder with
    // any links and dots resolved.
    EXPECT_EQ(folder, fs::canonical(fs::path(SUITE_BINARY_DIR) / "tests"));
    EXPECT_EQ(GetModuleFilePath().filename(), "foundation_PathUtilTest");
}
