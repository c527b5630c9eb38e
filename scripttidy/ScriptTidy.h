#pragma once
// The slide-script rewriter: puts the pointer and next-step functions in front of a slide show's
// script.js and patches six places of it, so that the show advances only when told to, never
// ends or opens its context menu by itself, and hands Escape to the full-screen frame.
//
// The script is CP936. Patterns are searched character by character, never inside a two-byte
// character (whose trail byte may be "{" or "}").

#include <filesystem>
#include <string>
#include <string_view>

namespace Tamrovel::ScriptTidy {

// The new script for the bytes of the old one: the added functions, then every line of the old
// script, patched where a pattern asks; every line ends with CR LF.
std::string RewriteScriptText(std::string_view script);

// Rewrites the file in place: false when no file is at the path (nothing is written). The new
// text goes to a temporary file beside it that replaces the script only when complete; a read or
// write failure throws CFileException and leaves the script as it was.
bool RewriteScriptJs(const std::filesystem::path& path);

// The path a command line names: the whole argument text as it stands (not trimmed, quotes kept).
std::filesystem::path ScriptTidyCommandLine(int argc, const char* const* argv);

}  // namespace Tamrovel::ScriptTidy
