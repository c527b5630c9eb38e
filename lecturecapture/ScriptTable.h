#pragma once
// The tables a recording fills: script commands (time, type, command per line) and markers
// (time, name per line), each line ended by CR LF. Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Recorder {

class CScriptTable {
public:
    const std::string& GetTable() const { return m_table; }
    void Clear() { m_table.clear(); }
    void AddScript(std::string_view time, std::string_view type, std::string_view command);
    // The last line with its CR LF; "" for an empty table.
    std::string GetLastScript() const;
    void RemoveLastScript();
    // False when the line has fewer than two blanks; the command is all after the second blank.
    static bool ParseScript(std::string_view line, std::string& time, std::string& type, std::string& command);

private:
    std::string m_table;
};

class CMarkerTable {
public:
    const std::string& GetTable() const { return m_table; }
    void Clear() { m_table.clear(); }
    // Nothing is added when the last marker has the same name ignoring letter case. CR and LF are
    // taken out of the name: a marker is one line.
    void AddMarker(std::string_view time, std::string_view name);
    std::string GetLastMarker() const;
    // CR and LF removed first; false without a blank.
    static bool ParseMarker(std::string_view line, std::string& time, std::string& name);
    // The text split at CR with LF removed from each piece; the piece after the last line end is
    // an empty element.
    std::vector<std::string> GetMarkerArray() const;

private:
    std::string m_table;
};

// The last CR LF-ended line of a table text (the whole text when it holds one line).
std::string LastTableLine(const std::string& table);

}  // namespace Tamrovel::Recorder
