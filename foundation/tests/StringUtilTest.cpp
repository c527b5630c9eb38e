/*
 * Checks the string helpers: splitting into pieces and lines, byte search inside a range,
 * trimming, bounded formatting that never splits a UTF-8 character, number text and parsing that
 * ignore the locale, local time text, ASCII-only case folding and ordering, HTML escaping and
 * checked narrowing to 32 bits. Tests that change process-wide state, such as the numeric locale,
 * LOCPATH or TZ, set it back at their end.
 */
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

#include "support/TempFolder.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Tamrovel;
using Strings = std::vector<std::string>;

TEST(StringUtil, SplitString)
{
    struct Case {
        std::string text;
        char sep;
        Strings pieces;
    } cases[] = {
        {"a,,b,", ',', {"a", "", "b"}}, {",a", ',', {"", "a"}}, {"", ',', {}},
        {"abc", ',', {"abc"}},          {",", ',', {""}},       {"1|2|3", '|', {"1", "2", "3"}},
    };
    // SplitString drops one trailing empty piece but keeps inner and leading ones: a,,b, gives a,
    // empty and b, a lone comma gives one empty piece, and empty text gives none.
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.text, c.sep), c.pieces) << c.text;
}

TEST(StringUtil, SplitToStringArrayKeepsEveryPiece)
{
    const struct {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a;b", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"a;", {"a", ""}}, {"", {""}}, {";", {"", ""}},
    };
    for (const auto& c : cases) {
        // SplitToStringArray appends after what the vector holds and keeps every piece, so empty
        // text gives one empty piece and ";" two.
        std::vector<std::string> parts{"kept"};
        SplitToStringArray(c.text, parts, ';');
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected) << c.text;
    }
}

TEST(StringUtil, SplitLinesDropsCarriageReturns)
{
    // A final newline adds no empty line, an empty middle line is kept, and a lone \r is dropped
    // rather than ending a line, so a\rb\n is the one line ab.
    EXPECT_EQ(SplitLines("x\r\ny\r\n"), (Strings{"x", "y"}));
    EXPECT_EQ(SplitLines("8080\n\n8081"), (Strings{"8080", "", "8081"}));
    EXPECT_EQ(SplitLines("a\rb\n"), (Strings{"ab"}));
    EXPECT_EQ(SplitLines(""), Strings{});
}

TEST(StringUtil, FindBytesStaysInsideTheRange)
{
    const std::string text = "abcabcd";
    const char* begin = text.data();
    EXPECT_EQ(FindBytes(begin, begin + text.size(), "cab"), begin + 2);
    EXPECT_EQ(FindBytes(begin + 3, begin + text.size(), "abc"), begin + 3);
    // The only bcd spans bytes 4 to 6, past an end at 5, so the range must hold the whole match.
    EXPECT_EQ(FindBytes(begin, begin + 5, "bcd"), nullptr) << "a match must end inside the range";
    EXPECT_EQ(FindBytes(begin, begin + text.size(), "x"), nullptr);
    // An empty null range gives nullptr rather than a crash.
    EXPECT_EQ(FindBytes(nullptr, nullptr, "a"), nullptr);
}

TEST(StringUtil, ReverseFindAndTrim)
{
    // The result is an index or -1; with a third argument the search goes back from that index, so
    // from 2 it finds the '\' at 1.
    EXPECT_EQ(ReverseFindChar("a\\b\\c", '\\'), 3);
    EXPECT_EQ(ReverseFindChar("a\\b\\c", '\\', 2), 1);
    EXPECT_EQ(ReverseFindChar("abc", '\\'), -1);
    // Searching for NUL finds nothing, not the terminator.
    EXPECT_EQ(ReverseFindChar("abc", '\0'), -1);
    std::string s = "dir\\";
    // TrimTrailingChar removes the character and reports whether it did, so a second call returns
    // false.
    EXPECT_TRUE(TrimTrailingChar(s, '\\'));
    EXPECT_EQ(s, "dir");
    EXPECT_FALSE(TrimTrailingChar(s, '\\'));
}

TEST(StringUtil, FormatLimitsCutTheText)
{
    const std::string longText(3000, 'x');
    // Each bounded form cuts at its own limit of 1023, 2046 or 31 bytes; FormatText has none.
    EXPECT_EQ(FormatString1K("%s", longText.c_str()).size(), 1023u);
    EXPECT_EQ(FormatString2K("%s", longText.c_str()).size(), 2046u);
    EXPECT_EQ(FormatString32("%s", longText.c_str()).size(), 31u);
    EXPECT_EQ(FormatText("%s", longText.c_str()).size(), 3000u);
    EXPECT_EQ(FormatString1K("%d-%s", 7, "a"), "7-a");
    // 30 ASCII bytes leave one byte of 31, and the next character needs 3 UTF-8 bytes, so it is
    // dropped whole.
    EXPECT_EQ(FormatString32("%s", "abcdefghijklmnopqrstuvwxyz1234课程"), "abcdefghijklmnopqrstuvwxyz1234")
        << "a cut never splits a character";
    EXPECT_EQ(LongToString(-1234567890L), "-1234567890");
}

