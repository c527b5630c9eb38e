#include "coursestore/StorableText.h"

#include "foundation/Text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Tamrovel {

namespace {

// Length of the UTF-8 character at the start of the text; 0 when it is not a valid one.
size_t CharacterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || length > text.size() || !IsValidUtf8(text.substr(0, length)))
        return 0;
    return length;
}

std::string ByteEscape(char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned char>(byte));
    return text;
}

// Calls show(piece, valid) for each character of the text, or each invalid byte.
template <typename Show>
void ForEachCharacter(std::string_view text, Show&& show)
{
    while (!text.empty()) {
        const size_t length = CharacterLength(text);
        if (length == 0) {
            show(std::string_view(text.data(), 1), false);
            text.remove_prefix(1);
        } else {
            show(text.substr(0, length), true);
            text.remove_prefix(length);
        }
    }
}

// ASCII bytes never stand inside a UTF-8 or a CP936 character, so each is told apart on its own.
bool IsControlByte(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

}  // namespace

std::string UnstorableCharacters(std::string_view utf8)
{
    std::vector<std::string> found;
    ForEachCharacter(utf8, [&](std::string_view piece, bool valid) {
        if (valid && FitsCp936(piece))
            return;
        std::string shown = valid ? std::string(piece) : ByteEscape(piece[0]);
        for (const auto& earlier : found)
            if (earlier == shown)
                return;
        found.push_back(std::move(shown));
    });
    std::string joined;
    for (const auto& piece : found)
        joined += (joined.empty() ? "" : " ") + piece;
    return joined;
}

std::string ShowableText(std::string_view bytes)
{
    std::string shown;
    ForEachCharacter(
        bytes, [&](std::string_view piece, bool valid) { shown += valid ? std::string(piece) : ByteEscape(piece[0]); });
    return shown;
}

bool HoldsControlCharacters(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsControlByte);
}

std::string ControlCharactersAsBlanks(std::string_view text)
{
    std::string blanks(text);
    std::replace_if(blanks.begin(), blanks.end(), IsControlByte, ' ');
    return blanks;
}

}  // namespace Tamrovel
