/*
 * Holds a recording's preview state. Load fills the two script command lists from the folder's
 * script, the outline titles from Outline.js, and the timed commands and markers from the .asf
 * named in Template.prj. While playing, the window passes the player position to Advance to get
 * the command types now due, and RunScriptCommand maps each type text to a slide script from the
 * lists. m_nNext and m_nLastPosition form a shared cursor over the timed commands;
 * SetStreamCommands resets it, so a new stream starts from its first command.
 */
#include "coursestudio/VideoViewLogic.h"

#include "coursestore/OutlineScript.h"
#include "coursestore/VideoNode.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A line must contain this text to be read as an outline title.
constexpr std::string_view kOutlineLine = "g_arrOutlineName[ g_arrOutlineName.length ]";

// 100 ns units to whole milliseconds.
long long ToMs(uint64_t time)
{
    // For example, 25,000,000 units (2.5 s) give 2500 ms; the remainder below one millisecond is
    // dropped.
    return static_cast<long long>(time / 10000);
}

}  // namespace

CVideoViewLogic::Loaded CVideoViewLogic::Load(const fs::path& folder)
{
    Loaded loaded;
    m_commands.clear();
    m_pointerCommands.clear();
    // Without a prompt a missing script is not shown in a box; the status line tells instead.
    loaded.bScriptRead = ReadVideoScript(folder, m_commands, m_pointerCommands, nullptr);
    if (!loaded.bScriptRead) {
        // Whatever the failed read left in the lists is dropped, so no part of a script is used.
        m_commands.clear();
        m_pointerCommands.clear();
        loaded.status = "载入脚本出错！";
    }
    loaded.bOutlineRead = LoadOutline(folder / "CourseInfo" / "Outline.js");
    const std::string name = Tamrovel::CIniFile(folder / "Template.prj").GetIniValue("OutputStream", "FileName");
    if (!name.empty()) {
        loaded.stream = folder / (name + ".asf");
        loaded.slides = folder / "ppt.htm";
        // An unreadable stream clears the timed commands and markers, so Advance returns nothing
        // and MarkerAt returns -1.
        if (!ReadStream(loaded.stream))
            SetStreamCommands({}, {});
    }
    return loaded;
}

bool CVideoViewLogic::LoadOutline(const fs::path& path)
{
    m_outline.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(kOutlineLine) == std::string::npos)
            continue;
        const size_t first = line.find('"');
        const size_t last = line.rfind('"');
        // last <= first also skips a line with a single quote, where find and rfind land on the
        // same place.
        if (first == std::string::npos || last <= first)
            continue;
        // A quote is no byte of a CP936 character, but a backslash may be: the escapes are read in the text.
        m_outline.push_back(
            Tamrovel::OutlineTitleOf(Tamrovel::FromCp936(std::string_view(line).substr(first + 1, last - first - 1))));
    }
    return true;
}

std::string CVideoViewLogic::RunScriptCommand(const std::string& type) const
{
    // atol reads a leading integer, and text with none gives 0, the first pointer command. "-1"
    // maps to k = 0 and "-3" to k = 2 in the main list; "2" is pointer command 2. An index past
    // either list gives "".
    const long n = std::atol(type.c_str());
    if (n < 0) {
        const size_t k = static_cast<size_t>(-1L - n);
        return k < m_commands.size() ? m_commands[k] : std::string();
    }
    const size_t k = static_cast<size_t>(n);
    return k < m_pointerCommands.size() ? m_pointerCommands[k] : std::string();
}

void CVideoViewLogic::SetStreamCommands(const std::vector<Tamrovel::Asf::ScriptCommand>& commands,
                                        const std::vector<Tamrovel::Asf::Marker>& markers)
{
    m_stream.clear();
    for (const auto& command : commands)
        m_stream.push_back({ToMs(command.time), command.type});
    // A stable sort keeps commands with the same millisecond in stream order.
    std::stable_sort(m_stream.begin(), m_stream.end(), [](const Timed& a, const Timed& b) { return a.time < b.time; });
    m_markers.clear();
    for (const auto& marker : markers)
        m_markers.push_back(ToMs(marker.time));
    // A last position of -1 keeps the first Advance from counting as a seek back.
    m_nLastPosition = -1;
    m_nNext = 0;
}

bool CVideoViewLogic::ReadStream(const fs::path& stream)
{
    try {
        const Tamrovel::Asf::CAsfFile file(stream);
        SetStreamCommands(file.GetScriptCommands(), file.GetMarkers());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> CVideoViewLogic::Advance(long long position)
{
    // A smaller position than last time is a seek back: the cursor restarts at 0 and the loop
    // below replays every command up to the new position.
    if (position < m_nLastPosition)
        m_nNext = 0;
    m_nLastPosition = position;
    std::vector<std::string> due;
    // With commands at 0, 500 and 1200 ms, Advance(600) returns the first two and Advance(1500)
    // the third. A later Advance(300) returns the first one again.
    for (; m_nNext < m_stream.size() && m_stream[m_nNext].time <= position; ++m_nNext)
        due.push_back(m_stream[m_nNext].type);
    return due;
}

long long CVideoViewLogic::GetMarkerTime(size_t marker) const
{
    return marker < m_markers.size() ? m_markers[marker] : -1;
}

int CVideoViewLogic::MarkerAt(long long position) const
{
    int at = -1;
    // The loop stops at the first marker past position. With markers at 0, 4000 and 9000 ms,
    // position 5000 gives 1.
    for (size_t i = 0; i < m_markers.size() && m_markers[i] <= position; ++i)
        at = static_cast<int>(i);
    return at;
}

CVideoViewLogic::Layout CVideoViewLogic::PlaceControls(int cx, int cy)
{
    Layout layout;
    layout.player = {10, 10, 222, 167};
    layout.status = {10, 177, 222, 20};
    layout.playerFrame = {9, 9, 224, 189};
    layout.caption = {10, 207, 222, 15};
    layout.outline = {10, 232, 222, cy - 242};
    layout.outlineFrame = {9, 231, 224, cy - 240};
    layout.slides = {242, 10, cx - 252, cy - 70};
    // Between 372 and 691 pixels the button width is a quarter of the slide width less 30, else a
    // fixed 80. With cx = 652, w = (400 >> 2) - 30 = 70 and m = 452, the slide area's middle. xs
    // is then 287, 367, 447 and 527: four buttons 10 pixels apart, centred on m.
    const int w = cx >= 372 && cx <= 691 ? ((cx - 252) >> 2) - 30 : 80;
    const int m = cx - ((cx - 252) >> 1);
    const int xs[4] = {m - 2 * w - 25, m - w - 15, m - 5, m + w + 5};
    for (int i = 0; i < 4; ++i)
        layout.buttons[i] = {xs[i], cy - 40, w, 30};
    return layout;
}
