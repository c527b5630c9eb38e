/*
 * Enciphers blocks with DES, either in its stored variant or in FIPS 46 form, and wraps that in
 * C-string and std::string entry points for padded texts and hex texts. Every permutation is
 * precomputed into per-byte lookup tables (Tables), one set for each bit-order variant, each set
 * built on first use. MakeSubkeys turns a key into sixteen subkeys with those tables. Block or
 * TripleBlock then runs the initial permutation, the Feistel rounds and the final permutation on
 * one block. DesCrypt walks a buffer block by block in codebook mode, CryptText adds zero padding
 * and a closing NUL, and the hex forms pass through HexEncode and HexDecode.
 */
#include "foundation/Des.h"

#include "foundation/Hex.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Tamrovel {

namespace Des {

namespace {

// The permutation tables, kIP through kPC2 and kP, number bits from 1, and every reader subtracts
// one; kShifts and kSBox are read as plain values.
constexpr std::uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t kIPInverse[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                         38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                         36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                         34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                   35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                   46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The rotation of the C and D key halves before each of the sixteen rounds, in round order; the
// rotations add up because MakeSubkeys keeps c and d from round to round.
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each S-box is stored as four rows of sixteen and read as kSBox[j][16 * row + column]; the Tables
// constructor works out the row and column from a six-bit group.
constexpr std::uint8_t kSBox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

// Blocks, halves and subkeys are words in which table bit n sits at bit n - 1. Every permutation
// is a lookup per input byte, built once; the bit order inside raw block and key bytes is folded
// into the tables that read or write them. The expansion E needs no table: its six-bit group j is
// bits 4j to 4j + 5 of the half rotated left by one (RoundFunction).
struct Tables {
    // Eight chunks, one per input byte, whose looked-up words Apply ORs together. Each Tables
    // holds 64 KiB in all (16384 bytes for each of ip, ipInverse and pc1, 14336 for pc2, 2048 for
    // sp), which is why the sets live in static storage.
    std::uint64_t ip[8][256];
    std::uint64_t ipInverse[8][256];
    std::uint64_t pc1[8][256];
    // Seven chunks, because its input is the 56-bit word C | D << 28.
    std::uint64_t pc2[7][256];
    std::uint32_t sp[8][64];  // S-box j of a six-bit group, followed by P

    Tables(bool lsbFirstBits, bool lsbFirstSBoxOutput)
    {
        // Where table bit n + 1 lies in a word loaded from raw bytes: in byte n / 8, counted
        // inside that byte from bit 0 or from bit 7. For n = 9, LSB-first order gives word bit 9
        // and FIPS order gives 8 + 6 = 14.
        const auto raw = [lsbFirstBits](int n) { return n / 8 * 8 + (lsbFirstBits ? n % 8 : 7 - n % 8); };
        const auto same = [](int n) { return n; };
        // Raw positions are used only on the side that touches bytes: the inputs of ip and pc1
        // (block and key bytes) and the output of ipInverse (the bytes Store writes); pc2 both
        // reads and writes internal words.
        Build(ip, kIP, 64, raw, same);
        Build(ipInverse, kIPInverse, 64, same, raw);
        Build(pc1, kPC1, 56, raw, same);
        Build(pc2, kPC2, 48, same, same);
        for (int j = 0; j < 8; ++j) {
            for (int v = 0; v < 64; ++v) {
                // Bit 0 of v is the group's first bit and bit 5 its sixth. The two outer bits pick
                // the row, and bits 1 to 4, the first one most significant, pick the column. For v
                // = 1 the row is 2 and the column 0, so the entry is 32.
                const int row = 2 * (v & 1) + (v >> 5 & 1);
                const int column = 8 * (v >> 1 & 1) + 4 * (v >> 2 & 1) + 2 * (v >> 3 & 1) + (v >> 4 & 1);
                const int value = kSBox[j][16 * row + column];
                std::uint32_t substituted = 0;
                // The four output bits go to word bits 4j to 4j + 3. In FIPS order word bit 4j
                // takes the value's most significant bit; in the stored order it takes the least
                // significant one.
                for (int k = 0; k < 4; ++k)
                    substituted |= static_cast<std::uint32_t>(value >> (lsbFirstSBoxOutput ? k : 3 - k) & 1)
                                   << (4 * j + k);
                std::uint32_t permuted = 0;
                // P then moves pre-P bit kP[i] - 1 to bit i, so sp[j][v] is the finished
                // contribution of S-box j and RoundFunction only has to OR eight entries.
                for (int i = 0; i < 32; ++i)
                    permuted |= (substituted >> (kP[i] - 1) & 1) << i;
                sp[j][v] = permuted;
            }
        }
    }

    // Output bit i takes input bit table[i] - 1; inPos and outPos say where a bit number sits
    // in the word read and written.
    template <std::size_t Chunks, class InPos, class OutPos>
    static void Build(std::uint64_t (&lookup)[Chunks][256], const std::uint8_t* table, int count, InPos inPos,
                      OutPos outPos)
    {
        // Every entry must start at zero, because the loop below only ORs bits in.
        std::memset(lookup, 0, sizeof lookup);
        for (int i = 0; i < count; ++i) {
            const int from = inPos(table[i] - 1);
            // Every byte value that has the source bit set gets output bit i, in the chunk of the
            // byte that holds that bit, so each chunk's table answers fully for its byte whatever
            // the other bytes hold.
            for (int v = 0; v < 256; ++v)
                if (v >> (from % 8) & 1)
                    lookup[from / 8][v] |= std::uint64_t{1} << outPos(i);
        }
    }
};

// Permutes x by splitting it into Chunks bytes, lowest first, and ORing their looked-up words.
// This works because Build takes each output bit from exactly one input bit.
template <std::size_t Chunks>
std::uint64_t Apply(const std::uint64_t (&lookup)[Chunks][256], std::uint64_t x)
{
    std::uint64_t out = 0;
    for (std::size_t c = 0; c < Chunks; ++c)
        out |= lookup[c][x >> (8 * c) & 0xff];
    return out;
}

// One Tables for each combination of the two bit-order flags, each a function-local static built
// by the first call that needs it. C++ makes that first construction thread-safe, and later calls
// only read. swapAfterLastRound does not change the tables, so it is not checked here.
const Tables& TablesFor(const Variant& variant)
{
    if (variant.lsbFirstBits && variant.lsbFirstSBoxOutput) {
        static const Tables stored(true, true);
        return stored;
    }
    if (variant.lsbFirstBits) {
        static const Tables tables(true, false);
        return tables;
    }
    if (variant.lsbFirstSBoxOutput) {
        static const Tables tables(false, true);
        return tables;
    }
    static const Tables fips(false, false);
    return fips;
}

// Byte c becomes bits 8c to 8c + 7, the byte order that the raw-position lambda in Tables assumes.
std::uint64_t Load(const std::uint8_t bytes[8])
{
    std::uint64_t word = 0;
    for (int c = 0; c < 8; ++c)
        word |= std::uint64_t{bytes[c]} << (8 * c);
    return word;
}

// f(R, K): E's group j of R (R bits 4j - 1 to 4j + 4, counted from 0 and around) is bits 4j to
// 4j + 5 of R rotated left by one; the last group wraps around the word.
std::uint32_t RoundFunction(const Tables& t, std::uint32_t r, std::uint64_t k)
{
    // For group 0, e bits 0 to 5 are r bits 31 and 0 to 4, which are table bits 32 and 1 to 5.
    const std::uint32_t e = r << 1 | r >> 31;
    // Subkey bits 6j to 6j + 5 line up with group j, and & 0x3f keeps six bits after both shifts.
    const auto group = [&](int j) { return (e >> (4 * j) ^ static_cast<std::uint32_t>(k >> (6 * j))) & 0x3f; };
    return t.sp[0][group(0)] | t.sp[1][group(1)] | t.sp[2][group(2)] | t.sp[3][group(3)] | t.sp[4][group(4)] |
           t.sp[5][group(5)] | t.sp[6][group(6)] |
           t.sp[7][((e >> 28 | e << 4) ^ static_cast<std::uint32_t>(k >> 42)) & 0x3f];
}

// For by = 1, a half holding only bit 0 (table bit 1) comes out with only bit 27 (table bit 28)
// set; the mask drops whatever the left shift pushes above bit 27.
std::uint32_t RotateLeft28(std::uint32_t half, int by)
{
    // Bit n - 1 holds half bit n, so a left rotation of the bit sequence is a right shift.
    return (half >> by | half << (28 - by)) & 0x0fffffff;
}

}  // namespace

// PC1 maps the eight key bytes to 56 bits: the low 28 form C and the high 28 form D. Each round
// rotates both halves, and PC2 draws the 48-bit subkey from C | D << 28, so subkey i depends on
// the shifts of rounds 0 to i.
Subkeys MakeSubkeys(const std::uint8_t key[8], const Variant& variant)
{
    const Tables& t = TablesFor(variant);
    const std::uint64_t cd = Apply(t.pc1, Load(key));
    auto c = static_cast<std::uint32_t>(cd & 0x0fffffff), d = static_cast<std::uint32_t>(cd >> 28);
    Subkeys subkeys{};
    for (int i = 0; i < 16; ++i) {
        c = RotateLeft28(c, kShifts[i]);
        d = RotateLeft28(d, kShifts[i]);
        subkeys[i] = Apply(t.pc2, c | std::uint64_t{d} << 28);
    }
    return subkeys;
}

namespace {

// The sixteen rounds on the halves of a permuted block; the halves come out in the order the
// final permutation reads them.
void Rounds(const Tables& t, std::uint32_t& l, std::uint32_t& r, const Subkeys& subkeys, bool decrypt,
            bool swapAfterLastRound)
{
    // The stored variant, which has no final exchange, encrypts in this branch and decrypts in the
    // other; the FIPS form takes this branch both ways and swaps the halves at the end.
    if (swapAfterLastRound || !decrypt) {
        // Feistel rounds (L, R) -> (R, L ^ f(R, K)); decryption in the FIPS form runs the same
        // rounds with the subkeys reversed.
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t next = l ^ RoundFunction(t, r, subkeys[decrypt ? 15 - i : i]);
            l = r;
            r = next;
        }
    } else {
        // Without the final exchange, decryption undoes the rounds one by one:
        // (L, R) -> (R ^ f(L, K), L).
        for (int i = 15; i >= 0; --i) {
            // Each forward round left (L, R) as (R_prev, L_prev ^ f(R_prev, K)), so the current l
            // is R_prev, and r ^ f(l, K) gives back L_prev.
            const std::uint32_t next = r ^ RoundFunction(t, l, subkeys[i]);
            r = l;
            l = next;
        }
    }
    if (swapAfterLastRound)
        std::swap(l, r);
}

// L goes to the low 32 bits and R to the high ones, matching how Block splits the word, before the
// final permutation writes raw bytes in Load's order.
void Store(std::uint8_t out[8], const Tables& t, std::uint32_t l, std::uint32_t r)
{
    const std::uint64_t word = Apply(t.ipInverse, l | std::uint64_t{r} << 32);
    for (int c = 0; c < 8; ++c)
        out[c] = static_cast<std::uint8_t>(word >> (8 * c));
}

}  // namespace

void Block(std::uint8_t out[8], const std::uint8_t in[8], const Subkeys& subkeys, bool decrypt, const Variant& variant)
{
    const Tables& t = TablesFor(variant);
    const std::uint64_t lr = Apply(t.ip, Load(in));
    // l is the low half and r the high half of the permuted word.
    auto l = static_cast<std::uint32_t>(lr), r = static_cast<std::uint32_t>(lr >> 32);
    Rounds(t, l, r, subkeys, decrypt, variant.swapAfterLastRound);
    Store(out, t, l, r);
}

// TablesFor({}) takes the default Variant, which is the stored one, and every stage runs without
// the final exchange, so the triple form exists only in the stored variant. Enciphering runs k1
// forward, k2 backward, then k1 forward. Deciphering reverses each stage, which undoes them in
// reverse order because the two outer stages share k1.
void TripleBlock(std::uint8_t out[8], const std::uint8_t in[8], const Subkeys& k1, const Subkeys& k2, bool decrypt)
{
    // The final permutation of one stage and the initial one of the next undo each other, so the
    // halves pass from stage to stage as they are.
    const Tables& t = TablesFor({});
    const std::uint64_t lr = Apply(t.ip, Load(in));
    auto l = static_cast<std::uint32_t>(lr), r = static_cast<std::uint32_t>(lr >> 32);
    Rounds(t, l, r, k1, decrypt, false);
    Rounds(t, l, r, k2, !decrypt, false);
    Rounds(t, l, r, k1, decrypt, false);
    Store(out, t, l, r);
}

}  // namespace Des

