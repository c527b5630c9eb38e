/*
 * Tests the file helpers: the string table's lookup and set, text files written with CRLF line
 * breaks and read back with LF and without the last break, and unique file names built from the
 * current minute, with an optional list of names to avoid.
 */
#include "coursestore/FileUtil.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

using namespace Tamrovel;

TEST(FileUtil, StringTable)
{
    // An id that has no entry gives an empty string.
    EXPECT_EQ(LoadResString(987654), "");
    SetResString(987654, "栏目");
    EXPECT_EQ(LoadResString(987654), "栏目");
}

TEST(FileUtil, TextFilesTheWindowsWay)
{
    CTempFolder temp;
    ASSERT_TRUE(TryWriteTextFile(temp / "a.txt", "one\ntwo\n"));
    EXPECT_EQ(ReadBytes(temp / "a.txt"), "one\r\ntwo\r\n");
    // Reading turns CRLF back into LF and drops only the final line break.
    EXPECT_EQ(ReadTextFileOrEmpty(temp / "a.txt"), "one\ntwo");
    WriteBytes(temp / "b.txt", "x\r\n\r\n");
    // "x\r\n\r\n" loses only its last break, so one LF is left.
    EXPECT_EQ(ReadTextFileOrEmpty(temp / "b.txt"), "x\n");
    EXPECT_EQ(ReadTextFileOrEmpty(temp / "missing.txt"), "");
    // Writing into a folder that does not exist fails; the folders are not made.
    EXPECT_FALSE(TryWriteTextFile(temp / "no/such/folder/a.txt", "x"));
}

TEST(FileUtil, UniqueNamesFromTheMinute)
{
    CTempFolder temp;
    std::string first, second;
    ASSERT_TRUE(ChooseUniqueFileName("report.doc", temp.Path(), first));
    ASSERT_TRUE(ChooseUniqueFileName("other/x.doc", temp.Path(), second));
    // The name is a 12-character stem for the minute plus the extension, so 12 + ".doc" gives 16;
    // the folder part of "other/x.doc" is dropped.
    ASSERT_EQ(first.size(), 16u) << first;
    EXPECT_EQ(first.substr(12), ".doc");
    // Nothing was written between the calls, so the minute's name is still free.
    if (first.substr(0, 12) == second.substr(0, 12)) {
        EXPECT_EQ(first, second);
    }

    WriteBytes(temp / first, "x");
    std::string taken;
    ASSERT_TRUE(ChooseUniqueFileName("a.doc", temp.Path(), taken));
    EXPECT_NE(taken, first);
    // Once the minute's name exists, a bracketed counter is added to keep the name unique.
    EXPECT_NE(taken.find('['), std::string::npos);

    std::string folder;
    // An empty name gives a name without an extension, as for a folder.
    ASSERT_TRUE(ChooseUniqueFileName("", temp.Path(), folder));
    EXPECT_EQ(folder.find('.'), std::string::npos);
    EXPECT_FALSE(ChooseUniqueFileName("a.doc", temp / "missing", folder));
}

TEST(FileUtil, UniqueNameAvoidsTheList)
{
    CTempFolder temp;
    std::string plain;
    ASSERT_TRUE(ChooseUniqueFileName(".htm", temp.Path(), plain));
    const std::string stem = plain.substr(0, plain.size() - 4);
    std::vector<std::string> taken;
    // Every counter from 0 to 32767 except 4711 is on the list, with an uppercase extension, so
    // only 4711 is free as long as the list is compared without regard to case; the result keeps
    // the lowercase extension it was given.
    for (int n = 0; n < 32768; ++n)
        if (n != 4711)
            taken.push_back(stem + "[" + std::to_string(n) + "].HTM");
    std::string result;
    ASSERT_TRUE(ChooseUniqueFileName("page.htm", temp.Path(), result, &taken));
    EXPECT_EQ(result, stem + "[4711].htm");
}
