#pragma once
// Unpacking a downloaded template archive (tar, as the course server sends it) into the template
// folder. Every entry must stay inside the target: absolute names, ".." components, NUL, links
// and special files are refused, as are archives past the size and entry limits. The archive is
// unpacked into a fresh folder beside the target that replaces the target only when all of it
// was written, so a refused, failed or cancelled unpack leaves the target as it was.

#include "foundation/AtomicFile.h"
#include "foundation/UnpackLimits.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace Tamrovel::WebFetch {

// A site template: many files, some of them videos.
inline constexpr File::UnpackLimits kTemplateLimits{100000, std::uint64_t{2} << 30, std::uint64_t{4} << 30};

// A refused or failed unpack; the text says why, for the user.
class UnpackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks an entry name and gives its path relative to the target; throws UnpackError when it
// would lead out of the target.
std::filesystem::path ConfinedEntryPath(const std::string& name);

// Unpacks the archive into target (made or replaced). cancelled (when given), answering true
// meanwhile, stops the unpack with UnpackError. Throws UnpackError; nothing of the unpack is left
// behind then.
void UnpackTemplate(const std::filesystem::path& archive, const std::filesystem::path& target,
                    const File::UnpackLimits& limits = kTemplateLimits, const std::function<bool()>& cancelled = {});

// A scratch folder beside target for "<name>.<tag>" (CTemporaryFolder), made now; throws
// UnpackError when it cannot be made.
File::CTemporaryFolder MakeSiblingFolder(const std::filesystem::path& target, const char* tag);

}  // namespace Tamrovel::WebFetch
