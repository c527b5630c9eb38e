// The title check at its edges: bytes below 0x20 and DEL are control characters a title cannot
// hold, the blank and every byte from it up to "~" are text. A title is refused when saved with
// one, and a stored title that holds one is read with a blank in its place.
#include "coursestore/StorableText.h"
#include "coursestore/TitleCipher.h"
#include "foundation/Des.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleControlByte, BytesAroundTheEdgesOfTheControlRange)
{
    const CTitleCipher cipher(11, "砚湖中学", 42, "ABCDEFGHIJ");
    const struct Case {
        char byte;
        bool control;
    } cases[] = {
        {'\x00', true},  {'\x09', true},  {'\x1F', true}, {'\x20', false},
        {'\x21', false}, {'\x7E', false}, {'\x7F', true},
    };
    for (const Case& c : cases) {
        const std::string title = std::string("第") + c.byte + "章";
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(static_cast<unsigned char>(c.byte)));
        EXPECT_EQ(Tamrovel::HoldsControlCharacters(title), c.control);
        EXPECT_EQ(Tamrovel::ControlCharactersAsBlanks(title), c.control ? "第 章" : title);
        // A NUL ends the stored bytes; the other bytes stay as the stored title was written.
        const std::string stored = Tamrovel::DesEncryptToHex(Tamrovel::ToCp936(title), cipher.GetKey());
        if (c.byte != '\0') {
            EXPECT_EQ(cipher.Decrypt(stored), c.control ? "第 章" : title);
        }
        if (c.control) {
            EXPECT_THROW(cipher.Encrypt(title), Tamrovel::CRunException);
        } else {
            EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(title)), title);
        }
    }
    // Bytes of a character above ASCII are never control bytes.
    EXPECT_FALSE(Tamrovel::HoldsControlCharacters("第一章"));
}

}  // namespace
