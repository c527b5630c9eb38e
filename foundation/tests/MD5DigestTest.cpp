/*
 * Checks the MD5 helpers against known digests through each entry point, and through a CMD5Digest
 * context fed in uneven pieces. It then checks the hex codec and the byte scrambler. Most cases
 * probe edges: empty or null input, a length of 0 meaning the text up to its terminator, and round
 * trips under extreme parameters.
 */
#include "foundation/Hex.h"
#include "foundation/MD5Digest.h"
#include "foundation/Scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Tamrovel;

TEST(MD5Digest, Rfc1321TestSuite)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        char out[33];
        MakeMD5Hex(text, out);
        EXPECT_STREQ(out, digest) << text;
        // The std::string overload must give the same lowercase digest as the buffer version
        // above.
        EXPECT_EQ(MakeMD5Hex(std::string(text)), digest);
    }
    EXPECT_EQ(MD5HexOfBytes(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5Digest, EmptyTextWritesNothingAndLenOnlyPassesTheCheck)
{
    char out[33] = "untouched";
    // An empty text with a length of 0 returns 0 and leaves the 33-byte buffer exactly as it was.
    EXPECT_EQ(MD5HexDigest(out, "", 0), 0);
    EXPECT_STREQ(out, "untouched");
    // A null output or a null text is refused with 0, whatever the length.
    EXPECT_EQ(MD5HexDigest(nullptr, "abc", 0), 0);
    EXPECT_EQ(MD5HexDigest(out, nullptr, 3), 0);
    EXPECT_EQ(MakeMD5Hex(std::string()), "");
    // A given length does not cut the input: the whole text is digested.
    EXPECT_EQ(MD5HexDigest(out, "abc", 1), 32);
    EXPECT_STREQ(out, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Digest, UpdateInPiecesAndRepeatMatchOneBlock)
{
    const std::string text(1000, 'x');
    CMD5Digest context;
    context.Init();
    // The first two calls, 1 + 63 bytes, fill exactly one 64-byte MD5 block between them. The last
    // 936 bytes leave a partial block for Final to pad.
    context.Update(text.data(), 1);
    context.Update(text.data() + 1, 63);
    context.Update(text.data() + 64, 936);
    std::uint8_t pieces[16], repeated[16];
    context.Final(pieces);
    // Compute digests the one-byte text repeated 1000 times, which must equal the 1000 'x' bytes
    // fed in pieces above.
    context.Compute("x", 1, repeated, 1000);
    EXPECT_EQ(0, std::memcmp(pieces, repeated, 16));
    // HexEncode gives uppercase digits, unlike the lowercase MD5 hex helpers.
    EXPECT_EQ(HexEncode(std::string_view(reinterpret_cast<char*>(pieces), 16)), "398533D48111E9F664B1F64CB10C4B63");
}

// Each thread writes only its own slot of results, so a wrong digest can only come from state
// shared between digest calls.
TEST(MD5Digest, ContextsOnManyThreadsDoNotDisturbEachOther)
{
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] {
            for (int n = 0; n < 2000; ++n)
                results[i] = MakeMD5Hex(std::string("message digest"));
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Hex, EncodeAndDecode)
{
    char out[8];
    // A length of 0 encodes up to the terminating NUL: the 2 bytes give 4 digits, returned as 4,
    // followed by a terminator.
    EXPECT_EQ(HexEncode(out, "\x0A\xFF", 0), 4);
    EXPECT_STREQ(out, "0AFF");
    EXPECT_EQ(HexDecode(out, "0AFF", 0), 2);
    EXPECT_EQ(std::string(out, 3), std::string("\x0A\xFF\0", 3));
    // With an odd count of digits the lone last digit is dropped, so "0AF" decodes to the single
    // byte 0x0A.
    EXPECT_EQ(HexToBytes("0AF", out), 1);
    EXPECT_EQ(std::string(out, 2), std::string("\x0A\0", 2));
    std::strcpy(out, "keep");
    EXPECT_EQ(HexDecode(out, "", 0), 0);
    EXPECT_EQ(HexEncode(out, "", 0), 0);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(HexEncode(std::string_view("\0\x10", 2)), "0010");
    EXPECT_EQ(HexDecode(std::string_view("0010")), std::string("\0\x10", 2));
}

TEST(Scrambler, KeyZeroKeepsTheFirstByteAndEveryParameterSetRoundTrips)
{
    const std::uint8_t input[] = "课程标题 Course 1";
    const int len = static_cast<int>(sizeof input - 1);
    std::uint8_t scrambled[64], restored[64];
    // As with HexEncode, a length of 0 means the input up to its terminator, so the call returns
    // len. Key 0 leaves the first byte as it was while later bytes change.
    EXPECT_EQ(ScrambleBytes(scrambled, input, 0, 0, 52845, 22719), len);
    EXPECT_EQ(scrambled[0], input[0]);
    EXPECT_NE(0, std::memcmp(scrambled, input, len));
    EXPECT_EQ(scrambled[len], 0);

    const struct {
        int key;
        unsigned mult, add;
    } params[] = {{0, 0, 0}, {0x1234, 52845, 22719}, {-1, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0x7FFF0000, 3, 65535}};
    for (const auto& p : params) {
        ScrambleBytes(scrambled, input, len, p.key, p.mult, p.add);
        EXPECT_EQ(DescrambleBytes(restored, scrambled, len, p.key, p.mult, p.add), len);
        EXPECT_EQ(0, std::memcmp(restored, input, len + 1)) << p.key;
    }
    ScrambleBytes(scrambled, input, len, 77, kScrambleMultiplier, kScrambleAddend);
    EXPECT_EQ(Descramble(scrambled, len, restored, 77), len);
    EXPECT_EQ(0, std::memcmp(restored, input, len));
}

TEST(Scrambler, EmptyOrNullInputWritesNothing)
{
    std::uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(ScrambleBytes(out, reinterpret_cast<const std::uint8_t*>(""), 0, 1, 2, 3), 0);
    // A null source returns 0 even with a length of 3, and out keeps its 9s.
    EXPECT_EQ(DescrambleBytes(out, nullptr, 3, 1, 2, 3), 0);
    EXPECT_EQ(out[0], 9);
}
