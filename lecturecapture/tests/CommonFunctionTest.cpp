/*
 * Checks the recorder's helper routines against fixed tables: the MD5 digest, time and date texts,
 * name lookups and file-name checks, path splitting with a chosen separator, running an outside
 * program under a time limit, creating folders and temporary files, and reading and writing INI
 * keys. Each table row is run through its function and its input is streamed into the failure
 * message, so a failing row can be told apart from the others. The tests that touch the disk write
 * only into a CTempFolder.
 */
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/FileLib.h"
#include "lecturecapture/IniOperation.h"
#include "lecturecapture/MD5.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

TEST(RecorderMD5, MatchesTheRfcVectors)
{
    // The 62- and 80-character inputs need a second 64-byte block for the padding and length, so
    // both the one-block and the two-block paths are checked.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(CMD5().MD5(text), digest) << text;
}

TEST(RecorderMD5, KeepsOnlyTheLowByteOfEachCharacter)
{
    // U+4E41 and U+5541 share the low byte 0x41 with "A".
    EXPECT_EQ(CMD5().MD5("\xE4\xB9\x81"), CMD5().MD5("A"));
    // Since the three-byte sequence hashes like the single byte "A", each character, not each
    // byte, gives one input byte to the digest.
    EXPECT_EQ(CMD5().MD5("\xE4\xB9\x81"), CMD5().MD5("\xE5\x95\x81"));
}

