/*
 * Makes a uniquely named private folder with mkdtemp under the temporary folder, or under /tmp
 * when that is unknown. It removes the whole tree on destruction. An empty path marks a failed
 * creation.
 */
#include "coursestore/ScratchFolder.h"

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace Tamrovel {

CScratchFolder::CScratchFolder(std::string_view purpose)
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / ("suite-" + std::string(purpose) + "-XXXXXX")).string();
    // mkdtemp fills in the XXXXXX of pattern itself.
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

CScratchFolder::~CScratchFolder()
{
    if (m_path.empty())
        return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

}  // namespace Tamrovel
