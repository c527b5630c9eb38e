#pragma once
// The titles of a recording's outline script (CourseInfo/Outline.js): the recorder writes each
// marker's title as a string of the script, in CP936; the player pages run the script, and the
// authoring program's preview reads the strings back.

#include <string>
#include <string_view>

namespace Tamrovel {

// The title as the text between the quotes of a string of the script: "\" and the quote behind a
// backslash, and a control character or one CP936 cannot hold as \uXXXX (a character beyond
// U+FFFF as its two UTF-16 halves), which the script reads back as that character. The result
// holds only characters CP936 holds. UTF-8 in and out.
std::string OutlineScriptString(std::string_view title);
// The title the text between the quotes of a string of the script holds (UTF-8): the escapes
// OutlineScriptString writes are undone; a backslash before anything else stays, as the scripts of
// older recorders wrote it.
std::string OutlineTitleOf(std::string_view scriptString);

}  // namespace Tamrovel
