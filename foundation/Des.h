#pragma once
// The block cipher of the stored section titles: DES tables in electronic-codebook mode on
// zero-padded texts, with a two-key triple form when the key is longer than 8 bytes. It differs
// from FIPS 46 DES in three places that stored databases depend on: bits inside a byte are
// numbered from the least significant one, S-box outputs are written least significant bit
// first, and the halves are not exchanged after the last round. Every call keeps its own state.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tamrovel {

// out and in hold ceil(len / 8) * 8 bytes; out may equal in. keyLen > 8 selects the triple form
// (K1 from key bytes 0-7, K2 from bytes 8-15; bytes beyond the 16th are ignored). False when an
// argument is null or len is not positive.
bool DesCrypt(std::uint8_t* out, const std::uint8_t* in, int len, const char* key, int keyLen, bool decrypt);
// DesCrypt with keyLen = strlen(key): len on success, 0 on failure.
int DesEncrypt(std::uint8_t* out, const std::uint8_t* in, int len, const char* key);
int DesDecrypt(std::uint8_t* out, const std::uint8_t* in, int len, const char* key);

// len 0 means strlen; a null argument or an empty input returns 0 and writes nothing. The input is
// zero-padded to a whole block; out receives the padded length and a NUL (padded + 1 bytes), and
// the padded length is returned.
int DesEncryptText(char* out, const char* text, int len, const char* key);
int DesDecryptText(char* out, const char* data, int len, const char* key);
// Upper-case hex of the enciphered text (2 * padded length digits and a NUL); and back. An empty
// text gives an empty hex text and the reverse. DesDecryptFromHex's out holds
// ceil(strlen(hex) / 2 / 8) * 8 + 1 bytes.
void DesEncryptToHex(char* out, const char* text, const char* key);
void DesDecryptFromHex(char* out, const char* hex, const char* key);

// The same on strings; text and key end at their first NUL, as in the C forms, and the deciphered
// text ends at its first NUL (the zero padding).
std::string DesEncryptToHex(std::string_view text, std::string_view key);
std::string DesDecryptFromHex(std::string_view hex, std::string_view key);

namespace Des {

// The three points where this cipher leaves FIPS 46; all on for the stored format. Turning them
// off gives FIPS 46 DES, which the known-answer tests use.
struct Variant {
    bool lsbFirstBits = true;
    bool lsbFirstSBoxOutput = true;
    bool swapAfterLastRound = false;
};

// Sixteen 48-bit subkeys; bit n - 1 of each holds subkey bit n.
using Subkeys = std::array<std::uint64_t, 16>;

Subkeys MakeSubkeys(const std::uint8_t key[8], const Variant& variant = {});
void Block(std::uint8_t out[8], const std::uint8_t in[8], const Subkeys& subkeys, bool decrypt,
           const Variant& variant = {});
// The stored triple form of one block: Block with k1, with k2 the other way, with k1 again.
void TripleBlock(std::uint8_t out[8], const std::uint8_t in[8], const Subkeys& k1, const Subkeys& k2, bool decrypt);

}  // namespace Des

}  // namespace Tamrovel