namespace {

// Rounds up to a whole 8-byte block: 1 to 8 give 8, and 9 gives 16.
int PaddedLength(int len)
{
    return (len + 7) / 8 * 8;
}

}  // namespace

bool DesCrypt(std::uint8_t* out, const std::uint8_t* in, int len, const char* key, int keyLen, bool decrypt)
{
    if (!out || !in || !key || len <= 0)
        return false;
    std::uint8_t keyBuffer[16] = {};
    // The key is copied into a zeroed 16-byte buffer, at most 16 bytes of it. A key of 9 to 15
    // bytes leaves the tail of K2 zero, and a negative keyLen copies nothing.
    std::memcpy(keyBuffer, key, static_cast<std::size_t>(std::clamp(keyLen, 0, 16)));
    const bool triple = keyLen > 8;
    const Des::Subkeys k1 = Des::MakeSubkeys(keyBuffer);
    // With a single key, k2 stays empty and is never read.
    const Des::Subkeys k2 = triple ? Des::MakeSubkeys(keyBuffer + 8) : Des::Subkeys{};

    // Every block of the padded length is read from in, including the bytes past len in the last
    // block: for len = 10, sixteen bytes are read and written. Each block is first copied to a
    // local array, so out may equal in, and no block depends on another.
    for (int offset = 0; offset < PaddedLength(len); offset += 8) {
        std::uint8_t block[8];
        std::memcpy(block, in + offset, 8);
        if (!triple) {
            Des::Block(block, block, k1, decrypt);
        } else {
            Des::TripleBlock(block, block, k1, k2, decrypt);
        }
        std::memcpy(out + offset, block, 8);
    }
    return true;
}

