/*
 * Checks the big numbers, primes and RSA key behind the request cipher, and the cipher itself: a
 * password digest, a tick count and a random value become a dot-separated base-36 text under a key
 * built from two key texts, and DecryptRequestValue recovers all three. ServerValues carries the
 * two key texts and the start exponent; DefaultServerValues gives the built-in ones and an ini
 * file can override each. Refusals throughout are CRunException.
 */
#include "foundation/BigInt.h"
#include "foundation/Exception.h"
#include "foundation/MD5Digest.h"
#include "foundation/PrimeSieve.h"
#include "foundation/RequestCipher.h"
#include "foundation/RsaPrivateKey.h"
#include "foundation/ServerValues.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tamrovel;

TEST(BigInt, TextNumbersAndSignedDivision)
{
    // Text bytes are read as big-endian base-256 digits, so "AB" is 0x41, 0x42, that is 0x4142,
    // and \xFF counts as 255, not as a negative char.
    EXPECT_TRUE(BigIntFromText("").IsZero());
    EXPECT_EQ(BigIntFromText("AB"), CBigInt(0x4142));
    EXPECT_EQ(BigIntFromText("\xFF\x01"), CBigInt(0xFF01));
    const struct {
        long a, b, q, r;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CBigInt(c.a) / CBigInt(c.b), CBigInt(c.q)) << c.a << "/" << c.b;
        EXPECT_EQ(CBigInt(c.a) % CBigInt(c.b), CBigInt(c.r)) << c.a << "%" << c.b;
    }
    EXPECT_THROW(CBigInt(1) / CBigInt(0), CRunException);
    // Units are 32 bits, lowest first: the value is 1 + 2·2^32 + 3·2^64, and its top unit 3 has 2
    // bits, so 64 + 2 = 66 bits.
    const CBigInt big = CBigInt::FromUnits({1, 2, 3});
    EXPECT_EQ(big.Units(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(big.LowUnit(), 1u);
    EXPECT_EQ(big.BitCount(), 66u);
    // 3 · 4 = 12, which is 1 mod 11.
    EXPECT_EQ(BigModInverse(CBigInt(3), CBigInt(11)), CBigInt(4));
    EXPECT_EQ(BigGcd(CBigInt(12), CBigInt(18)), CBigInt(6));
}

TEST(PrimeSieve, WindowsAndFermatBases)
{
    const CPrimeSieve sieve;
    // The table holds the first 200 primes, 2 through 1223.
    ASSERT_EQ(sieve.Primes().size(), 200u);
    EXPECT_EQ(sieve.Primes().front(), 2u);
    EXPECT_EQ(sieve.Primes().back(), 1223u);
    // The table strikes its own primes, so a start below them only finds a prime above 1223.
    EXPECT_EQ(sieve.FindPrime(CBigInt(24)), CBigInt(1229));

    // 341 = 11 · 31 and 561 = 3 · 11 · 17; both must be refused, so the test cannot rest on base 2
    // alone.
    EXPECT_FALSE(IsProbablePrime(CBigInt(341)));  // passes base 2 only
    EXPECT_FALSE(IsProbablePrime(CBigInt(561)));
    EXPECT_TRUE(IsProbablePrime(CBigInt(1229)));

    const CBigInt start = BigIntFromText("Tamrovel#Key-1");
    const CBigInt prime = sieve.FindPrime(start);
    // The expected value comes from GMP directly: the next prime after start − 1 is the smallest
    // prime at or above start.
    CBigInt expected;
    mpz_sub_ui(expected.Raw(), start.Raw(), 1);
    mpz_nextprime(expected.Raw(), expected.Raw());
    EXPECT_EQ(prime, expected);
}

TEST(RequestCipher, Base36Texts)
{
    // 4294967295 is 2^32 − 1, the largest 32-bit value, and takes 7 base-36 digits, so out[8] has
    // room for the terminator.
    const std::pair<unsigned, const char*> cases[] = {{0, "0"}, {35, "Z"}, {36, "10"}, {4294967295u, "1Z141Z3"}};
    for (const auto& [value, text] : cases) {
        char out[8];
        UIntToBase36(value, out);
        EXPECT_STREQ(out, text);
        EXPECT_EQ(Base36ToUInt(text), value);
    }
    EXPECT_EQ(Base36ToUInt("1-0 z"), 36u);  // other characters, lower case included, are skipped
    char text[8] = "BC";
    // PrependChar shifts the text one place right inside the buffer, which must have room for one
    // more character.
    PrependChar(text, 'A');
    EXPECT_STREQ(text, "ABC");
}

TEST(RequestCipher, DigestSplitsIntoFiveChunks)
{
    unsigned out[5];
    // The 32 hex digits are cut into four chunks of 7 and a last chunk of 4 (4 · 7 + 4 = 32); an
    // empty digest leaves all five at zero.
    SplitHexDigest("0123456789abcdef0123456789abcdef", out);
    EXPECT_EQ(out[0], 0x0123456u);
    EXPECT_EQ(out[1], 0x789abcdu);
    EXPECT_EQ(out[2], 0xef01234u);
    EXPECT_EQ(out[3], 0x56789abu);
    EXPECT_EQ(out[4], 0xcdefu);
    SplitHexDigest("", out);
    for (unsigned chunk : out)
        EXPECT_EQ(chunk, 0u);
    // Each unit is written in base 36, lowest first, joined by the separator, so 35 and 36 give
    // Z.10; zero has no units and gives empty text.
    EXPECT_EQ(UnitsToText(CBigInt::FromUnits({35, 36}), '.'), "Z.10");
    EXPECT_EQ(UnitsToText(CBigInt(0), '.'), "");
}

TEST(RequestCipher, KeyPairDoesNotDependOnTheOrderOfTheTexts)
{
    CRsaPrivateKey a, b;
    // Swapping the two texts gives the same modulus and exponent, with the primes ordered so that
    // p < q.
    a.Create("Tamrovel#Key-1", "Course!Mgr@207", 65537);
    b.Create("Course!Mgr@207", "Tamrovel#Key-1", 65537);
    EXPECT_EQ(a.m_m, b.m_m);
    EXPECT_EQ(a.m_e, b.m_e);
    EXPECT_LT(a.m_p, a.m_q);
    EXPECT_GT(a.m_m.BitCount(), 207u);
    // e must be coprime to p − 1 and q − 1, so an inverse d modulo (p − 1)(q − 1) exists.
    EXPECT_EQ(BigGcd(a.m_e, a.m_p - CBigInt(1)), CBigInt(1));
    EXPECT_EQ(BigGcd(a.m_e, a.m_q - CBigInt(1)), CBigInt(1));

    // The two-prime form gives c^d mod m.
    const CBigInt c = BigIntFromText("any number");
    const CBigInt d = BigModInverse(a.m_e, (a.m_p - CBigInt(1)) * (a.m_q - CBigInt(1)));
    EXPECT_EQ(a.Decrypt(c), BigModPower(c, d, a.m_m));
    // Encrypt with e undoes Decrypt, since e and d are inverse.
    EXPECT_EQ(a.Encrypt(a.Decrypt(c)), c);

    CRsaPrivateKey same;
    // One text twice would give p equal to q, so Create throws.
    EXPECT_THROW(same.Create("Tamrovel#Key-1", "Tamrovel#Key-1", 65537), CRunException);
}

TEST(RequestCipher, ServerRecoversDigestTickAndRandom)
{
    const ServerValues& values = DefaultServerValues();
    const std::string digest = MakeMD5Hex(std::string("secret"));
    const std::string text = EncryptRequestValue(digest, 123456789u, 32767u, values);
    // The text holds only upper-case base-36 digits and dots.
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ."), std::string::npos) << text;

    const RequestValue back = DecryptRequestValue(text, values);
    EXPECT_EQ(back.md5Hex, digest);
    EXPECT_EQ(back.tickCount, 123456789u);
    EXPECT_EQ(back.randomValue, 32767u);

    // Swapped texts give the same output; the C form gives the same text.
    EXPECT_EQ(EncryptRequestValue(digest, 123456789u, 32767u, values.requestKeyText2, values.requestKeyText1,
                                  values.requestStartExponent),
              text);
    // The C form writes into the caller's buffer; the 64 bytes here hold the 50-character text
    // below and its terminator.
    char out[64];
    EncryptRequestPassword(digest.c_str(), 123456789u, 32767u, out, values.requestKeyText1.c_str(),
                           values.requestKeyText2.c_str());
    EXPECT_STREQ(out, text.c_str());

    // An empty password sends an empty digest, which reads as zeros.
    EXPECT_EQ(DecryptRequestValue(EncryptRequestValue("", 1, 2, values), values).md5Hex, std::string(32, '0'));
}

TEST(RequestCipher, PinnedValueOfTheBuiltInKeys)
{
    // A change to the default key texts, the exponent or the encoding changes this pinned text.
    EXPECT_EQ(EncryptRequestValue("0cc175b9c0f1b6a831c399e269772661", 1000, 42, DefaultServerValues()),
              "JE4TSF.8LRFLB.PGJTP9.1H9QV8Q.1F6H5US.JB64DO.50RKDO");
}

TEST(RequestCipher, BadValuesAndShortKeysAreRefused)
{
    const ServerValues& values = DefaultServerValues();
    // A valid text has seven fields, as the pinned one shows. An empty field is refused, as are
    // eight Z digits, which exceed 32 bits since 36^8 > 2^32, and texts with nine or two fields.
    for (const char* bad : {"abc", "1..2", "ZZZZZZZZ", "1.2.3.4.5.6.7.8.9", "1.2"})
        EXPECT_THROW(DecryptRequestValue(bad, values), CRunException) << bad;
    // Key texts as short as ab and cd are refused before any key is built.
    EXPECT_THROW(EncryptRequestValue("0cc175b9c0f1b6a831c399e269772661", 1, 2, "ab", "cd", 65537), CRunException);
}

TEST(ServerValues, AppInfoOverridesEachValue)
{
    Testing::CTempFolder folder;
    // A missing ini file gives the default values without an error.
    EXPECT_EQ(LoadServerValues(folder / "missing.ini").requestKeyText1, DefaultServerValues().requestKeyText1);

    const auto ini = folder.Write("AppInfo.ini",
                                  "[ServerValues]\r\nRequestKeyText2=Another14Chars\r\nRequestStartExponent=17\r\n");
    const ServerValues values = LoadServerValues(ini);
    EXPECT_EQ(values.requestKeyText1, DefaultServerValues().requestKeyText1);
    EXPECT_EQ(values.requestKeyText2, "Another14Chars");
    EXPECT_EQ(values.requestStartExponent, 17u);

    const auto bad = folder.Write("Bad.ini", "[ServerValues]\r\nRequestKeyText1=short\r\n");
    try {
        LoadServerValues(bad);
        FAIL() << "no exception";
    } catch (const CRunException& error) {
        EXPECT_NE(std::string(error.what()).find("RequestKeyText1"), std::string::npos);
        // The error names the key but leaves its value out of the message.
        EXPECT_EQ(std::string(error.what()).find("short"), std::string::npos) << "the value is not shown";
    }
    const auto even = folder.Write("Even.ini", "[ServerValues]\r\nRequestStartExponent=16\r\n");
    // An even start exponent is refused.
    EXPECT_THROW(LoadServerValues(even), CRunException);
}
