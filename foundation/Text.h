#pragma once
// The one place where text changes encoding. Inside the program text is UTF-8; files, pages and
// server requests that fix their bytes are CP936.

#include <cstddef>
#include <string>
#include <string_view>

namespace Tamrovel {

// UTF-8 to CP936. A character CP936 cannot hold is refused with a CRunException naming the text.
std::string ToCp936(std::string_view utf8);
// UTF-8 to CP936 for HTML and XML text: a character CP936 cannot hold becomes "&#N;"; a byte that
// is not UTF-8 becomes "&#65533;", the replacement character.
std::string ToCp936CharRefs(std::string_view utf8);
// CP936 to UTF-8. A byte sequence that is not CP936 becomes U+FFFD; nothing is dropped silently.
std::string FromCp936(std::string_view cp936);
// CP936 to UTF-8 for showing a name: each byte that starts no CP936 character is shown as \xHH, so
// that the name shown tells those bytes (a name in another encoding) apart.
std::string FromCp936Shown(std::string_view cp936);
// GB18030 to UTF-8, as a browser reads it. A byte sequence that is not GB18030 becomes U+FFFD.
std::string FromGb18030(std::string_view gb18030);
// UTF-8 to GB18030, which holds every character; a byte that is not UTF-8 becomes U+FFFD's form.
std::string ToGb18030(std::string_view utf8);
// Whether the bytes are CP936 text throughout.
bool IsCp936Text(std::string_view cp936);

// Whether every character of the UTF-8 text has a CP936 form.
bool FitsCp936(std::string_view utf8);
// Number of CP936 bytes the UTF-8 text takes (throws like ToCp936).
size_t Cp936Size(std::string_view utf8);
// The longest leading part of the UTF-8 text whose CP936 form takes at most maxBytes bytes; a
// character is never split.
std::string CutToCp936Bytes(std::string_view utf8, size_t maxBytes);
// The longest leading part of CP936 bytes of at most maxBytes bytes that ends on a character boundary.
std::string CutCp936Bytes(std::string_view cp936, size_t maxBytes);

// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
// The text with every byte that starts no well-formed UTF-8 sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);
// The code point of the UTF-8 sequence at text[i] and its length. A byte that starts no
// well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short) is U+FFFD of length 1.
size_t DecodeUtf8At(std::string_view text, size_t i, char32_t& cp);
// Appends the code point as UTF-8 (the caller passes a valid one).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace Tamrovel