int DesEncrypt(std::uint8_t* out, const std::uint8_t* in, int len, const char* key)
{
    // key is checked before strlen is called on it. The result is len as given, not the padded
    // length.
    return key && DesCrypt(out, in, len, key, static_cast<int>(std::strlen(key)), false) ? len : 0;
}

int DesDecrypt(std::uint8_t* out, const std::uint8_t* in, int len, const char* key)
{
    return key && DesCrypt(out, in, len, key, static_cast<int>(std::strlen(key)), true) ? len : 0;
}

namespace {

int CryptText(char* out, const char* data, int len, const char* key, bool decrypt)
{
    if (!out || !data || !key)
        return 0;
    // len 0 means a NUL-terminated text; a negative len then returns 0.
    if (len == 0)
        len = static_cast<int>(std::strlen(data));
    if (len <= 0)
        return 0;
    const int padded = PaddedLength(len);
    // The input is copied into a zero-filled buffer of the padded length, so for len = 5 the block
    // carries three zero bytes. out is written only on success: the padded bytes and then a NUL at
    // out[padded].
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(padded), 0);
    std::memcpy(buffer.data(), data, static_cast<std::size_t>(len));
    // padded is positive here, so a result of 0 can only mean failure.
    const int done = decrypt ? DesDecrypt(buffer.data(), buffer.data(), padded, key)
                             : DesEncrypt(buffer.data(), buffer.data(), padded, key);
    if (done == 0)
        return 0;
    std::memcpy(out, buffer.data(), buffer.size());
    out[padded] = '\0';
    return padded;
}

}  // namespace

