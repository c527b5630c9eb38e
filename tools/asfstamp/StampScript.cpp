/*
 * Turns a recorder's script text into markers and script commands and applies them to a stream.
 * StampStream reads the script file whole and hands it to ParseStampScript, which picks the
 * decoder by the byte-order mark. ParseScriptLines then walks the lines as a small state machine
 * over the two tables, checking each time with ParseTimeText. The markers and commands go into a
 * CAsfFile read from the input, whose duration is repaired before it is saved. A malformed script
 * throws before the input stream is opened.
 */
#include "tools/asfstamp/StampScript.h"

#include "foundation/PageText.h"
#include "foundation/Text.h"

#include <fstream>
#include <sstream>

namespace Tamrovel::Asf {

namespace {

// An empty text is refused, so an empty part such as the hours in ":02:03:045" fails.
bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Callers keep the digits to at most nine, so the value stays far inside uint64_t.
uint64_t Number(std::string_view digits)
{
    uint64_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

// Which table the current line belongs to; None between and outside the tables.
enum class Table { None, Markers, Scripts };

}  // namespace

// Splits the text into exactly four colon-separated parts, checks their widths and ranges, then
// folds them into milliseconds.
std::optional<uint64_t> ParseTimeText(std::string_view text)
{
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        const size_t colon = text.find(':');
        // Each of the first three parts needs a colon after it and the fourth must have none, so
        // "01:02:03" fails at the third part and "01:02:03:045:1" at the fourth.
        if ((i < 3) == (colon == std::string_view::npos))
            return std::nullopt;
        parts[i] = text.substr(0, colon);
        text = i < 3 ? text.substr(colon + 1) : std::string_view{};
    }
    for (int i = 0; i < 4; ++i)
        if (!AllDigits(parts[i]) || parts[i].size() > 9)
            return std::nullopt;
    // Hours need at least two digits but have no upper limit beyond nine digits, so
    // "100:00:00:001" is accepted.
    if (parts[0].size() < 2 || parts[1].size() != 2 || parts[2].size() != 2 || parts[3].size() != 3)
        return std::nullopt;
    const uint64_t minutes = Number(parts[1]), seconds = Number(parts[2]);
    if (minutes > 59 || seconds > 59)
        return std::nullopt;
    // For "01:02:03:045": ((1 * 60 + 2) * 60 + 3) * 1000 + 45 = 3723045.
    return ((Number(parts[0]) * 60 + minutes) * 60 + seconds) * 1000 + Number(parts[3]);
}

namespace {

// The script's lines, their texts read by decode.
StampScript ParseScriptLines(std::string_view rest, std::string (*decode)(std::string_view))
{
    StampScript script;
    Table table = Table::None;
    // Each table may open only once; a second start line falls through to "unexpected line".
    bool sawMarkers = false, sawScripts = false;
    size_t lineNumber = 0;
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        // A last line with no newline is still read.
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Always throws, so the checks below it end the line; the line is quoted through decode so
        // the message reads in the script's own encoding.
        auto fail = [&](const std::string& why) {
            throw CRunException("Script file line " + std::to_string(lineNumber) + ": " + why + ": \"" + decode(line) +
                                "\"");
        };
        if (table == Table::None) {
            if (line.empty() || line.front() == ';')
                continue;
            if (line == "start_marker_table" && !sawMarkers) {
                table = Table::Markers;
                sawMarkers = true;
            } else if (line == "start_script_table" && !sawScripts) {
                table = Table::Scripts;
                sawScripts = true;
            } else {
                fail("unexpected line");
            }
            continue;
        }
        if (table == Table::Markers && line == "end_marker_table") {
            table = Table::None;
            continue;
        }
        if (table == Table::Scripts && line == "end_script_table") {
            table = Table::None;
            continue;
        }
        // Only the first blank splits time from text, so a marker name may hold further blanks.
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            fail("a time and a text separated by a blank were expected");
        const auto time = ParseTimeText(line.substr(0, blank));
        if (!time)
            fail("the time is not of the form hh:mm:ss:mmm");
        if (*time > CAsfFile::kMaxTimeMs)
            fail("the time lies beyond what a stream's 32-bit times hold");
        const std::string_view text = line.substr(blank + 1);
        if (table == Table::Markers) {
            // Milliseconds times 10000 give 100-nanosecond units: 1500 ms becomes 15000000.
            script.markers.push_back({*time * 10000, decode(text)});
            continue;
        }
        // The milliseconds are everything after the second blank, so a third field makes them fail
        // the digit check.
        const size_t second = text.find(' ');
        if (second == std::string_view::npos)
            fail("a list index and milliseconds were expected");
        const std::string_view index = text.substr(0, second);
        const std::string_view ms = text.substr(second + 1);
        // A single leading minus is allowed; the index is kept as text, sign included.
        const std::string_view indexDigits = index.substr(!index.empty() && index.front() == '-' ? 1 : 0);
        if (!AllDigits(indexDigits) || indexDigits.size() > 9)
            fail("the list index is not a whole number");
        if (!AllDigits(ms) || ms.size() > 9)
            fail("the milliseconds are not a whole number");
        // Checked before the push, so no more than kMaxCommands commands are ever kept.
        if (script.commands.size() >= CAsfFile::kMaxCommands)
            fail("more than " + std::to_string(CAsfFile::kMaxCommands) +
                 " script commands do not fit the stream's header");
        // Whole seconds in the stream; the milliseconds travel in the command and are added back
        // when the stream is copied into a course.
        script.commands.push_back({*time / 1000 * 1000 * 10000, std::string(index), std::string(ms)});
    }
    // A table still open at the end of the text is refused.
    if (table == Table::Markers)
        throw CRunException("Script file: end_marker_table is missing.");
    if (table == Table::Scripts)
        throw CRunException("Script file: end_script_table is missing.");
    return script;
}

}  // namespace

StampScript ParseStampScript(std::string_view scriptText)
{
    // Behind the byte-order mark the script is UTF-8: a marker name then holds any character.
    if (scriptText.starts_with(kUtf8Mark))
        return ParseScriptLines(scriptText.substr(kUtf8Mark.size()), ToValidUtf8);
    // Without the mark the whole text is read as CP936.
    return ParseScriptLines(scriptText, FromCp936);
}

void StampStream(const std::filesystem::path& input, const std::filesystem::path& output,
                 const std::filesystem::path& scriptFile, const std::optional<ContentDescription>& display)
{
    // Read in binary so the bytes reach the parser unchanged; it strips the carriage returns
    // itself.
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in)
        throw File::CFileException("无法打开文件 %s ！", scriptFile.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw File::CFileException("无法读取文件 %s ！", scriptFile.c_str());
    // Parsed before the input stream is opened, so a bad script fails without reading the stream.
    StampScript script = ParseStampScript(text.str());

    CAsfFile stream(input);
    stream.SetScriptCommands(std::move(script.commands));
    stream.SetMarkers(std::move(script.markers));
    if (display)
        stream.SetContentDescription(*display);
    stream.RepairDuration();
    stream.Save(output);
}

}  // namespace Tamrovel::Asf
