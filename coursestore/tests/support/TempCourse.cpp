/*
 * Finds the empty course database the build lays under the program folder, copies it into a test
 * folder, and reads a folder tree into a map from relative paths to file bytes, so tests can
 * compare trees.
 */
#include "TempCourse.h"

#include <cstdlib>

std::filesystem::path ShippedCourseDatabase()
{
    return std::filesystem::path(SUITE_PROGRAM_DIR) / "SysData" / "Data" / "DataBase" / "KTCourse.mdb";
}

std::filesystem::path CopyEmptyCourseDatabase(const std::filesystem::path& folder)
{
    const std::filesystem::path target = folder / "KTCourse.mdb";
    // overwrite_existing lets a folder be given a fresh empty database again.
    std::filesystem::copy_file(ShippedCourseDatabase(), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::map<std::string, std::string> ReadTree(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> tree;
    for (auto it = std::filesystem::recursive_directory_iterator(folder);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        tree[it->path().lexically_relative(folder).string()] = it->is_regular_file() ? ReadBytes(it->path()) : "";
    return tree;
}
