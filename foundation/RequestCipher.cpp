/*
 * Packs a 32-digit MD5 hex, a tick count and a random value into a seven-unit big number. It
 * applies the private operation of the key that CRsaPrivateKey::Create builds from two key texts,
 * and writes the result's 32-bit units in base 36 joined by dots. DecryptRequestValue reverses
 * this: it parses the dotted units, applies the public exponent of the same key, and rebuilds the
 * hex and the two numbers from the seven units. The C-string forms wrap the std::string ones and
 * copy the text out together with its NUL.
 */
#include "foundation/RequestCipher.h"

#include "foundation/Exception.h"
#include "foundation/RsaPrivateKey.h"
#include "foundation/ServerValues.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Tamrovel {

namespace {

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Reads up to count hex digits from position first, stopping at the text's end or at the first
// non-hex character; seven digits fit in 28 bits, and "00000ff" gives 255.
unsigned ReadHexChunk(const char* hex, std::size_t available, std::size_t first, std::size_t count)
{
    unsigned value = 0;
    for (std::size_t i = first; i < first + count && i < available; ++i) {
        const char c = hex[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

CBigInt PackRequest(std::string_view md5Hex32, unsigned tickCount, unsigned randomValue)
{
    // Only the first 32 characters count; a shorter text leaves its missing chunks at zero.
    const std::string hex(md5Hex32.substr(0, 32));
    unsigned chunks[5];
    SplitHexDigest(hex.c_str(), chunks);
    // The units go in the same order that Units() gives them back, which DecryptRequestValue
    // relies on to find the chunks at x[0] to x[4], the tick at x[5] and the random value at x[6].
    return CBigInt::FromUnits({chunks[0], chunks[1], chunks[2], chunks[3], chunks[4], tickCount, randomValue});
}

CRsaPrivateKey MakeKey(const std::string& keyText1, const std::string& keyText2, unsigned long startExponent)
{
    CRsaPrivateKey key;
    key.Create(keyText1.c_str(), keyText2.c_str(), startExponent);
    return key;
}

}  // namespace

// Shifts the whole text one byte to the right, terminator included, so the buffer needs strlen + 2
// bytes.
void PrependChar(char* text, char ch)
{
    const std::size_t len = std::strlen(text);
    std::memmove(text + 1, text, len + 1);
    text[0] = ch;
}

// Digits come out least significant first, so each one is prepended: 100 gives 'S' (28), then '2'
// in front, "2S" = 2 * 36 + 28; the do-while makes 0 give "0".
void UIntToBase36(unsigned v, char* out)
{
    out[0] = '\0';
    do {
        PrependChar(out, kBase36[v % 36]);
        v /= 36;
    } while (v != 0);
}

std::string UIntToBase36(unsigned v)
{
    // 2^32 - 1 needs seven base-36 digits (36^7 is above it), so eight bytes hold any value with
    // its NUL.
    char out[8];
    UIntToBase36(v, out);
    return out;
}

unsigned Base36ToUInt(const char* text)
{
    unsigned value = 0;
    // Lower-case letters are skipped like any other non-digit and are not read as digits.
    for (const char* p = text; p && *p; ++p) {
        if (*p >= '0' && *p <= '9')
            value = value * 36 + static_cast<unsigned>(*p - '0');
        else if (*p >= 'A' && *p <= 'Z')
            value = value * 36 + static_cast<unsigned>(*p - 'A' + 10);
    }
    return value;
}

void SplitHexDigest(const char* hex32, unsigned out[5])
{
    // A null text reads as empty, which gives five zeros.
    const std::size_t available = hex32 ? std::strlen(hex32) : 0;
    out[0] = ReadHexChunk(hex32, available, 0, 7);
    out[1] = ReadHexChunk(hex32, available, 7, 7);
    out[2] = ReadHexChunk(hex32, available, 14, 7);
    out[3] = ReadHexChunk(hex32, available, 21, 7);
    out[4] = ReadHexChunk(hex32, available, 28, 4);
}

std::string UnitsToText(const CBigInt& n, char sep)
{
    std::string text;
    for (std::uint32_t unit : n.Units()) {
        if (!text.empty())
            text += sep;
        text += UIntToBase36(unit);
    }
    return text;
}

void UnitsToText(const CBigInt& n, char* out, char sep)
{
    const std::string text = UnitsToText(n, sep);
    // The terminator is copied too, so out needs text.size() + 1 bytes.
    std::memcpy(out, text.c_str(), text.size() + 1);
}

std::string EncryptRequestValue(std::string_view md5Hex32, unsigned tickCount, unsigned randomValue,
                                const std::string& keyText1, const std::string& keyText2, unsigned long startExponent)
{
    const CBigInt x = PackRequest(md5Hex32, tickCount, randomValue);
    // The key is rebuilt on every call, including both prime searches.
    const CRsaPrivateKey key = MakeKey(keyText1, keyText2, startExponent);
    // A modulus not above the packed number would lose it; 14-character texts always clear this.
    if (Compare(x, key.m_m) >= 0)
        throw CRunException("请求密码的密钥文字太短");
    // The private operation is applied here, so the public Encrypt in DecryptRequestValue undoes
    // it.
    return UnitsToText(key.Decrypt(x), '.');
}

std::string EncryptRequestValue(std::string_view md5Hex32, unsigned tickCount, unsigned randomValue,
                                const ServerValues& values)
{
    return EncryptRequestValue(md5Hex32, tickCount, randomValue, values.requestKeyText1, values.requestKeyText2,
                               values.requestStartExponent);
}

void EncryptRequestValue(char* out, const char* md5Hex32, unsigned tickCount, unsigned randomValue,
                         const char* keyText1, const char* keyText2)
{
    // Null arguments read as empty texts, and the start exponent is always the built-in one, never
    // one from AppInfo.ini.
    const std::string text = EncryptRequestValue(md5Hex32 ? md5Hex32 : "", tickCount, randomValue,
                                                 keyText1 ? keyText1 : "", keyText2 ? keyText2 : "",
                                                 DefaultServerValues().requestStartExponent);
    std::memcpy(out, text.c_str(), text.size() + 1);
}

void EncryptRequestPassword(const char* md5Hex32, unsigned tickCount, unsigned randomValue, char* out,
                            const char* keyText1, const char* keyText2)
{
    // Same as the C form above, with out moved to the fourth argument.
    EncryptRequestValue(out, md5Hex32, tickCount, randomValue, keyText1, keyText2);
}

RequestValue DecryptRequestValue(std::string_view text, const ServerValues& values)
{
    std::vector<std::uint32_t> units;
    std::size_t start = 0;
    // Splits the text on dots; an empty text gives no units. Each piece must be 1 to 7 upper-case
    // base-36 digits, so "A..B" or a trailing dot throws.
    while (start <= text.size() && !text.empty()) {
        const auto dot = text.find('.', start);
        const std::string piece(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (piece.empty() || piece.size() > 7 || piece.find_first_not_of(kBase36) != std::string::npos)
            throw CRunException("请求密码的格式无效");
        units.push_back(Base36ToUInt(piece.c_str()));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // The CRsaPrivateKey is sliced to its public half, and only m and e are kept.
    CRsaPublicKey key = MakeKey(values.requestKeyText1, values.requestKeyText2, values.requestStartExponent);
    const CBigInt y = CBigInt::FromUnits(units);
    // A number not below the modulus cannot be a result of Decrypt, whose results lie in 0 to m -
    // 1.
    if (Compare(y, key.m_m) >= 0)
        throw CRunException("请求密码的格式无效");
    std::vector<std::uint32_t> x = key.Encrypt(y).Units();
    if (x.size() > 7)
        throw CRunException("请求密码的格式无效");
    // Units() leaves off high zero units, so the vector is padded back to the seven packed units.
    x.resize(7, 0);
    // The first four chunks held 28 bits and the fifth 16, as SplitHexDigest read them; a wider
    // unit means the text was not made with these keys.
    if (x[0] >> 28 || x[1] >> 28 || x[2] >> 28 || x[3] >> 28 || x[4] >> 16)
        throw CRunException("请求密码的格式无效");
    char hex[33];
    // %07x and %04x give 7 + 7 + 7 + 7 + 4 = 32 lower-case digits, and the zero padding restores
    // leading zeros that the numbers lost.
    std::snprintf(hex, sizeof hex, "%07x%07x%07x%07x%04x", x[0], x[1], x[2], x[3], x[4]);
    return RequestValue{hex, x[5], x[6]};
}

}  // namespace Tamrovel
