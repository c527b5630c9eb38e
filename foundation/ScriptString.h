#pragma once
// Text inside a quoted string of a script (JavaScript), for the pages and script files the suite
// writes.

#include <string>
#include <string_view>

namespace Tamrovel {

// Where a quoted script string goes. InPage: a script inside a page; quotes and backslashes
// escaped, "<", ">" and control characters as \xNN, U+2028, U+2029 and U+FFFD as \uNNNN, so the
// text can end neither the string nor the script. Cp936File: a script file kept in CP936; '"' and
// backslashes escaped, control characters and every character CP936 cannot hold as \uNNNN (a
// surrogate pair beyond U+FFFF).
enum class ScriptStringIn { InPage, Cp936File };
// The UTF-8 text as the inside of a quoted script string.
std::string EscapeScriptString(std::string_view text, ScriptStringIn where);

}  // namespace Tamrovel
