/*
 * Creates the suite's temporary folders with mkdtemp and removes them with all their contents on
 * destruction, after giving back permissions a test may have taken; MakeTempFolder hands out
 * numbered subfolders of one folder kept for the whole program.
 */
#include "TempFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Tamrovel::Testing {

CTempFolder::CTempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "suite-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so the string then holds the created name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("cannot create a temporary folder: ") + std::strerror(errno));
    m_path = pattern;
}

namespace {

// Tests may leave folders without permissions; give them back before removing.
void OpenUp(const fs::path& folder)
{
    ::chmod(folder.c_str(), 0700);
    std::error_code ec;
    // Listing works only after the chmod above; links to folders are skipped so nothing outside
    // the tree is changed.
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            OpenUp(it->path());
}

}  // namespace

CTempFolder::~CTempFolder()
{
    std::error_code ec;
    OpenUp(m_path);
    // Errors go to ec instead of being thrown.
    fs::remove_all(m_path, ec);
}

fs::path CTempFolder::Write(const fs::path& relative, std::string_view bytes) const
{
    fs::path path = m_path / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::string CTempFolder::Read(const fs::path& relative) const
{
    std::ifstream in(m_path / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

fs::path MakeTempFolder(const std::string& name)
{
    static const CTempFolder folders;
    static std::atomic<int> counter{0};
    // The atomic counter keeps names distinct across threads: "db" gives db-0, then db-1.
    const fs::path folder = folders / (name + "-" + std::to_string(counter++));
    fs::create_directories(folder);
    return folder;
}

}  // namespace Tamrovel::Testing
