#pragma once
// Upper-case hex encoding of bytes and its decoder (C-string conventions: a length of 0 means up
// to the NUL, outputs are NUL-terminated).

#include <string>
#include <string_view>

namespace Tamrovel {

// Two upper-case digits per byte, high nibble first; returns 2 * len. out holds 2 * len + 1.
int HexEncode(char* out, const char* data, int len);
// strlen(hex) / 2 bytes from digit pairs; an odd last digit is ignored and len is not used. An
// empty text writes nothing. Returns the byte count; out holds that + 1.
int HexDecode(char* out, const char* hex, int len);
int HexToBytes(const char* hex, char* out);

// The value of one hex digit (either case); -1 for any other character.
int HexDigitValue(char c);

std::string HexEncode(std::string_view bytes);
std::string HexDecode(std::string_view hex);

}  // namespace Tamrovel
