#pragma once
// Small string helpers every program builds on. Numbers always become text in the C locale,
// whatever locale the user runs.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel {

// Pieces between occurrences of sep; empty middle pieces are kept, an empty last piece is not.
std::vector<std::string> SplitString(std::string_view text, char sep);
// Appends every piece between occurrences of separator to parts, empty pieces included; the piece
// after the last separator is always appended (an empty text gives one empty piece).
void SplitToStringArray(std::string_view text, std::vector<std::string>& parts, char separator);
// Every CR removed, then split at LF.
std::vector<std::string> SplitLines(std::string_view text);
// First occurrence of pattern starting in [begin, end), or nullptr.
const char* FindBytes(const char* begin, const char* end, std::string_view pattern);

// Index of the last ch at or before start (-1: from the last character); -1 when there is none.
int ReverseFindChar(std::string_view text, char ch, int start = -1);
// Cuts the last character when it is ch.
bool TrimTrailingChar(std::string& text, char ch);

// printf expansion in the C locale, cut to 1023, 2046 and 31 characters.
std::string FormatString1K(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatString2K(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatString32(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Unlimited printf expansion in the C locale.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string LongToString(long value);
// The number with the given count of decimals, "." as decimal point.
std::string DoubleToString(double value, int decimals);
// A local time in the system's format of the suite, "yyyy-M-d H:mm:ss".
std::string FormatLocalTime(time_t time);
// The local time now in strftime's format (at most 63 characters). Each thread makes the text of a
// format again only when the second has changed, so the many rows and names a job makes in one
// second cost one conversion.
std::string FormatLocalTimeNow(const char* format);
// A number written in the C locale; false when the whole text is not one.
bool ParseDouble(std::string_view text, double& value);
bool ParseLong(std::string_view text, long& value);
// Leading decimal digits as atoi reads them (optional sign, blanks before); 0 when none.
long LeadingLong(std::string_view text);

// ASCII-only case handling: bytes of other characters are compared as they stand.
char ToLowerAscii(char c);
std::string ToLowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Order of names ignoring case as the Windows file system sorted them (upper-case folding);
// names equal but for case fall back to their bytes so the order is total.
bool LessNoCase(std::string_view a, std::string_view b);

// Blanks and tabs removed from both ends.
std::string Trim(std::string_view text);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// The text as HTML or XML text or a quoted attribute value: & < > " ' become references
// (&amp; &lt; &gt; &quot; &#39;); everything else stays as it is.
std::string EscapeHtml(std::string_view text);

// The value as 32 bits for a field or message that holds no more; a larger value is refused
// with a CRunException naming what it is.
uint32_t CheckedUInt32(uint64_t value, std::string_view what);
int32_t CheckedInt32(int64_t value, std::string_view what);

}  // namespace Tamrovel
