/*
 * Splits the argument at each '|' into six fields by position, checks that the two numeric ones
 * parse, and, for a digest of "-", reads the digest from the input's first line instead.
 */
#include "sync/mirroragent/SyncCommandLine.h"

#include "foundation/StringUtil.h"

namespace Tamrovel::Sync {

std::optional<SyncCommandLine> SyncCommandLine::Parse(const std::string& argument, std::istream& input)
{
    const auto fields = SplitString(argument, '|');
    // A '|' inside any field, such as a URL's query, gives seven fields and fails the parse.
    if (fields.size() != 6)
        return std::nullopt;
    SyncCommandLine line;
    line.serverUrl = fields[0];
    line.packageFile = fields[1];
    line.userName = fields[3];
    line.passwordDigest = fields[4];
    // Junk once meant upload, which deletes server files: only numbers are taken.
    if (!ParseLong(fields[2], line.direction) || !ParseLong(fields[5], line.courseId) || line.courseId <= 0)
        return std::nullopt;
    if (line.passwordDigest == "-") {
        if (!std::getline(input, line.passwordDigest))
            return std::nullopt;
        // A line ended by CR LF, such as "ab12\r", keeps only "ab12".
        if (!line.passwordDigest.empty() && line.passwordDigest.back() == '\r')
            line.passwordDigest.pop_back();
        if (line.passwordDigest.empty())
            return std::nullopt;
    }
    return line;
}

}  // namespace Tamrovel::Sync
