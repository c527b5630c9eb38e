#pragma once
// MD5 (RFC 1321) and its lower-case hex form. Every caller owns its context, so digests may be
// taken on any thread. Input is bytes: callers pass CP936 text where the bytes are fixed.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tamrovel {

class CMD5Digest {
public:
    CMD5Digest() { Init(); }
    void Init();
    void Update(const char* data, unsigned len);
    // Pads, appends the bit count, writes the digest and zeroes the context.
    void Final(std::uint8_t digest[16]);
    void Transform(const std::uint8_t block[64]);
    // Init, Update(data, len) repeat times, Final.
    void Compute(const char* data, int len, std::uint8_t digest[16], int repeat = 1);

private:
    std::uint32_t m_state[4];
    std::uint32_t m_count[2];  // bit count, low word first
    std::uint8_t m_buffer[64];
};

// Writes the 32 lower-case hex digits of the digest of strlen(text) bytes and a NUL into out
// (33 bytes) and returns 32. len 0 means strlen(text); a null argument or an empty text returns 0
// and leaves out untouched. A non-zero len only passes that check.
int MD5HexDigest(char* out, const char* text, int len);
// MD5HexDigest(out, text, 0).
void MakeMD5Hex(const char* text, char* out);
// The hex digest of the text, or "" for an empty text (the same rule as MD5HexDigest).
std::string MakeMD5Hex(const std::string& text);
// The hex digest of any bytes, the empty input included.
std::string MD5HexOfBytes(std::string_view bytes);

}  // namespace Tamrovel
