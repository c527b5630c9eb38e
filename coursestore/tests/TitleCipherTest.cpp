/*
 * Tests CTitleCipher, which turns a title into stored hex and back. The title is converted to
 * CP936 and DES-encrypted under a key, which is the lowercase MD5 hex of the fixed text, the first
 * number, the CP936 name and the second number joined. Decrypting turns control characters into
 * blanks and does not throw on the garbage inputs tried here. Encrypting refuses characters
 * outside CP936 and control characters. The fixed text defaults to kDefaultTitleCipherText and can
 * be overridden through AppInfo.ini.
 */
#include "coursestore/StorableText.h"
#include "coursestore/TitleCipher.h"
#include "foundation/Des.h"
#include "foundation/Exception.h"
#include "foundation/MD5Digest.h"
#include "foundation/ServerValues.h"
#include "foundation/Text.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

using Tamrovel::CRunException;

namespace {
// Ten characters, the length LoadTitleCipherText accepts, so these tests do not depend on the
// default text.
constexpr const char* Fixed = "ABCDEFGHIJ";
}

TEST(TitleCipher, KeyIsTheDigestOfTheCp936KeyText)
{
    const CTitleCipher cipher(11, "砚湖中学", 42, Fixed);
    // For these arguments the key text is the fixed text, then "11", the CP936 name and "42",
    // joined with no separators.
    EXPECT_EQ(cipher.GetKey(), Tamrovel::MD5HexOfBytes(std::string(Fixed) + "11" + Tamrovel::ToCp936("砚湖中学") + "42"));
    EXPECT_EQ(cipher.GetKey().size(), 32u);
    // The key is 32 lowercase hex digits, the full 128-bit MD5.
    EXPECT_EQ(cipher.GetKey().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(cipher.Encrypt("第一章"), Tamrovel::DesEncryptToHex(Tamrovel::ToCp936("第一章"), cipher.GetKey()));
}

TEST(TitleCipher, SameBytesAsTheDesTextCipher)
{
    const CTitleCipher cipher(11, "砚湖中学", 42, Fixed);
    // Titles of 7, 8 and 9 bytes sit around the 8-byte DES block. The apostrophes check that
    // nothing is escaped before encryption.
    for (const char* title : {"a", "1234567", "12345678", "123456789", "第一章 绪论（上）", "O'Neil's notes"}) {
        const std::string cp936 = Tamrovel::ToCp936(title);
        EXPECT_EQ(cipher.Encrypt(title), Tamrovel::DesEncryptToHex(cp936, cipher.GetKey())) << title;
    }
    // The inputs are one full block, a 15-digit one, a short one, one with non-hex characters and
    // an all-zero block. Whatever DES gives for each, Decrypt must equal it with control
    // characters blanked and converted from CP936.
    for (const char* hex : {"8624A2F3A22206E3", "8624A2F3A22206E", "8624A2F3", "ZZ24A2F3A22206E3", "0000000000000000"}) {
        EXPECT_EQ(cipher.Decrypt(hex), Tamrovel::FromCp936(Tamrovel::ControlCharactersAsBlanks(
                                           Tamrovel::DesDecryptFromHex(hex, cipher.GetKey()))))
            << hex;
    }
}

TEST(TitleCipher, StoredFormIsStable)
{
    // Stored course databases depend on these bytes: key text "ABCDEFGHIJ0SchoolA1".
    const CTitleCipher cipher(0, "SchoolA", 1, Fixed);
    // The key is lowercase hex, but the stored titles below are uppercase.
    EXPECT_EQ(cipher.GetKey(), "e2fe78d294af6731fb44aed3e68fda34");
    EXPECT_EQ(cipher.Encrypt("Title"), "8624A2F3A22206E3");
    EXPECT_EQ(cipher.Encrypt("第一章 绪论"), "800C1881AC9D49F470ED00E0C76A623D");
    EXPECT_EQ(cipher.Decrypt("800C1881AC9D49F470ED00E0C76A623D"), "第一章 绪论");
}

TEST(TitleCipher, SixteenDigitsPerStartedBlock)
{
    const CTitleCipher cipher(3, "学校", 7, Fixed);
    struct Case {
        const char* title;
        size_t digits;
    };
    // Each started 8-byte block gives 16 digits. "课程网站" is four two-byte CP936 characters, exactly
    // 8 bytes, so it fills one block, and one more letter starts a second. An empty title gives no
    // digits.
    for (const Case& test : {Case{"", 0}, Case{"a", 16}, Case{"12345678", 16}, Case{"123456789", 32},
                             Case{"课程网站", 16}, Case{"课程网站a", 32}}) {
        const std::string stored = cipher.Encrypt(test.title);
        EXPECT_EQ(stored.size(), test.digits) << test.title;
        EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;
        EXPECT_EQ(cipher.Decrypt(stored), test.title);
    }
}

TEST(TitleCipher, RoundTripsTitlesAsGiven)
{
    // No fixed text is passed, so the default is used. Quotes, backslashes, percent signs and
    // full-width characters all come back unchanged.
    const CTitleCipher cipher(11, "砚湖中学", 42);
    for (const char* title : {"第1章 绪论（上）", "O'Neil's", "''", "a\"b\\c%d", "全角　空格", "Ｆｕｌｌ"})
        EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(title)), title);
}

