#pragma once
// The request password value: the MD5 hex of a password, a tick count and a random number packed
// into one number, put through the private half of the key pair from the two key texts, and
// written as base-36 units joined by ".". The server reads it back with the public half.

#include "foundation/BigInt.h"

#include <string>
#include <string_view>

namespace Tamrovel {

struct ServerValues;

// Base-36 digits of v, most significant first ("0" for 0); out holds 8 bytes.
void UIntToBase36(unsigned v, char* out);
std::string UIntToBase36(unsigned v);
// Reads digits 0-9 and A-Z, skipping any other character (modulo 2^32).
unsigned Base36ToUInt(const char* text);
// Puts ch in front of the NUL-terminated text.
void PrependChar(char* text, char ch);

// Hex digits 1-7, 8-14, 15-21 and 22-28 (28 bits each) and 29-32 (16 bits) of a digest; missing
// digits read as nothing, so an empty text gives five zeros.
void SplitHexDigest(const char* hex32, unsigned out[5]);
// Every 32-bit unit of n from the least significant, in base 36, separated by sep ("" for 0).
std::string UnitsToText(const CBigInt& n, char sep);
void UnitsToText(const CBigInt& n, char* out, char sep);

// The value for the md5 hex, tick count and random number under the two key texts and start
// exponent. Key texts too short for the packed number are refused with CRunException.
std::string EncryptRequestValue(std::string_view md5Hex32, unsigned tickCount, unsigned randomValue,
                                const std::string& keyText1, const std::string& keyText2, unsigned long startExponent);
// The same with the shared values.
std::string EncryptRequestValue(std::string_view md5Hex32, unsigned tickCount, unsigned randomValue,
                                const ServerValues& values);
// C forms: out holds at least 64 bytes.
void EncryptRequestValue(char* out, const char* md5Hex32, unsigned tickCount, unsigned randomValue,
                         const char* keyText1, const char* keyText2);
void EncryptRequestPassword(const char* md5Hex32, unsigned tickCount, unsigned randomValue, char* out,
                            const char* keyText1, const char* keyText2);

// What the server reads back from a request value.
struct RequestValue {
    std::string md5Hex;  // 32 lower-case digits
    unsigned tickCount = 0;
    unsigned randomValue = 0;
};
// Throws CRunException when the text is not a value of these keys.
RequestValue DecryptRequestValue(std::string_view text, const ServerValues& values);

}  // namespace Tamrovel
