#pragma once
// How much an archive from outside may unpack to, whatever it claims: a small archive must not
// unpack to gigabytes, nor to more entries than a reader of it can hold. Each reader of archives
// gives the limits of what it reads (the zip reader's kZipLimits, for one).

#include <cstdint>

namespace Tamrovel::File {

struct UnpackLimits {
    std::uint64_t maxEntries;
    std::uint64_t maxEntryBytes;
    // Over all entries one reader unpacks.
    std::uint64_t maxTotalBytes;
};

}  // namespace Tamrovel::File
