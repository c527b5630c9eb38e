#include "coursestore/OutlineScript.h"

#include "foundation/Hex.h"
#include "foundation/ScriptString.h"
#include "foundation/Text.h"

#include <optional>

namespace Tamrovel {

namespace {

// The four hexadecimal digits at text[at], as a number.
std::optional<char32_t> HexUnit(std::string_view text, size_t at)
{
    if (at + 4 > text.size())
        return std::nullopt;
    char32_t unit = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return std::nullopt;
        // Example: "00e9" gives 0, 0, 14 and then 14*16+9 = 233, which is U+00E9.
        unit = unit * 16 + static_cast<char32_t>(digit);
    }
    return unit;
}

bool IsHighHalf(char32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowHalf(char32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace

std::string OutlineScriptString(std::string_view title)
{
    return EscapeScriptString(title, ScriptStringIn::Cp936File);
}

std::string OutlineTitleOf(std::string_view scriptString)
{
    std::string title;
    title.reserve(scriptString.size());
    for (size_t i = 0; i < scriptString.size(); ++i) {
        const char c = scriptString[i];
        // '\0' stands for "past the end", so a trailing backslash is copied as it is.
        const char next = i + 1 < scriptString.size() ? scriptString[i + 1] : '\0';
        if (c == '\\' && (next == '"' || next == '\\')) {
            title += next;
            ++i;
            continue;
        }
        const std::optional<char32_t> unit = c == '\\' && next == 'u' ? HexUnit(scriptString, i + 2) : std::nullopt;
        if (!unit) {
            title += c;
            continue;
        }
        char32_t cp = *unit;
        // i now sits on the last hex digit, and the loop's ++i steps past it.
        i += 5;
        if (IsHighHalf(cp) && scriptString.substr(i + 1, 2) == "\\u") {
            if (const std::optional<char32_t> low = HexUnit(scriptString, i + 3); low && IsLowHalf(*low)) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                // Skips the six characters of the low half's escape.
                i += 6;
            }
        }
        // Half of a pair whose other half is missing has no character of its own.
        AppendUtf8(title, IsHighHalf(cp) || IsLowHalf(cp) ? U'\xFFFD' : cp);
    }
    return title;
}

}  // namespace Tamrovel
