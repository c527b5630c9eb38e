/*
 * Checks the DES block cipher and its text helpers against fixed answers. With every deviation off
 * it must match FIPS 46 vectors; each deviation of Des::Variant must change the result and still
 * invert, and the stored form is pinned as hex. Further tests cover how key length picks the
 * single or triple form, which key bits and bytes are ignored, padding to 8-byte blocks and empty
 * input. A final test hashes thousands of outputs into one MD5 digest, so any change in the bytes
 * of any path shows at once.
 */
#include "foundation/Des.h"
#include "foundation/Hex.h"
#include "foundation/MD5Digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tamrovel;

namespace {

// These flags give plain FIPS 46; the first flag alone reverses bit order within bytes, and both
// mask loops below reach this variant, at mask 0 and mask 4 respectively.
const Des::Variant kFips{false, false, true};

std::string Bytes(const std::string& hex)
{
    return HexDecode(std::string_view(hex));
}

// Takes hex and returns hex: it decodes key and block, builds the subkeys under the variant and
// runs one 8-byte block, so key and input must each decode to at least 8 bytes.
std::string RunBlock(const std::string& keyHex, const std::string& inHex, bool decrypt, const Des::Variant& variant)
{
    const std::string key = Bytes(keyHex), in = Bytes(inHex);
    const auto subkeys = Des::MakeSubkeys(reinterpret_cast<const std::uint8_t*>(key.data()), variant);
    std::uint8_t out[8];
    Des::Block(out, reinterpret_cast<const std::uint8_t*>(in.data()), subkeys, decrypt, variant);
    return HexEncode(std::string_view(reinterpret_cast<char*>(out), 8));
}

// Mirrors the bits of each byte, so 0x01 becomes 0x80 and 0x13 (00010011) becomes 0xC8 (11001000).
std::string ReverseBitsOfEachByte(const std::string& hex)
{
    std::string bytes = Bytes(hex);
    for (char& c : bytes) {
        unsigned v = static_cast<unsigned char>(c), r = 0;
        for (int i = 0; i < 8; ++i)
            r |= ((v >> i) & 1u) << (7 - i);
        c = static_cast<char>(r);
    }
    return HexEncode(bytes);
}

// The output is as long as the input, and the call must return that length; the tests give it one
// 8-byte block.
std::string EncryptBytes(const std::string& text, const char* key)
{
    std::string out(text.size(), '\0');
    EXPECT_EQ(DesEncrypt(reinterpret_cast<std::uint8_t*>(out.data()),
                         reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()), key),
              static_cast<int>(text.size()));
    return out;
}

}  // namespace

TEST(Des, WithTheDeviationsOffItIsFips46)
{
    struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    };
    for (const auto& v : vectors) {
        // Each vector is checked both ways, so enciphering and deciphering are each tested against
        // the standard.
        EXPECT_EQ(RunBlock(v.key, v.plain, false, kFips), v.cipher) << v.key;
        EXPECT_EQ(RunBlock(v.key, v.cipher, true, kFips), v.plain) << v.key;
    }
}

TEST(Des, EachDeviationIsTheOneItClaimsToBe)
{
    const std::string key = "133457799BBCDFF1", plain = "0123456789ABCDEF";
    // Bit order inside bytes alone: FIPS DES on bytes with their bits reversed.
    const Des::Variant lsbOnly{true, false, true};
    // Reversing the bits of key, input and output around FIPS DES must give the same block as the
    // bit-order flag alone.
    EXPECT_EQ(RunBlock(key, plain, false, lsbOnly),
              ReverseBitsOfEachByte(RunBlock(ReverseBitsOfEachByte(key), ReverseBitsOfEachByte(plain), false, kFips)));
    // Each deviation changes the result, and every combination deciphers what it enciphered.
    for (int mask = 0; mask < 8; ++mask) {
        // Mask 0 maps to {false, false, true}, the FIPS flags, so only the other seven masks must
        // differ from the FIPS cipher.
        const Des::Variant variant{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) == 0};
        const std::string cipher = RunBlock(key, plain, false, variant);
        EXPECT_EQ(RunBlock(key, cipher, true, variant), plain) << mask;
        if (mask != 0) {
            EXPECT_NE(cipher, "85E813540F0AB405") << mask;
        }
    }
}

TEST(Des, StoredFormRoundTripsAndDiffersFromFips)
{
    const Des::Variant stored;
    const std::string cipher = RunBlock("133457799BBCDFF1", "0123456789ABCDEF", false, stored);
    EXPECT_NE(cipher, "85E813540F0AB405");
    EXPECT_EQ(RunBlock("133457799BBCDFF1", cipher, true, stored), "0123456789ABCDEF");
    // Pinned so that a change of the stored form shows at once (UTF-8 bytes here; titles are CP936).
    EXPECT_EQ(DesEncryptToHex(std::string_view("课程简介"), "0cc175b9"), "96C354F7905E2D60163C9EC534178834");
    EXPECT_EQ(DesEncryptToHex(std::string_view("课程简介"), "0cc175b9c0f1b6a8"), "1CBE242862219C288091A090F22AB48E");
}

