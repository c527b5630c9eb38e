#pragma once
// Zip archives made in the tests, for the readers of zip packages.

#include <string>
#include <utility>
#include <vector>

namespace Tamrovel::Testing {

// A zip archive of the entries (name, bytes) in their order, deflated.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace Tamrovel::Testing
