/*
 * Computes MD5 digests incrementally. Init sets the four state words and zeroes the bit count.
 * Update buffers input and runs Transform on each full 64-byte block. Final pads the input,
 * appends the little-endian bit count and emits the state as 16 bytes. Compute chains the three
 * over one or more copies of the input, and the free functions wrap it to give 32 lower-case hex
 * digits. The state, count and buffer are shared by these calls, so Final must come after the last
 * Update, and Init must run again before the context is reused.
 */
#include "foundation/MD5Digest.h"

#include <cstdio>
#include <cstring>

namespace Tamrovel {

namespace {

// One additive constant per step of Transform, indexed by the step number i from 0 to 63.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation amounts: the row is the round (i / 16) and the column is i % 4, so each round cycles
// through its own four shifts.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n is always taken from kShift, between 4 and 23, so neither shift reaches 32.
std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Writes each 32-bit word as four bytes, least significant first; len counts bytes and is a
// multiple of 4 in both calls, e.g. 8 for the two count words.
void Encode(std::uint8_t* out, const std::uint32_t* in, unsigned len)
{
    for (unsigned i = 0, j = 0; j < len; ++i, j += 4) {
        out[j] = static_cast<std::uint8_t>(in[i]);
        out[j + 1] = static_cast<std::uint8_t>(in[i] >> 8);
        out[j + 2] = static_cast<std::uint8_t>(in[i] >> 16);
        out[j + 3] = static_cast<std::uint8_t>(in[i] >> 24);
    }
}

// A size of 3 fits two digits and a NUL; each NUL is overwritten by the next pair, so out needs 33
// bytes and ends NUL-terminated.
void WriteHex(char* out, const std::uint8_t digest[16])
{
    for (int i = 0; i < 16; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
}

}  // namespace

void CMD5Digest::Init()
{
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void CMD5Digest::Update(const char* data, unsigned len)
{
    const auto* input = reinterpret_cast<const std::uint8_t*>(data);
    // Bytes already waiting in the buffer: the bit count over 8, modulo 64. After 70 bytes the
    // count is 560 and index is 6.
    unsigned index = (m_count[0] >> 3) & 0x3f;
    const std::uint32_t bits = static_cast<std::uint32_t>(len) << 3;
    // The bit count spans two words: a carry out of the low word shows as the sum wrapping below
    // bits, and len >> 29 adds the high bits of len * 8 that the 32-bit shift dropped.
    m_count[0] += bits;
    if (m_count[0] < bits)
        ++m_count[1];
    m_count[1] += static_cast<std::uint32_t>(len >> 29);

    const unsigned partLen = 64 - index;
    unsigned i = 0;
    // With index 6 and len 100, partLen is 58: the buffer is completed and transformed, i becomes
    // 58, no whole block follows, and the last 42 bytes go to the buffer start.
    if (len >= partLen) {
        std::memcpy(m_buffer + index, input, partLen);
        Transform(m_buffer);
        for (i = partLen; i + 63 < len; i += 64)
            Transform(input + i);
        index = 0;
    }
    std::memcpy(m_buffer + index, input + i, len - i);
}

void CMD5Digest::Final(std::uint8_t digest[16])
{
    static const std::uint8_t padding[64] = {0x80};
    std::uint8_t bits[8];
    // The count is captured before padding, because the Update calls below add to m_count.
    Encode(bits, m_count, 8);
    const unsigned index = (m_count[0] >> 3) & 0x3f;
    // Pads the buffered length to 56 mod 64, leaving room for the 8-byte count: index 50 pads 6,
    // and index 60 pads 60 to reach 120.
    const unsigned padLen = index < 56 ? 56 - index : 120 - index;
    Update(reinterpret_cast<const char*>(padding), padLen);
    // These 8 bytes complete the final block, so this Update runs the last Transform.
    Update(reinterpret_cast<const char*>(bits), 8);
    Encode(digest, m_state, 16);
    // After this the context is zeroed, so another digest needs Init first.
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_count, 0, sizeof m_count);
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void CMD5Digest::Transform(const std::uint8_t block[64])
{
    std::uint32_t x[16];
    // Decodes the block little-endian into 16 words.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<std::uint32_t>(block[4 * i]) | static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 16 | static_cast<std::uint32_t>(block[4 * i + 3]) << 24;

    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f;
        int k;
        // Each round has its own mixing function and word order: in order, then stepping by 5 from
        // 1, by 3 from 5, and by 7 from 0.
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const std::uint32_t next = b + RotateLeft(a + f + x[k] + kSine[i], kShift[round][i % 4]);
        // The registers rotate each step, with the new value entering at b.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    std::memset(x, 0, sizeof x);
}

// The repeat copies are hashed as one stream; repeat 0 gives the digest of empty input.
void CMD5Digest::Compute(const char* data, int len, std::uint8_t digest[16], int repeat)
{
    Init();
    for (int i = 0; i < repeat; ++i)
        Update(data, static_cast<unsigned>(len));
    Final(digest);
}

int MD5HexDigest(char* out, const char* text, int len)
{
    if (!out || !text)
        return 0;
    if (len == 0)
        len = static_cast<int>(std::strlen(text));
    // An empty text returns here, before out is written.
    if (len == 0)
        return 0;
    std::uint8_t digest[16];
    CMD5Digest context;
    context.Compute(text, static_cast<int>(std::strlen(text)), digest, 1);
    WriteHex(out, digest);
    return 32;
}

void MakeMD5Hex(const char* text, char* out)
{
    MD5HexDigest(out, text, 0);
}

std::string MakeMD5Hex(const std::string& text)
{
    // Zero-filled so that an empty text, which leaves out untouched, yields "".
    char out[33] = {};
    MD5HexDigest(out, text.c_str(), 0);
    return out;
}

std::string MD5HexOfBytes(std::string_view bytes)
{
    std::uint8_t digest[16];
    CMD5Digest context;
    context.Compute(bytes.data(), static_cast<int>(bytes.size()), digest, 1);
    // WriteHex also writes a NUL into the 33rd byte; the string takes only the 32 digits.
    char out[33];
    WriteHex(out, digest);
    return std::string(out, 32);
}

}  // namespace Tamrovel
