#include "TempCourse.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

CTempFolder::CTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "coursestore-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

CTempFolder::~CTempFolder()
{
    std::error_code error;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

std::filesystem::path ShippedCourseDatabase()
{
    return std::filesystem::path(SUITE_PROGRAM_DIR) / "SysData" / "Data" / "DataBase" / "KTCourse.mdb";
}

std::filesystem::path CopyEmptyCourseDatabase(const std::filesystem::path& folder)
{
    const std::filesystem::path target = folder / "KTCourse.mdb";
    std::filesystem::copy_file(ShippedCourseDatabase(), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}
