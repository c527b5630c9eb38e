#pragma once
// A keyed running-key byte scrambler and its inverse. The key advances with the plain byte, so
// descrambling with the same key, multiplier and addend restores the input exactly.

#include <cstdint>

namespace Tamrovel {

// The library's own multiplier and addend for Descramble.
constexpr unsigned kScrambleMultiplier = 52845;
constexpr unsigned kScrambleAddend = 22719;

// len 0 means strlen(in); a null argument or an empty input returns 0 and writes nothing.
// out holds len + 1 bytes and is NUL-terminated; returns len.
int ScrambleBytes(std::uint8_t* out, const std::uint8_t* in, int len, int key, unsigned mult, unsigned add);
int DescrambleBytes(std::uint8_t* out, const std::uint8_t* in, int len, int key, unsigned mult, unsigned add);
// DescrambleBytes with the library's multiplier and addend.
int Descramble(const std::uint8_t* in, int len, std::uint8_t* out, int key);

}  // namespace Tamrovel