TEST(Des, KeyLengthSelectsSingleOrTripleForm)
{
    const std::string text = "ABCDEFGH";
    const std::string single = EncryptBytes(text, "key12345");
    EXPECT_EQ(EncryptBytes(text, "key12345"), single);

    // Nine characters: triple form with K2 = the ninth character and seven zero bytes.
    const std::uint8_t k1[8] = {'k', 'e', 'y', '1', '2', '3', '4', '5'};
    const std::uint8_t k2[8] = {'X', 0, 0, 0, 0, 0, 0, 0};
    const auto s1 = Des::MakeSubkeys(k1), s2 = Des::MakeSubkeys(k2);
    std::uint8_t block[8];
    std::memcpy(block, text.data(), 8);
    Des::Block(block, block, s1, false);
    Des::Block(block, block, s2, true);
    Des::Block(block, block, s1, false);
    EXPECT_EQ(EncryptBytes(text, "key12345X"), std::string(reinterpret_cast<char*>(block), 8));
    EXPECT_NE(EncryptBytes(text, "key12345X"), single);

    // Only the first sixteen key bytes count.
    EXPECT_EQ(EncryptBytes(text, "0123456789abcdefIGNORED-IGNORED!"), EncryptBytes(text, "0123456789abcdef"));
}

TEST(Des, MostSignificantBitOfKeyBytesIsIgnored)
{
    const std::string text = "section title";
    char plainKey[] = "ABCDEFGHIJKLMNOP";
    char highKey[17];
    std::memcpy(highKey, plainKey, 17);
    // Sets bit 7 of bytes 0, 3, 6, 9, 12 and 15, which covers both halves of the 16-byte key.
    for (int i = 0; i < 16; i += 3)
        highKey[i] = static_cast<char>(highKey[i] | 0x80);
    EXPECT_EQ(DesEncryptToHex(std::string_view(text), highKey), DesEncryptToHex(std::string_view(text), plainKey));
}

TEST(Des, TextsArePaddedToWholeBlocks)
{
    char out[64];
    // 8 bytes fill one block, while 9 bytes need two, so 16 bytes come out; the hex form doubles
    // each count.
    EXPECT_EQ(DesEncryptText(out, "12345678", 0, "k"), 8);
    EXPECT_EQ(DesEncryptText(out, "123456789", 0, "k"), 16);
    EXPECT_EQ(DesEncryptToHex(std::string_view("12345678"), "k").size(), 16u);
    EXPECT_EQ(DesEncryptToHex(std::string_view("123456789"), "k").size(), 32u);

    // Empty or null input returns 0 and leaves the output as it was, and a zero length makes
    // DesCrypt fail.
    std::strcpy(out, "keep");
    EXPECT_EQ(DesEncryptText(out, "", 0, "k"), 0);
    EXPECT_EQ(DesDecryptText(out, nullptr, 3, "k"), 0);
    EXPECT_STREQ(out, "keep");
    EXPECT_FALSE(
        DesCrypt(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>("x"), 0, "k", 1, false));

    // The hex helpers turn empty input into an empty C string.
    DesEncryptToHex(out, "", "k");
    EXPECT_STREQ(out, "");
    DesDecryptFromHex(out, "", "k");
    EXPECT_STREQ(out, "");
}

TEST(Des, DecipheringGivesTheTextBack)
{
    // Keys of 1, 8 and 32 characters are crossed with texts shorter than, equal to and longer than
    // a block, one of them multibyte UTF-8.
    const char* keys[] = {"k", "8charkey", "a longer key of 32 characters!!!"};
    const char* texts[] = {"a", "12345678", "第一章 绪论", "A title that runs over several blocks of eight bytes"};
    for (const char* key : keys)
        for (const char* text : texts) {
            const std::string hex = DesEncryptToHex(std::string_view(text), key);
            EXPECT_EQ(DesDecryptFromHex(hex, key), text) << key << " / " << text;
            char out[128];
            // The C-string form must give the same text back; 128 bytes leaves room over the
            // longest text, which is 52 bytes.
            DesDecryptFromHex(out, hex.c_str(), key);
            EXPECT_STREQ(out, text);
        }
}

TEST(Des, GivesTheBytesItAlwaysGave)
{
    // Two thousand keys and blocks of a fixed sequence, every variant both ways and the triple
    // form both ways: the digest of all outputs, pinned when the cipher read its tables bit group
    // by bit group, holds for any faster form.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    // A fixed-seed xorshift step whose bytes are bits 24 to 31 of the state, so the sequence, and
    // with it the digest, is the same on every run.
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint8_t>(state >> 24);
    };
    std::string all;
    const auto append = [&all](const std::uint8_t* bytes) { all.append(reinterpret_cast<const char*>(bytes), 8); };
    // Each round appends 8 variants times 2 directions plus 2 triple-form blocks, which is 18
    // blocks or 144 bytes; 2000 rounds give 288000 bytes.
    for (int i = 0; i < 2000; ++i) {
        std::uint8_t key[16], in[8], out[8];
        for (auto& b : key)
            b = next();
        for (auto& b : in)
            b = next();
        for (int mask = 0; mask < 8; ++mask) {
            const Des::Variant variant{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
            const auto subkeys = Des::MakeSubkeys(key, variant);
            for (bool decrypt : {false, true}) {
                Des::Block(out, in, subkeys, decrypt, variant);
                append(out);
            }
        }
        for (bool decrypt : {false, true}) {
            // A 16-byte key selects the triple form, and its length is passed explicitly because
            // random key bytes may hold zeros.
            ASSERT_TRUE(DesCrypt(out, in, 8, reinterpret_cast<const char*>(key), 16, decrypt));
            append(out);
        }
    }
    EXPECT_EQ(MD5HexOfBytes(all), "b247e3c5112a6351d305f6c9146a850b");
}
