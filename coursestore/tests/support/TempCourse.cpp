#include "TempCourse.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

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
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}
