#include "serversession/FolderListing.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

using namespace Tamrovel;

namespace {

// The largest size a listing may give: 2^53 bytes, up to which doubles count every byte.
constexpr double kMaxListedSize = 9007199254740992.0;

}  // namespace

bool FolderListingEntry::Undecodable() const
{
    return !IsCp936Text(listedName);
}

std::string FolderListingEntry::ShownName() const
{
    return Undecodable() ? FromCp936Shown(listedName) : name;
}

void ParseFolderListing(std::string_view body, const char* refusal, std::vector<FolderListingEntry>& entries)
{
    for (const std::string& line : SplitLines(body)) {
        if (line.empty())
            continue;
        const std::vector<std::string> fields = SplitString(line, '\x07');
        long directory = 0;
        FolderListingEntry entry;
        // "nan", "inf" and sizes no file has parse as numbers too; the clients compare and convert
        // sizes as whole byte counts.
        if (fields.size() < 4 || fields[0].empty() || !ParseLong(fields[1], directory) ||
            !ParseDouble(fields[2], entry.size) || !(entry.size >= 0 && entry.size <= kMaxListedSize) ||
            !ParseLong(fields[3], entry.time))
            throw CRunException(refusal);
        entry.name = FromCp936(fields[0]);
        entry.listedName = fields[0];
        entry.isDirectory = directory != 0;
        entries.push_back(std::move(entry));
    }
}
