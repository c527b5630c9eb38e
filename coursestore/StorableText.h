#pragma once
// Telling the user which characters of a text cannot be stored: titles, course and teacher names
// are kept as CP936, which holds no emoji, no rare ideographs and no text that is not UTF-8; a
// title holds no control characters either.

#include <string>
#include <string_view>

namespace Tamrovel {

// The characters of the text that CP936 cannot hold, each once, in order of appearance and
// joined by " "; a byte that is not part of valid UTF-8 is shown as "\xNN". "" when all fit.
std::string UnstorableCharacters(std::string_view utf8);
// The text as it can be shown: bytes that are not valid UTF-8 become "\xNN".
std::string ShowableText(std::string_view bytes);

// Whether the text holds a control character (a byte below 0x20, or DEL): a section title holds
// none, since the pages, the package's node list and the export's lines could not carry it.
bool HoldsControlCharacters(std::string_view text);
// The text with each control character a blank: a file name as a title, and a stored title that
// holds one as it is read.
std::string ControlCharactersAsBlanks(std::string_view text);

}  // namespace Tamrovel
