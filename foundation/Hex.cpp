/*
 * Converts bytes to upper-case hex and back, in two forms: C-string functions that write into
 * caller buffers and NUL-terminate them, and std::string versions. Both forms share the loops in
 * the unnamed namespace, so their output and their reading of bad digits match.
 */
#include "foundation/Hex.h"

#include <algorithm>
#include <cstring>

namespace Tamrovel {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Stored hex comes from HexEncode; a stray character reads as 0 rather than as noise.
int DigitValue(char c)
{
    return std::max(HexDigitValue(c), 0);
}

void EncodeInto(char* out, const unsigned char* data, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i) {
        // Byte 0xA7 becomes 'A' then '7': the shift picks the high nibble, the mask the low.
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 0x0f];
    }
}

void DecodeInto(char* out, const char* hex, std::size_t pairs)
{
    for (std::size_t i = 0; i < pairs; ++i)
        out[i] = static_cast<char>(DigitValue(hex[2 * i]) << 4 | DigitValue(hex[2 * i + 1]));
}

}  // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int HexEncode(char* out, const char* data, int len)
{
    if (!out || !data)
        return 0;
    if (len == 0)
        len = static_cast<int>(std::strlen(data));
    if (len <= 0)
        return 0;
    EncodeInto(out, reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(len));
    out[2 * len] = '\0';
    return 2 * len;
}

int HexDecode(char* out, const char* hex, int len)
{
    if (!out || !hex)
        return 0;
    if (*hex == '\0')
        return 0;
    // For "ABC" this is 1 pair, giving 0xAB; the odd 'C' is dropped.
    const std::size_t pairs = std::strlen(hex) / 2;
    DecodeInto(out, hex, pairs);
    out[pairs] = '\0';
    return static_cast<int>(pairs);
}

int HexToBytes(const char* hex, char* out)
{
    return HexDecode(out, hex, 0);
}

std::string HexEncode(std::string_view bytes)
{
    std::string out(bytes.size() * 2, '\0');
    EncodeInto(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return out;
}

std::string HexDecode(std::string_view hex)
{
    // Sized from the view, not by strlen, so a NUL inside the text is decoded too, as digit 0.
    std::string out(hex.size() / 2, '\0');
    DecodeInto(out.data(), hex.data(), out.size());
    return out;
}

}  // namespace Tamrovel
