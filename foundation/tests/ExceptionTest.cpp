/*
 * Checks the exception family's messages. A file exception formats printf-style text, adds the
 * system text for errno in parentheses only when errno is nonzero, and cuts the formatted text to
 * 1023 bytes without splitting a UTF-8 character. The tests also cover unknown codes, COM texts,
 * and catching the file, HTTP client and COM exceptions as CRunException. NameStageAsPlace swaps
 * whole stage paths for their place, both as a free function and on a caught exception that is
 * then rethrown.
 */
#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace Tamrovel;

TEST(Exception, FileExceptionAppendsSystemTextOnlyWhenErrnoIsSet)
{
    // errno is set before each exception is built; 0 here means no system text follows the
    // message.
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
    // The 2000 bytes are cut to the first 1023, and the system text comes after the cut, so the
    // limit never drops it.
    EXPECT_EQ(message.substr(0, 1023), std::string(1023, 'a'));
    EXPECT_EQ(message.substr(1023), "(" + GetSystemErrorText(EACCES) + ")");
}

TEST(Exception, CutNeverSplitsACharacter)
{
    // A long path ending in Chinese text: the cut at 1023 bytes falls inside a character.
    errno = 0;
    // 1021 ASCII bytes, then two three-byte characters: the first spans bytes 1021 to 1023, so a
    // 1023-byte cut would split it; the whole character is dropped and the message ends at 1021
    // bytes.
    const std::string path = std::string(1021, 'a') + "课程";
    const std::string message = File::CFileException("%s", path.c_str()).what();
    EXPECT_TRUE(IsValidUtf8(message)) << message.size();
    EXPECT_EQ(message, std::string(1021, 'a'));
}

TEST(Exception, UnknownCodesAndComTexts)
{
    EXPECT_EQ(GetSystemErrorText(987654), "Unknown Error!");
    // One code has a known dispatch text, while the other falls back to the generic form carrying
    // the code in hexadecimal.
    EXPECT_STREQ(COM::CCOMException(0x80040205L).what(), "IDispatch error #5");
    EXPECT_STREQ(COM::CCOMException(0x80040200L).what(), "Unknown error 0x80040200");
}

TEST(Exception, RunExceptionCatchesTheFamily)
{
    // Returns true only when the thrown object is caught as CRunException; any other type escapes
    // the lambda and fails the test.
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

TEST(Exception, AStageIsToldAsItsPlace)
{
    const std::string stage = "/home/t/网站/.课程.composing";
    const std::string place = "/home/t/网站/课程";
    const struct {
        const char* name;
        std::string text;
        std::string told;
    } cases[] = {
        {"the stage itself", "无法创建目录 " + stage + " ！(不是目录)", "无法创建目录 " + place + " ！(不是目录)"},
        {"a path below it", "无法写入文件 " + stage + "/Content/a.htm ！", "无法写入文件 " + place + "/Content/a.htm ！"},
        {"with its separator", "无法移动 " + stage + "/ 到 " + place + "！", "无法移动 " + place + "/ 到 " + place + "！"},
        {"twice", stage + "、" + stage + "/b", place + "、" + place + "/b"},
        {"at the end of a quote", "文件夹“" + stage + "”", "文件夹“" + place + "”"},
        {"another name starting with it", stage + "2/a " + stage + ".old", stage + "2/a " + stage + ".old"},
        {"nothing of it", "拷贝Skin文件夹失败！", "拷贝Skin文件夹失败！"},
    };
    // A stage is replaced where it stands as a whole path: at the text's end, or followed by a
    // separator, a space or punctuation. Where more name follows, as with '2' or '.old', it is
    // left alone.
    for (const auto& c : cases)
        EXPECT_EQ(NameStageAsPlace(c.text, stage, place), c.told) << c.name;
    // With trailing separators on both paths, the match is still on whole folders and only the
    // prefix is swapped.
    EXPECT_EQ(NameStageAsPlace("a " + stage + "/x", stage + "/", place + "/"), "a " + place + "/x")
        << "folders given with their separator";

    // A handler that rethrows keeps the exception's kind and its system cause.
    try {
        try {
            throw File::CFileException(File::Errno(ENOTDIR), "无法创建目录 %s ！", stage.c_str());
        } catch (CException& failed) {
            // Rewrites the message in place through the base reference; the bare throw rethrows
            // the same object, so its dynamic type and error code survive.
            failed.NameStageAsPlace(stage, place);
            throw;
        }
    } catch (const File::CFileException& failed) {
        // The system text for the code given through File::Errno is still appended after the
        // renamed text, and Error returns that code, not the global errno.
        EXPECT_EQ(failed.Message(), "无法创建目录 " + place + " ！(" + GetSystemErrorText(ENOTDIR) + ")");
        EXPECT_EQ(failed.Error(), ENOTDIR);
    }
}
