/*
 * Holds the one default CourseStudio variant and a pointer to the program's chosen one, and builds
 * project paths and the open-file filter from a variant's extension.
 */
#include "coursestudio/AuthoringVariant.h"

#include "coursestore/CourseFolder.h"

namespace {

const CAuthoringVariant* g_pCurrent = nullptr;

}  // namespace

std::filesystem::path CAuthoringVariant::ProjectPath(const std::filesystem::path& courseFolder,
                                                     const std::string& projectName) const
{
    std::filesystem::path path = CCourseFolder::MakeProjectPath(courseFolder, projectName);
    // Only the file name is replaced; CCourseFolder's folder stays. For example, name "物理" with
    // extension "ktp" ends in "物理.ktp".
    path.replace_filename(projectName + "." + Extension);
    return path;
}

std::string CAuthoringVariant::CourseFileFilter() const
{
    return "课程文件 (*." + Extension + ")|*." + Extension;
}

const CAuthoringVariant& CAuthoringVariant::CourseStudio()
{
    static const CAuthoringVariant variant;
    return variant;
}

const CAuthoringVariant& CAuthoringVariant::Current()
{
    return g_pCurrent ? *g_pCurrent : CourseStudio();
}

void CAuthoringVariant::SetCurrent(const CAuthoringVariant& variant)
{
    // Only the address is kept, so the variant must outlive every later Current() call.
    g_pCurrent = &variant;
}