TEST(TitleCipher, EachPartOfTheKeyMatters)
{
    // Changing any one of the four key inputs by a single character must change the stored form
    // and make the stored title read as something else.
    const std::string stored = CTitleCipher(11, "砚湖中学", 42, Fixed).Encrypt("第一章 绪论");
    for (const CTitleCipher& other :
         {CTitleCipher(12, "砚湖中学", 42, Fixed), CTitleCipher(11, "砚湖小学", 42, Fixed),
          CTitleCipher(11, "砚湖中学", 43, Fixed), CTitleCipher(11, "砚湖中学", 42, "ABCDEFGHIK")}) {
        EXPECT_NE(other.Encrypt("第一章 绪论"), stored);
        EXPECT_NE(other.Decrypt(stored), "第一章 绪论");
    }
}

TEST(TitleCipher, TheSharedFixedTextIsTheDefault)
{
    // The default has the same ten-character length that an override must have.
    EXPECT_EQ(std::string(Tamrovel::kDefaultTitleCipherText).size(), 10u);
    EXPECT_EQ(CTitleCipher(1, "x", 1).GetKey(), CTitleCipher(1, "x", 1, Tamrovel::kDefaultTitleCipherText).GetKey());
}

TEST(TitleCipher, AppInfoCanOverrideTheFixedText)
{
    CTempFolder folder;
    const auto ini = folder / "AppInfo.ini";
    // Without the file the default is returned.
    EXPECT_EQ(Tamrovel::LoadTitleCipherText(ini), Tamrovel::kDefaultTitleCipherText) << "no file";
    WriteBytes(ini, "[ServerValues]\r\nTitleCipherText=0123456789\r\n");
    EXPECT_EQ(Tamrovel::LoadTitleCipherText(ini), "0123456789");
    // Nine characters, eleven characters, a blank inside and an empty value are each refused with
    // an error naming TitleCipherText, and the value itself never appears in the message.
    for (const char* bad : {"012345678", "01234567890", "01234 6789", ""}) {
        WriteBytes(ini, std::string("[ServerValues]\r\nTitleCipherText=") + bad + "\r\n");
        try {
            Tamrovel::LoadTitleCipherText(ini);
            FAIL() << bad;
        } catch (const CRunException& e) {
            EXPECT_NE(std::string(e.what()).find("TitleCipherText"), std::string::npos);
            if (*bad) {
                EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos) << "the value is never shown";
            }
        }
    }
}

TEST(TitleCipher, RefusesWhatItCannotStore)
{
    const CTitleCipher cipher(1, "学校", 1, Fixed);
    try {
        // The emoji has no CP936 form, so Encrypt throws with a message that quotes the title.
        cipher.Encrypt("笑脸😀");
        FAIL() << "a character outside CP936 is refused";
    } catch (const CRunException& e) {
        EXPECT_NE(std::string(e.what()).find("笑脸😀"), std::string::npos) << e.what();
    }
    // NUL, tab, newline, DEL and 0x01 are each refused. The message quotes the title with the
    // control character shown as a blank.
    for (const std::string& control : {std::string("a\0b", 3), std::string("a\tb"), std::string("a\nb"),
                                       std::string("a\x7F"
                                                   "b"),
                                       std::string("a\x01"
                                                   "b")}) {
        try {
            cipher.Encrypt(control);
            FAIL() << "a control character is refused";
        } catch (const CRunException& e) {
            EXPECT_NE(std::string(e.what()).find("“a b”"), std::string::npos) << e.what();
        }
    }
    // The name that goes into the key is checked too, so no cipher can be built from a name
    // outside CP936.
    EXPECT_THROW(CTitleCipher(1, "学校😀", 1, Fixed), CRunException);
}

TEST(TitleCipher, StoredControlCharactersReadAsBlanksAndAsText)
{
    // An older version stored what a file name held; both readings give the same text, which
    // can be stored again.
    const CTitleCipher cipher(1, "学校", 1, Fixed);
    // These stored forms are made with the DES helper directly, because Encrypt would refuse them.
    // CRLF reads as two blanks.
    for (const auto& [stored, read] : {std::pair<std::string, std::string>{"a\tb.txt", "a b.txt"},
                                       {"\x01第一章\x7F", " 第一章 "},
                                       {"两行\r\n标题", "两行  标题"}}) {
        const std::string hex = Tamrovel::DesEncryptToHex(Tamrovel::ToCp936(stored), cipher.GetKey());
        EXPECT_EQ(cipher.Decrypt(hex), read);
        // DecryptTitle gives the same blanked text and marks it as text.
        const CTitleCipher::Title title = cipher.DecryptTitle(hex);
        EXPECT_EQ(title.Text, read);
        EXPECT_TRUE(title.IsText) << read;
        EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(read)), read);
    }
}

TEST(TitleCipher, GarbageDecipheresWithoutFailing)
{
    const CTitleCipher cipher(1, "学校", 1, Fixed);
    // Neither a text that is not hex nor a length that is not a whole block throws, and an empty
    // stored form reads as empty.
    EXPECT_NO_THROW(cipher.Decrypt("not hex at all"));
    EXPECT_NO_THROW(cipher.Decrypt("ABC"));
    EXPECT_EQ(cipher.Decrypt(""), "");
}
