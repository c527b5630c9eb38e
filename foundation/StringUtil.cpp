/*
 * Provides printf formatting that is independent of the locale and has byte limits, plus
 * ASCII-only case and blank handling, splitting, trimming, number parsing and 32-bit range checks.
 * Every Format* function goes through FormatLimited, which switches the thread to the C locale so
 * '.' is the decimal point. FormatLimited also cuts an over-long result on a UTF-8 character
 * boundary. FormatLocalTimeNow keeps a small per-thread cache of recent formats, so repeated calls
 * within one second reuse the text.
 */
#include "foundation/StringUtil.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Tamrovel {

namespace {

locale_t CLocale()
{
    // Made once on first use and kept for the process, so every scope reuses the same locale
    // object.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Switches the calling thread to the C locale for the lifetime of the object.
class CCLocaleScope {
public:
    // uselocale returns the thread's previous locale, which the destructor restores, so nested
    // scopes unwind in order.
    CCLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CCLocaleScope() { uselocale(m_old); }
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    locale_t m_old;
};

std::string FormatLimited(size_t limit, const char* format, va_list args)
{
    if (!format)
        return {};
    CCLocaleScope scope;
    va_list copy;
    // vsnprintf consumes a va_list, so the first try uses a copy and args stays intact for the
    // second pass.
    va_copy(copy, args);
    char small[256];
    // Short texts fit in 256 bytes; n is the full length even when the output was truncated, so a
    // longer text is formatted again into a buffer of n + 1.
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    std::string out;
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        out.assign(static_cast<size_t>(n) + 1, '\0');
        // The string is sized n + 1 so vsnprintf has room for its NUL, then shrunk to n.
        vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    if (out.size() > limit) {
        // A cut never leaves half a UTF-8 character behind.
        size_t cut = limit;
        // Backs up over continuation bytes (10xxxxxx): with limit 4 on "ab" followed by a
        // three-byte character, bytes 4 and 3 are continuation bytes, so the cut falls to 2 and
        // "ab" is kept.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c)
{
    // Only space and tab count as blanks, so Trim keeps '\r' and '\n'.
    return c == ' ' || c == '\t';
}

}  // namespace

// Appends to parts without clearing it; n separators always give n + 1 pieces, empty ones
// included, so "" gives one empty piece.
void SplitToStringArray(std::string_view text, std::vector<std::string>& parts, char separator)
{
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<std::string> SplitString(std::string_view text, char sep)
{
    std::vector<std::string> pieces;
    SplitToStringArray(text, pieces, sep);
    // Only one trailing empty piece is dropped: "a,b," gives a and b, "a,," gives a and an empty
    // piece, and "" gives none.
    if (pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    // Every '\r' is dropped, not only those before '\n', so CRLF and LF texts split alike.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            clean += c;
    return SplitString(clean, '\n');
}

const char* FindBytes(const char* begin, const char* end, std::string_view pattern)
{
    // Null ends or an empty range give null; an empty pattern matches at begin.
    if (!begin || !end || end <= begin)
        return nullptr;
    std::string_view range(begin, static_cast<size_t>(end - begin));
    size_t at = range.find(pattern);
    return at == std::string_view::npos ? nullptr : begin + at;
}

int ReverseFindChar(std::string_view text, char ch, int start)
{
    if (ch == '\0' || text.empty())
        return -1;
    // A start outside the text means searching from the last character, so "a/b/c" with '/' and
    // start -1 gives 3.
    int i = start < 0 || start >= static_cast<int>(text.size()) ? static_cast<int>(text.size()) - 1 : start;
    for (; i >= 0; --i)
        if (text[static_cast<size_t>(i)] == ch)
            return i;
    return -1;
}

bool TrimTrailingChar(std::string& text, char ch)
{
    if (text.empty() || text.back() != ch)
        return false;
    text.pop_back();
    return true;
}

// The four printf forms differ only in their limit.
#define SUITE_DEFINE_FORMAT(name, limit)                       \
    std::string name(const char* format, ...)                  \
    {                                                          \
        va_list args;                                          \
        va_start(args, format);                                \
        std::string text = FormatLimited(limit, format, args); \
        va_end(args);                                          \
        return text;                                           \
    }

// The limits are byte counts applied after formatting; FormatText's size_t(-1) never cuts.
SUITE_DEFINE_FORMAT(FormatString1K, 1023)
SUITE_DEFINE_FORMAT(FormatString2K, 2046)
SUITE_DEFINE_FORMAT(FormatString32, 31)
SUITE_DEFINE_FORMAT(FormatText, static_cast<size_t>(-1))
#undef SUITE_DEFINE_FORMAT

std::string LongToString(long value)
{
    return std::to_string(value);
}

std::string DoubleToString(double value, int decimals)
{
    // A negative count of decimals is taken as 0.
    return FormatText("%.*f", std::max(decimals, 0), value);
}

std::string FormatLocalTime(time_t time)
{
    tm local{};
    localtime_r(&time, &local);
    // Month, day and hour are not padded, while minutes and seconds always take two digits; the
    // text is cut at 31 bytes.
    return FormatString32("%d-%d-%d %d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec);
}

std::string FormatLocalTimeNow(const char* format)
{
    struct Made {
        std::string format;
        time_t second = -1;
        std::string text;
    };
    // A job alternates between a few formats (a row's time, a file's name).
    thread_local std::array<Made, 4> made;
    thread_local size_t next = 0;
    const time_t now = time(nullptr);
    // A format not in the cache takes the four slots in turn, replacing the oldest, and its second
    // is reset so its text is made afresh.
    auto found = std::find_if(made.begin(), made.end(), [&](const Made& one) { return one.format == format; });
    if (found == made.end()) {
        found = made.begin() + static_cast<std::ptrdiff_t>(next);
        next = (next + 1) % made.size();
        found->format = format;
        found->second = -1;
    }
    // The text is remade only when the clock's second has changed since this format was last made.
    if (found->second != now) {
        tm local{};
        localtime_r(&now, &local);
        char text[64];
        // strftime returns 0 when the result does not fit in 64 bytes, which leaves an empty text.
        found->text.assign(text, strftime(text, sizeof text, format, &local));
        found->second = now;
    }
    // A copy is returned, so later calls cannot change a text already handed out.
    return found->text;
}

template <typename T>
bool ParseWhole(std::string_view text, T& value)
{
    // Spaces and tabs around the number are allowed, and one leading '+', which from_chars would
    // refuse, is skipped. Trailing characters make the parse fail, though value may already be
    // written: "12x" sets 12 and returns false.
    std::string t = Trim(text);
    if (t.empty())
        return false;
    const char* begin = t.data();
    if (*begin == '+')
        ++begin;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

bool ParseDouble(std::string_view text, double& value)
{
    return ParseWhole(text, value);
}

bool ParseLong(std::string_view text, long& value)
{
    return ParseWhole(text, value);
}

long LeadingLong(std::string_view text)
{
    std::string t(text);
    // strtol skips leading white space and stops at the first character that is not part of a
    // number, so text without a number gives 0; the copy supplies the NUL that strtol needs.
    return std::strtol(t.c_str(), nullptr, 10);
}

char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ToLowerAscii(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool LessNoCase(std::string_view a, std::string_view b)
{
    // Compares upper-cased bytes as unsigned, so every letter sorts before '_' (95 is above 'Z',
    // 90). When the texts are equal ignoring case, the shorter sorts first, and ties of the same
    // length fall back to the case-sensitive order, so "A" < "a".
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(ToUpperAscii(a[i]));
        auto cb = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::string Trim(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty from would match everywhere, so the text comes back unchanged.
    if (from.empty())
        return std::string(text);
    std::string out;
    size_t start = 0;
    // The search resumes after each match, so replaced text is never scanned again: "aaa" with
    // "aa" replaced by "b" gives "ba".
    for (size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(text.substr(start, at - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, which keeps UTF-8 intact because the five escaped characters are all
    // ASCII.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

uint32_t CheckedUInt32(uint64_t value, std::string_view what)
{
    // what leads the message and is passed with %.*s and its size, since a string_view need not
    // end in a NUL.
    if (value > 0xFFFFFFFFull)
        throw CRunException(FormatText("%.*s超出了4GB的限制（%llu）！", static_cast<int>(what.size()), what.data(),
                                       static_cast<unsigned long long>(value)));
    return static_cast<uint32_t>(value);
}

int32_t CheckedInt32(int64_t value, std::string_view what)
{
    // Both bounds are checked because the 64-bit value may lie outside the 32-bit range on either
    // side.
    if (value > INT32_MAX || value < INT32_MIN)
        throw CRunException(FormatText("%.*s超出了2GB的限制（%lld）！", static_cast<int>(what.size()), what.data(),
                                       static_cast<long long>(value)));
    return static_cast<int32_t>(value);
}

}  // namespace Tamrovel