// FormatTime splits milliseconds into hours, minutes, seconds and milliseconds: 3723045 is 1 h, 2
// min, 3 s and 45 ms, giving "01:02:03:045". Hours do not wrap, so 360000000 ms gives "100:00:00",
// and milliseconds always take three digits.
TEST(RecorderCommon, FormatTimeTable)
{
    const struct {
        long long ms;
        bool withMs;
        const char* text;
    } cases[] = {
        {0, false, "00:00:00"},        {0, true, "00:00:00:000"},       {3723045, true, "01:02:03:045"},
        {3723045, false, "01:02:03"},  {360000000, false, "100:00:00"}, {59999, true, "00:00:59:999"},
        {62345, true, "00:01:02:345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.ms, c.withMs), c.text) << c.ms;
}

// FindInList compares names ignoring case and returns the 0-based index, or -1 for an empty name
// or an empty list. IsValidFileName accepts an empty name and Chinese text but rejects each of the
// nine listed characters. ToAnsiText keeps the Chinese text and turns the four-byte sequence into
// a single '?'.
TEST(RecorderCommon, ListsNamesAndTexts)
{
    EXPECT_EQ(FindInList({"slide0001.htm", "slide0002.htm"}, "SLIDE0002.HTM"), 1);
    EXPECT_EQ(FindInList({"a", "b"}, ""), -1);
    EXPECT_EQ(FindInList({}, "a"), -1);
    EXPECT_TRUE(IsValidFileName(""));
    EXPECT_TRUE(IsValidFileName("第一讲.prj"));
    for (const char* bad : {"a?b", "a\\b", "a/b", "a:b", "a*b", "a\"b", "a<b", "a>b", "a|b"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
    EXPECT_EQ(BoolToText(true), "1");
    EXPECT_EQ(BoolToText(false), "0");
    EXPECT_EQ(ToAnsiText("课程\xF0\x9F\x98\x80x"), "课程?x");
}

// ParseDateTime accepts unpadded month, day and hour, and a date alone means 0:00:00.
// FormatDateTime pads only minutes and seconds. A missing file's date reads "1900-1-1".
TEST(RecorderCommon, DateTextsGoBothWays)
{
    time_t t = 0;
    ASSERT_TRUE(ParseDateTime("2024-3-5 7:08:09", t));
    EXPECT_EQ(FormatDateTime(t), "2024-3-5 7:08:09");
    ASSERT_TRUE(ParseDateTime("1900-01-01", t));
    EXPECT_EQ(FormatDateTime(t), "1900-1-1 0:00:00");
    EXPECT_FALSE(ParseDateTime("yesterday", t));
    EXPECT_FALSE(ParseDateTime("2024-13-01", t));
    EXPECT_EQ(GetFileModifiedDate("/no/such/file"), "1900-1-1");
}

// The pump callback runs while the program is awaited, so a 300 ms limit on "sleep 30" still calls
// it before ShellAndWait returns TimedOut.
TEST(RecorderCommon, ShellAndWaitTellsHowTheProgramEnded)
{
    EXPECT_TRUE(ShellAndWait({"true"}, std::chrono::seconds(10)).Succeeded());
    const ShellResult failed = ShellAndWait({"false"}, std::chrono::seconds(10));
    EXPECT_EQ(failed.end, ShellResult::End::Exited);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.Describe("false").empty());
    EXPECT_EQ(ShellAndWait({"/no/such/program"}, std::chrono::seconds(10)).end, ShellResult::End::NotStarted);
    int pumped = 0;
    const ShellResult slow = ShellAndWait({"sleep", "30"}, std::chrono::milliseconds(300), [&] { ++pumped; });
    EXPECT_EQ(slow.end, ShellResult::End::TimedOut);
    EXPECT_GT(pumped, 0);
}

// Each row gives one path and what the six functions return for it with '\\' as the separator. In
// "D:\\a.b\\c" the dot lies in a folder name and gives no extension, while "c." has the extension
// ".". A trailing separator leaves an empty base name. Without a separator argument, '/' splits
// the path.
TEST(RecorderFileLib, PathTextTable)
{
    const struct {
        const char* path;
        const char* add;
        const char* remove;
        const char* ext;
        const char* strip;
        const char* parent;
        const char* base;
    } cases[] = {
        {"D:\\x\\", "D:\\x\\", "D:\\x", "", "D:\\x\\", "D:\\x", ""},
        {"", "\\", "", "", "", "", ""},
        {"D:\\a.b\\c", "D:\\a.b\\c\\", "D:\\a.b\\c", "", "D:\\a.b\\c", "D:\\a.b", "c"},
        {"D:\\a\\c.", "D:\\a\\c.\\", "D:\\a\\c.", ".", "D:\\a\\c", "D:\\a", "c"},
        {"D:\\a\\b.prj", "D:\\a\\b.prj\\", "D:\\a\\b.prj", ".prj", "D:\\a\\b", "D:\\a", "b"},
        {"b.prj", "b.prj\\", "b.prj", ".prj", "b", "", "b"},
        {"D:\\Lectures\\", "D:\\Lectures\\", "D:\\Lectures", "", "D:\\Lectures\\", "D:\\Lectures", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileLib::AddBackslash(c.path, '\\'), c.add) << c.path;
        EXPECT_EQ(FileLib::RemoveBackslash(c.path, '\\'), c.remove) << c.path;
        EXPECT_EQ(FileLib::GetExtension(c.path, '\\'), c.ext) << c.path;
        EXPECT_EQ(FileLib::StripExtension(c.path, '\\'), c.strip) << c.path;
        EXPECT_EQ(FileLib::GetParentFolder(c.path, '\\'), c.parent) << c.path;
        EXPECT_EQ(FileLib::GetBaseName(c.path, '\\'), c.base) << c.path;
    }
    EXPECT_EQ(FileLib::AddBackslash("/home/t/lesson"), "/home/t/lesson/");
    EXPECT_EQ(FileLib::GetBaseName("/home/t/lesson.prj"), "lesson");
}

// The tree is built two levels deep under a folder that already exists. GetTempFile must return an
// empty file whose name TempFileWriter maps back to this process's id.
TEST(RecorderFileLib, CreatesFolderTreesAndTemporaryFiles)
{
    Testing::CTempFolder temp;
    fs::create_directory(temp / "a");
    FileLib::CreateFolderTree(temp / "a/b/c");
    EXPECT_TRUE(fs::is_directory(temp / "a/b/c"));
    const fs::path file = FileLib::GetTempFile();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(File::TempFileWriter(file.filename().string()), getpid()) << "named as our temporaries are";
    fs::remove(file);
}

// ReadIniString trims the spaces around a value, matches section and key names ignoring case, and
// returns the default for a missing key or file. Values are cut to 999 bytes: the CP936 line holds
// 997 bytes and then two characters of 2 bytes each, so the first fits (999) and the second would
// reach 1001 and is dropped whole. A value containing a line break makes WriteIniString throw and
// leave the stored value unchanged.
TEST(RecorderIni, ReadsTrimmedCutValuesAndWritesKeys)
{
    Testing::CTempFolder temp;
    const fs::path file = temp.Write("Config.ini", "[A]\r\nx=  x  \r\nlong=" + std::string(1200, 'y') + "\r\n" +
                                                       "cn=" + ToCp936(std::string(997, 'z') + "课程") + "\r\n");
    EXPECT_EQ(IniOperation::ReadIniString(file, "A", "x", "d"), "x");
    EXPECT_EQ(IniOperation::ReadIniString(file, "a", "missing", "d"), "d");
    EXPECT_EQ(IniOperation::ReadIniString(temp / "none.ini", "A", "x", "d"), "d");
    EXPECT_EQ(IniOperation::ReadIniString(file, "A", "long", "").size(), 999u);
    // 997 + 2 bytes fit; the cut never splits the last character.
    EXPECT_EQ(IniOperation::ReadIniString(file, "A", "cn", ""), std::string(997, 'z') + "课");
    IniOperation::WriteIniString(file, "B", "k", "值");
    EXPECT_EQ(IniOperation::ReadIniString(file, "b", "K", ""), "值");
    EXPECT_THROW(IniOperation::WriteIniString(file, "B", "k", "a\nb"), CRunException);
    EXPECT_EQ(IniOperation::ReadIniString(file, "B", "k", ""), "值");
}
