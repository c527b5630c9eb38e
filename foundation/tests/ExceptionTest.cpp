#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace Tamrovel;

TEST(Exception, FileExceptionAppendsSystemTextOnlyWhenErrnoIsSet)
{
    errno = 0;
    EXPECT_STREQ(File::CFileException("无法删除文件 %s！", "a.txt").what(), "无法删除文件 a.txt！");
    errno = ENOENT;
    const std::string withError = File::CFileException("x %d", 1).what();
    EXPECT_EQ(withError, "x 1(" + GetSystemErrorText(ENOENT) + ")");
}

TEST(Exception, LongTextIsCutThenSystemTextAppended)
{
    errno = EACCES;
    const std::string longText(2000, 'a');
    const std::string message = File::CFileException("%s", longText.c_str()).what();
    EXPECT_EQ(message.substr(0, 1023), std::string(1023, 'a'));
    EXPECT_EQ(message.substr(1023), "(" + GetSystemErrorText(EACCES) + ")");
}

TEST(Exception, CutNeverSplitsACharacter)
{
    // A long path ending in Chinese text: the cut at 1023 bytes falls inside a character.
    errno = 0;
    const std::string path = std::string(1021, 'a') + "课程";
    const std::string message = File::CFileException("%s", path.c_str()).what();
    EXPECT_TRUE(IsValidUtf8(message)) << message.size();
    EXPECT_EQ(message, std::string(1021, 'a'));
}

TEST(Exception, UnknownCodesAndComTexts)
{
    EXPECT_EQ(GetSystemErrorText(987654), "Unknown Error!");
    EXPECT_STREQ(COM::CCOMException(0x80040205L).what(), "IDispatch error #5");
    EXPECT_STREQ(COM::CCOMException(0x80040200L).what(), "Unknown error 0x80040200");
}

TEST(Exception, RunExceptionCatchesTheFamily)
{
    auto catches = [](auto thrower) {
        try {
            thrower();
        } catch (const CRunException&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(catches([] { throw File::CFileException("f"); }));
    EXPECT_TRUE(catches([] { throw Net::CHttpClientException("h"); }));
    EXPECT_TRUE(catches([] { throw COM::CCOMException(1, "c"); }));
    EXPECT_STREQ(CRunException().what(), "");
}
