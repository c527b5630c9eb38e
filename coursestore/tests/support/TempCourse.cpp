#include "TempCourse.h"

#include <cstdlib>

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
