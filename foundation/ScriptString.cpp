#include "foundation/ScriptString.h"

#include "foundation/StringUtil.h"
#include "foundation/Text.h"

namespace Tamrovel {

namespace {

void AppendScriptUnits(std::string& out, char32_t cp)
{
    if (cp >= 0x10000) {
        AppendScriptUnits(out, 0xD800 + ((cp - 0x10000) >> 10));
        cp = 0xDC00 + ((cp - 0x10000) & 0x3FF);
    }
    out += FormatText("\\u%04X", static_cast<unsigned>(cp));
}

}  // namespace

std::string EscapeScriptString(std::string_view text, ScriptStringIn where)
{
    const bool inPage = where == ScriptStringIn::InPage;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8At(text, i, cp);
        // The character's own bytes are kept in one, so a character that is not escaped is copied
        // exactly as it came.
        const std::string_view one = text.substr(i, length);
        i += length;
        const bool control = cp < 0x20 || cp == 0x7F;
        if (cp == '\\' || cp == '"' || (inPage && cp == '\'')) {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (inPage && (control || cp == '<' || cp == '>')) {
            out += FormatText("\\x%02X", static_cast<unsigned>(cp));  // "</script>" cannot close the script
        } else if (control || (cp >= 0x80 && (inPage ? cp == 0xFFFD || cp == 0x2028 || cp == 0x2029 : !FitsCp936(one)))) {
            AppendScriptUnits(out, cp);
        } else {
            out += one;
        }
    }
    return out;
}

}  // namespace Tamrovel
