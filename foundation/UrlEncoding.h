#pragma once
// Percent-encoding, one function per purpose, and its decoder. Bytes are taken as they stand
// (CP936 or UTF-8): every byte that is escaped becomes "%" and two upper-case hex digits.

#include <optional>
#include <string>
#include <string_view>

namespace Tamrovel {

// A query value or form field value: ASCII letters and digits stay, white space (blank, tab, LF,
// CR, VT, FF) becomes "+", every other byte is escaped.
std::string EncodeQueryValue(std::string_view value);

// A path in a URL (a file:// address): the unreserved characters of RFC 3986 (letters, digits,
// "-", ".", "_", "~") and "/" stay; every other byte is escaped.
std::string EncodeUrlPath(std::string_view path);

// A whole URL as a caller wrote it, made fit for a request line: control bytes, the blank, bytes
// from 0x7F on and "#" are escaped; everything else stays, escapes already there included.
std::string EscapeRequestUrl(std::string_view url);

// The text with only the listed characters escaped; every other byte stays (a link written into
// a page whose quotes or name characters must not be read as markup or as URL syntax).
std::string EscapeUrlCharacters(std::string_view text, std::string_view characters);

// Undoes "%XX" escapes; a "%" without two hex digits after it stays. With plusIsSpace "+"
// becomes a blank (query values and form bodies), otherwise it stays (paths).
std::string DecodeUrl(std::string_view text, bool plusIsSpace);
// Undoes "%XX" escapes of an address whose every "%" must start one ("+" stays); nothing when
// one does not (an address that names a file is taken exactly or not at all).
std::optional<std::string> DecodeUrlStrict(std::string_view text);

// "file:///..." for a path (made absolute); text holding "://" comes back unchanged.
std::string PathToFileUrl(std::string_view path);
// The local path of a file:// address, escapes undone; any other text comes back unchanged.
std::string FileUrlToPath(std::string_view text);

}  // namespace Tamrovel
