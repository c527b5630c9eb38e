/*
 * Keeps each table as one string of CR LF-ended lines and reads the last line back from that text,
 * so removing the last script is a resize by that line's length. Marker names are flattened to one
 * line, and a marker whose name repeats the previous one is dropped.
 */
#include "lecturecapture/ScriptTable.h"

#include "foundation/StringUtil.h"

namespace Tamrovel::Recorder {

namespace {

std::string WithoutLineBreaks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

}  // namespace

std::string LastTableLine(const std::string& table)
{
    // The search starts three bytes before the end to pass over the last line's own CR LF. For
    // "a\r\nb\r\n", rfind from index 3 finds the break at 1 and returns "b\r\n".
    if (table.size() < 3)
        return table;
    // The CR LF before the last line's own one.
    const size_t at = table.rfind("\r\n", table.size() - 3);
    return at == std::string::npos ? table : table.substr(at + 2);
}

void CScriptTable::AddScript(std::string_view time, std::string_view type, std::string_view command)
{
    m_table += std::string(time) + " " + std::string(type) + " " + std::string(command) + "\r\n";
}

std::string CScriptTable::GetLastScript() const
{
    return LastTableLine(m_table);
}

void CScriptTable::RemoveLastScript()
{
    // Works because GetLastScript returns a suffix of m_table; an empty table resizes by zero.
    m_table.resize(m_table.size() - GetLastScript().size());
}

bool CScriptTable::ParseScript(std::string_view line, std::string& time, std::string& type, std::string& command)
{
    // Only the first two blanks split the line, so blanks inside the command stay in it.
    const size_t first = line.find(' ');
    if (first == std::string_view::npos)
        return false;
    const size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return false;
    time = line.substr(0, first);
    type = line.substr(first + 1, second - first - 1);
    command = line.substr(second + 1);
    return true;
}

void CMarkerTable::AddMarker(std::string_view time, std::string_view name)
{
    const std::string clean = WithoutLineBreaks(name);
    std::string lastTime, lastName;
    // Only the marker just before is compared, so a name can return after a different one.
    if (ParseMarker(GetLastMarker(), lastTime, lastName) && EqualsNoCase(lastName, clean))
        return;
    m_table += std::string(time) + " " + clean + "\r\n";
}

std::string CMarkerTable::GetLastMarker() const
{
    return LastTableLine(m_table);
}

bool CMarkerTable::ParseMarker(std::string_view line, std::string& time, std::string& name)
{
    const std::string clean = WithoutLineBreaks(line);
    const size_t blank = clean.find(' ');
    if (blank == std::string::npos)
        return false;
    time = clean.substr(0, blank);
    name = clean.substr(blank + 1);
    return true;
}

std::vector<std::string> CMarkerTable::GetMarkerArray() const
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        // Splits at CR alone and then strips LF, so the table's final CR LF leaves an empty last
        // piece.
        const size_t cr = m_table.find('\r', start);
        const std::string piece = m_table.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
        pieces.push_back(WithoutLineBreaks(piece));
        if (cr == std::string::npos)
            break;
        start = cr + 1;
    }
    return pieces;
}

}  // namespace Tamrovel::Recorder
