/*
 * Checks the two readers of the self-defined title file. GetSelfDefineTitle returns the text under
 * [Title] for a key, and GetSelfDefineTitleId returns the number under [Id]; both read a CP936
 * file with CRLF lines. A missing key, a missing file or an id that is not a number reads as an
 * empty text or as zero.
 */
#include "coursestore/SelfDefineTitle.h"
#include "foundation/Text.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

TEST(SelfDefineTitle, ReadsTitlesAndIds)
{
    CTempFolder folder;
    // The 300-character value checks that a long title comes back whole, not cut short.
    const std::string longTitle(300, 'T');
    // The file is written in CP936 with CRLF line ends. The second teacher key is present with an
    // empty value and the third is absent, and both must read as empty.
    WriteBytes(folder / SelfDefineTitleFileName, Tamrovel::ToCp936("[Title]\r\n"
                                                                   "主讲教师一=王教授\r\n"
                                                                   "主讲教师二=\r\n"
                                                                   "课程录像一=" +
                                                                   longTitle +
                                                                   "\r\n"
                                                                   "[Id]\r\n"
                                                                   "主讲教师一=57\r\n"
                                                                   "课程介绍=-1\r\n"
                                                                   "课程录像一=abc\r\n"));
    const auto file = folder / SelfDefineTitleFileName;
    EXPECT_EQ(GetSelfDefineTitle(file, "主讲教师一"), "王教授");
    EXPECT_EQ(GetSelfDefineTitle(file, "主讲教师二"), "");
    EXPECT_EQ(GetSelfDefineTitle(file, "主讲教师三"), "");
    EXPECT_EQ(GetSelfDefineTitle(file, "课程录像一"), longTitle);
    EXPECT_EQ(GetSelfDefineTitleId(file, "主讲教师一"), 57);
    // -1 is read as written, so a negative id is not turned into the missing-key value 0.
    EXPECT_EQ(GetSelfDefineTitleId(file, "课程介绍"), -1);
    EXPECT_EQ(GetSelfDefineTitleId(file, "课程录像一"), 0);
    EXPECT_EQ(GetSelfDefineTitleId(file, "主讲教师四"), 0);
}

TEST(SelfDefineTitle, MissingFileReadsEmpty)
{
    CTempFolder folder;
    // Every known key is tried against a file that does not exist. Each must read as empty text
    // and zero rather than throw.
    for (const char* key : SelfDefineTitleKeys) {
        EXPECT_EQ(GetSelfDefineTitle(folder / "none.ini", key), "");
        EXPECT_EQ(GetSelfDefineTitleId(folder / "none.ini", key), 0);
    }
}