int DesEncryptText(char* out, const char* text, int len, const char* key)
{
    return CryptText(out, text, len, key, false);
}

int DesDecryptText(char* out, const char* data, int len, const char* key)
{
    return CryptText(out, data, len, key, true);
}

void DesEncryptToHex(char* out, const char* text, const char* key)
{
    if (!out)
        return;
    // out is emptied first, so it holds an empty text after every early return or failure.
    out[0] = '\0';
    if (!text || !*text)
        return;
    // The padded length is at most strlen + 7, and DesEncryptText adds a NUL after it, so strlen +
    // 9 bytes are always enough.
    std::vector<char> scratch(std::strlen(text) + 9, 0);
    const int padded = DesEncryptText(scratch.data(), text, 0, key);
    if (padded > 0)
        HexEncode(out, scratch.data(), padded);
}

void DesDecryptFromHex(char* out, const char* hex, const char* key)
{
    if (!out)
        return;
    out[0] = '\0';
    if (!hex || !*hex)
        return;
    std::vector<char> bytes(std::strlen(hex) / 2 + 1, 0);
    // The decoded byte count is passed as len and is never 0 here, so DesDecryptText does not fall
    // back to strlen, which would stop at a zero byte inside the enciphered data.
    const int count = HexDecode(bytes.data(), hex, 0);
    if (count > 0)
        DesDecryptText(out, bytes.data(), count, key);
}

std::string DesEncryptToHex(std::string_view text, std::string_view key)
{
    // Text and key are cut at their first NUL because the C forms read them with strlen.
    const std::string plain(text.substr(0, text.find('\0')));
    const std::string keyText(key.substr(0, key.find('\0')));
    // Room for 2 * (size + 7) hex digits and the NUL; the resize keeps only what DesEncryptToHex
    // wrote before its NUL.
    std::string out(plain.size() * 2 + 17, '\0');
    DesEncryptToHex(out.data(), plain.c_str(), keyText.c_str());
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string DesDecryptFromHex(std::string_view hex, std::string_view key)
{
    const std::string hexText(hex);
    const std::string keyText(key.substr(0, key.find('\0')));
    // Room for hex / 2 decoded bytes, up to 7 bytes of padding, and the NUL. The resize at the
    // first NUL removes the zero padding of the deciphered text.
    std::string out(hexText.size() / 2 + 9, '\0');
    DesDecryptFromHex(out.data(), hexText.c_str(), keyText.c_str());
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace Tamrovel
