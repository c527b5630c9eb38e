#include "coursestore/CourseStatsFile.h"

#include "foundation/AtomicFile.h"
#include "foundation/DiskFlush.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

using namespace Tamrovel;

namespace {

// The leading number as the C library's atof reads it, in the C locale; 0 when there is none.
double LeadingDouble(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// Every piece between commas, empty ones and the last one included.
std::vector<std::string_view> SplitKeepingEmpty(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto comma = text.find(',');
        pieces.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return pieces;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

CourseStats CCourseStatsFile::Read() const
{
    CourseStats stats;
    const std::string bytes = File::ReadWholeFile(m_strPath);
    std::string_view line(bytes);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (line.empty())
        return stats;
    const auto pieces = SplitKeepingEmpty(line);
    if (pieces.size() != 3)
        return stats;
    stats.Count = static_cast<int>(LeadingLong(pieces[0]));
    stats.Changed = static_cast<int>(LeadingLong(pieces[1]));
    stats.Size = LeadingDouble(pieces[2]);
    return stats;
}

bool CCourseStatsFile::Write(const CourseStats& stats) const
{
    try {
        File::WriteWholeFile(m_strPath, FormatText("%d,%d,%f", stats.Count, stats.Changed, stats.Size));
        // Its new name too: the next opening sends what this one kept.
        File::FlushPath(m_strPath.parent_path());
        return true;
    } catch (const CException&) {
        return false;
    }
}
