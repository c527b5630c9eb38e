/*
 * Exercises the text-file helpers on real files in a temporary folder: LF inside and CR LF on
 * disk, CP936 files, whole-file reads that keep every byte and tell a missing file from an empty
 * one, and SaveTextFile, which replaces content, creates folders, keeps the old file when writing
 * fails, follows the umask and writes through a symbolic link. Each test makes its own
 * CTempFolder, so none depends on another's files.
 */
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Tamrovel;
using namespace Tamrovel::File;
namespace fs = std::filesystem;

TEST(TextFile, LineEndsTheWindowsWay)
{
    struct Case {
        std::string windows;
        std::string inside;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\r\n\r\nb", "a\n\nb"},
        {"", ""},
        {"\r\n", "\n"},
    };
    // Each pair is checked both ways, so the two conversions undo each other on these inputs, the
    // empty string included.
    for (const Case& c : cases) {
        EXPECT_EQ(FromWindowsLineEnds(c.windows), c.inside);
        EXPECT_EQ(ToWindowsLineEnds(c.inside), c.windows);
    }
    EXPECT_EQ(FromWindowsLineEnds("a\rb\r"), "a\rb\r") << "a CR not before LF stays";
    EXPECT_EQ(ToWindowsLineEnds("a\r\nb\n"), "a\r\nb\r\n") << "CR LF is not doubled";
}

TEST(TextFile, ReadAndWriteInTextMode)
{
    Testing::CTempFolder temp;
    WriteTextFile(temp / "a.txt", "one\ntwo\n");
    EXPECT_EQ(temp.Read("a.txt"), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadTextFile(temp / "a.txt"), "one\ntwo\n");

    WriteCp936TextFile(temp / "c.txt", "课程\n");
    EXPECT_EQ(temp.Read("c.txt"), ToCp936("课程") + "\r\n");
    EXPECT_EQ(ReadCp936TextFile(temp / "c.txt"), "课程\n");
    // An emoji has no CP936 code, so the write is refused, and it must leave no file behind.
    EXPECT_THROW(WriteCp936TextFile(temp / "d.txt", "😀"), CRunException);
    EXPECT_FALSE(fs::exists(temp / "d.txt"));

    // FAIL is reached only if reading a missing file returns instead of throwing; the message must
    // hold both the reason and the file name.
    try {
        ReadTextFile(temp / "missing.txt");
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_NE(std::string(e.what()).find("无法打开文件"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
    }
}

TEST(TextFile, ReadWholeFileReturnsEveryByte)
{
    Testing::CTempFolder temp;
    std::string bytes;
    // Byte 0 and every seventh byte after it are NUL, so a read that stopped at the first NUL
    // would return nothing at all.
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>(i % 7 == 0 ? 0 : 'a' + i % 26);
    temp.Write("bin.dat", bytes);
    EXPECT_EQ(ReadWholeFile(temp / "bin.dat"), bytes) << "NUL bytes do not cut a chunk";
    // A missing file and a folder both read as an empty string, just like an empty file; only
    // ReadWholeFileIfAny tells them apart.
    EXPECT_EQ(ReadWholeFile(temp / "missing"), "");
    EXPECT_EQ(ReadWholeFile(temp.Path()), "") << "a folder reads as nothing";
}

// A file that is mostly not there: nothing when no file is, its bytes (none too) when one is.
TEST(TextFile, ReadWholeFileIfAnyTellsAMissingFileFromAnEmptyOne)
{
    Testing::CTempFolder temp;
    temp.Write("empty", "");
    temp.Write("page.xml", "<Content/>");
    EXPECT_EQ(ReadWholeFileIfAny(temp / "missing"), std::nullopt);
    EXPECT_EQ(ReadWholeFileIfAny(temp.Path()), std::nullopt) << "a folder";
    EXPECT_EQ(ReadWholeFileIfAny(temp / "page.xml" / "below"), std::nullopt) << "below a file";
    EXPECT_EQ(ReadWholeFileIfAny(temp / "empty"), std::optional<std::string>(""));
    EXPECT_EQ(ReadWholeFileIfAny(temp / "page.xml"), std::optional<std::string>("<Content/>"));
}

TEST(TextFile, SaveTextFileReplacesTheWholeContent)
{
    Testing::CTempFolder temp;
    temp.Write("a.htm", std::string(1000, 'x'));
    // The new content is shorter than the 1000 bytes before and is written as given: its CR LF
    // stays and no old bytes remain after it.
    SaveTextFile(temp / "a.htm", "<p>new</p>\r\n");
    EXPECT_EQ(temp.Read("a.htm"), "<p>new</p>\r\n");

    SaveTextFile(temp / "deep/er/b.htm", "b");
    EXPECT_EQ(temp.Read("deep/er/b.htm"), "b") << "missing folders are created";
}

TEST(TextFile, FailedSaveKeepsTheOldFile)
{
    Testing::CTempFolder temp;
    const std::string old(100, 'o');
    temp.Write("a.htm", old);
    {
        Testing::CFileSizeLimit limit(200);
        // The size limit makes writing 1000 bytes fail; the old 100 bytes survive whole, so the
        // failed save never left the original cut short.
        EXPECT_THROW(SaveTextFile(temp / "a.htm", std::string(1000, 'n')), CFileException);
    }
    EXPECT_EQ(temp.Read("a.htm"), old);
}

TEST(TextFile, SavedFilesGetTheUsualPermissions)
{
    Testing::CTempFolder temp;
    // With umask 022 the expected mode is known: 0666 without 022 is 0644. The old mask is
    // restored before any assertion can return early.
    const mode_t old = ::umask(022);
    SaveTextFile(temp / "new.htm", "x");
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat((temp / "new.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(TextFile, WritingThroughALinkKeepsTheLink)
{
    Testing::CTempFolder temp;
    temp.Write("real/AppInfo.ini", "old");
    fs::create_symlink(temp / "real/AppInfo.ini", temp / "AppInfo.ini");
    WriteTextFile(temp / "AppInfo.ini", "new\n");
    EXPECT_TRUE(fs::is_symlink(temp / "AppInfo.ini"));
    EXPECT_EQ(temp.Read("real/AppInfo.ini"), "new\r\n");
}
