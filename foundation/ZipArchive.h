#pragma once
// The entries of a zip archive (an Office Open XML document, for one) read from its bytes in
// memory. The archive is outside input: its entry names are only compared, never made into paths,
// and what one entry and all entries read may unpack to is limited, so that a small archive
// cannot unpack to gigabytes.
//
//     const CZipArchive zip(bytes);                        // throws when no zip archive
//     std::map<std::string, std::string> parts = zip.Read({"ppt/presentation.xml"});

#include "foundation/UnpackLimits.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::File {

// An Office document's parts: the total is over all reads of one CZipArchive.
inline constexpr UnpackLimits kZipLimits{20000, std::uint64_t{32} << 20, std::uint64_t{128} << 20};

class CZipArchive {
public:
    // Reads the archive's list of entries. Throws CRunException when the bytes are no zip archive
    // this reader can read, or list more entries than the limit. The bytes must outlive the object.
    explicit CZipArchive(std::string_view bytes, const UnpackLimits& limits = kZipLimits);

    // The names of the file entries as the archive stores them (UTF-8), in the archive's order.
    const std::vector<std::string>& Names() const { return m_names; }
    // The entries of those names, each unpacked (the first when a name repeats); a name the
    // archive lacks is not in the answer. Throws CRunException when one of them is damaged,
    // encrypted, or unpacks to more than the limits allow.
    std::map<std::string, std::string> Read(const std::set<std::string>& names) const;

private:
    std::string_view m_bytes;
    UnpackLimits m_limits;
    std::vector<std::string> m_names;
    mutable std::uint64_t m_nRead = 0;
};

}  // namespace Tamrovel::File
