#pragma once
// Zip archives made in the tests, for the readers of zip packages.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tamrovel::Testing {

// A zip archive of the entries (name, bytes) in their order, deflated.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);

// The archive with the unpacked size the entry of that name claims (in its central directory
// record and its local header) changed to size, the data as it was: an archive that lies.
std::string WithClaimedSize(std::string zip, const std::string& name, std::uint32_t size);

}  // namespace Tamrovel::Testing