// Numbers become text with "." whatever the user's locale says; checked under a locale with a
// decimal comma built for the test.
TEST(StringUtil, NumbersUseTheCLocale)
{
    Testing::CTempFolder locales;
    // The locale is built into the temporary folder; if localedef fails and no LC_NUMERIC file is
    // there, the test is skipped.
    const std::string command = "localedef -i de_DE -f UTF-8 " + (locales / "de_DE.UTF-8").string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(locales / "de_DE.UTF-8" / "LC_NUMERIC"))
        GTEST_SKIP() << "localedef cannot build de_DE here";
    // LOCPATH makes setlocale look for the built locale in that folder.
    setenv("LOCPATH", locales.Path().c_str(), 1);
    ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char raw[32];
    snprintf(raw, sizeof raw, "%.2f", 1.5);
    EXPECT_STREQ(raw, "1,50") << "the locale really has a decimal comma";

    EXPECT_EQ(FormatString1K("%.2f", 1.5), "1.50");
    EXPECT_EQ(DoubleToString(1234.5678, 2), "1234.57");
    EXPECT_EQ(FormatText("%.2fKb", 2048.0 / 1024), "2.00Kb");
    double value = 0;
    EXPECT_TRUE(ParseDouble("3.25", value));
    EXPECT_DOUBLE_EQ(value, 3.25);
    // Parsing uses '.' only, so the locale's comma is refused.
    EXPECT_FALSE(ParseDouble("3,25", value));

    // The C numeric locale and the environment are set back for the tests that follow.
    setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
}

TEST(StringUtil, LocalTimesInTheSystemFormat)
{
    const char* old = getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // Month, day and hour are unpadded, minutes and seconds padded to two digits.
    EXPECT_EQ(FormatLocalTime(0), "1970-1-1 0:00:00");
    EXPECT_EQ(FormatLocalTime(1700000000), "2023-11-14 22:13:20");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The text of each format is the time of the call, also while a thread alternates between more
// formats than it keeps and across a change of second.
TEST(StringUtil, LocalTimeNowInEachFormat)
{
    // The expected text is made with strftime from the same second.
    const auto expected = [](const char* format, time_t now) {
        tm local{};
        localtime_r(&now, &local);
        char text[64];
        return std::string(text, strftime(text, sizeof text, format, &local));
    };
    const char* formats[] = {"%Y-%m-%d %H:%M:%S", "%Y%m%d%H%M", "%S", "%H:%M:%S", "%M%S", "[%S]"};
    for (int round = 0; round < 3; ++round) {
        for (const char* format : formats) {
            const time_t before = time(nullptr);
            const std::string text = FormatLocalTimeNow(format);
            // The check runs only when the second did not change during the call, so a tick in
            // between cannot cause a false mismatch.
            if (time(nullptr) == before) {
                EXPECT_EQ(text, expected(format, before)) << format;
            }
        }
        // Into the next second: the texts kept must not outlive it.
        const time_t start = time(nullptr);
        // Polling every 10 ms waits for the next second.
        while (time(nullptr) == start)
            usleep(10000);
    }
}

TEST(StringUtil, ParseNumbers)
{
    long n = 0;
    // ParseLong takes surrounding spaces but refuses trailing letters and empty text, while
    // LeadingLong reads whatever number leads and gives 0 when none does.
    EXPECT_TRUE(ParseLong(" 42 ", n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(ParseLong("-7", n));
    EXPECT_EQ(n, -7);
    EXPECT_FALSE(ParseLong("12abc", n));
    EXPECT_FALSE(ParseLong("", n));
    EXPECT_EQ(LeadingLong("12abc"), 12);
    EXPECT_EQ(LeadingLong("abc"), 0);
    EXPECT_EQ(LeadingLong("  -3"), -3);
}

TEST(StringUtil, CaseIgnoringComparesOnlyAscii)
{
    EXPECT_TRUE(EqualsNoCase("Content.HTM", "content.htm"));
    EXPECT_FALSE(EqualsNoCase("Ä", "ä")) << "non-ASCII letters are compared as they stand";
    EXPECT_TRUE(StartsWithNoCase("HTTP://x", "http://"));
    EXPECT_FALSE(StartsWithNoCase("ht", "http"));
    EXPECT_EQ(ToLowerAscii("AbC课"), "abc课");
}

TEST(StringUtil, NameOrderFoldsToUpperCaseAsNtfs)
{
    Strings names = {"b", "_x", "A", "a", "B10", "B2", "课程"};
    // Folding to upper case puts _ (0x5F) after the letters A–Z (0x41–0x5A); names compare
    // character by character, so B10 comes before B2, and the non-ASCII name sorts last.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    EXPECT_EQ(names, (Strings{"A", "a", "b", "B10", "B2", "_x", "课程"}));
}

TEST(StringUtil, TrimAndReplace)
{
    EXPECT_EQ(Trim(" \t a b \t"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
    // An empty pattern leaves the text unchanged instead of looping.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST(StringUtil, EscapeHtmlTurnsMarkupIntoText)
{
    EXPECT_EQ(EscapeHtml("<script>alert('x & \"y\"')</script>"),
              "&lt;script&gt;alert(&#39;x &amp; &quot;y&quot;&#39;)&lt;/script&gt;");
    // Already escaped text is escaped again, and non-ASCII text passes through unchanged.
    EXPECT_EQ(EscapeHtml("&lt;"), "&amp;lt;");
    EXPECT_EQ(EscapeHtml("课程 一"), "课程 一");
    EXPECT_EQ(EscapeHtml(""), "");
}

TEST(StringUtil, ValuesBeyond32BitsAreRefused)
{
    // 0xFFFFFFFF still fits, 2^32 throws, and 2^31 is beyond the int32 maximum, so it throws with
    // the value's name in the message.
    EXPECT_EQ(CheckedUInt32(0xFFFFFFFFull, "文件大小"), 0xFFFFFFFFu);
    EXPECT_THROW(CheckedUInt32(0x100000000ull, "文件大小"), CRunException);
    EXPECT_EQ(CheckedInt32(-5, "位置"), -5);
    try {
        CheckedInt32(int64_t{1} << 31, "位置");
        FAIL();
    } catch (const CRunException& e) {
        EXPECT_NE(std::string(e.what()).find("位置"), std::string::npos);
    }
}
