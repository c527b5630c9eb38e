/*
 * Checks the conversions between UTF-8 and CP936: round trips, refusal or numeric references for
 * characters CP936 lacks, replacement characters for bad bytes, cuts by CP936 byte count, UTF-8
 * validation and escaping of strings placed in scripts.
 */
#include "foundation/Exception.h"
#include "foundation/ScriptString.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

using namespace Tamrovel;

TEST(Text, RoundTripsChineseAndAscii)
{
    const std::string utf8 = "课程网站 Course 2006";
    const std::string cp = ToCp936(utf8);
    // Four Chinese characters at two bytes each, a space, "Course", a space and "2006": 20 bytes.
    EXPECT_EQ(cp.size(), 4u * 2 + 1 + 6 + 1 + 4);
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xBFu);  // 课 is BF CE
    EXPECT_EQ(static_cast<unsigned char>(cp[1]), 0xCEu);
    EXPECT_EQ(FromCp936(cp), utf8);
}

TEST(Text, CharacterOutsideCp936)
{
    const std::string text = "a😀b";
    EXPECT_FALSE(FitsCp936(text));
    try {
        ToCp936(text);
        FAIL() << "expected a refusal";
    } catch (const CRunException& e) {
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << "the message names the text";
    }
    // The emoji U+1F600 becomes its decimal reference 128512, while the ASCII around it is left as
    // it is.
    EXPECT_EQ(ToCp936CharRefs(text), "a&#128512;b");
}

// A page holding a replacement character or a stray byte is still written.
TEST(Text, CharRefsWriteTheReplacementCharacterAndStrayBytesAsItsReference)
{
    EXPECT_EQ(ToCp936CharRefs("a\xEF\xBF\xBD"
                              "b"),
              "a&#65533;b");
    // Each of the two invalid bytes gets a reference of its own.
    EXPECT_EQ(ToCp936CharRefs(std::string("a\xFF\xC3") + "b"), "a&#65533;&#65533;b");
}

TEST(Text, InvalidCp936BytesBecomeReplacementCharacters)
{
    EXPECT_EQ(FromCp936(std::string("a\xFF") + "b"), "a\xEF\xBF\xBD"
                                                     "b");
}

TEST(Text, CutsNeverSplitACharacter)
{
    struct Case {
        std::string utf8;
        size_t max;
        std::string expected;
    };
    // 中 and 文 take two CP936 bytes each, so a limit of 3 keeps only 中, 4 keeps both, and a limit
    // of 0 gives an empty string.
    const Case cases[] = {
        {"中文abc", 3, "中"}, {"中文abc", 4, "中文"}, {"中文abc", 5, "中文a"},
        {"ab中", 3, "ab"},    {"abc", 10, "abc"},     {"中", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutToCp936Bytes(c.utf8, c.max), c.expected) << c.utf8 << " " << c.max;
        EXPECT_LE(Cp936Size(CutToCp936Bytes(c.utf8, c.max)), c.max);
    }
}

TEST(Text, Utf8Validity)
{
    EXPECT_TRUE(IsValidUtf8("中文 \xEF\xBF\xBD"));
    EXPECT_FALSE(IsValidUtf8("\xC4\x80\x80"));
    EXPECT_FALSE(IsValidUtf8("\xB0\xA1"));
    for (const char* bad : {"\xC0\x80", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF"})
        EXPECT_FALSE(IsValidUtf8(bad)) << "overlong, surrogate or beyond U+10FFFF";
    // The four-byte sequence for U+10FFFF itself is valid.
    EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
}

TEST(Text, ScriptStringsCannotEndTheirStringNorTheirScript)
{
    struct Case {
        const char* text;
        const char* inPage;
        const char* inCp936File;
    };
    const Case cases[] = {
        {"a'b\"c\\d", "a\\'b\\\"c\\\\d", "a'b\\\"c\\\\d"},          {"</script>", "\\x3C/script\\x3E", "</script>"},
        {"\n\t\x7F", "\\x0A\\x09\\x7F", "\\u000A\\u0009\\u007F"},   {"中文", "中文", "中文"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"}, {"\xFF", "\\uFFFD", "\\uFFFD"},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeScriptString(c.text, ScriptStringIn::InPage), c.inPage) << c.text;
        if (c.inCp936File) {
            EXPECT_EQ(EscapeScriptString(c.text, ScriptStringIn::Cp936File), c.inCp936File) << c.text;
        }
    }
}
