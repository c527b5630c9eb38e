/*
 * Picks the default export path beside the project file, using the course name only when
 * CCourseFolder accepts it.
 */
#include "coursestore/WordDocument.h"

#include "coursestore/CourseFolder.h"

#include <string>

namespace fs = std::filesystem;

namespace Tamrovel {

fs::path DefaultWordDocumentPath(const fs::path& projectFile, std::string_view courseName)
{
    // For example "/c/x.ktp" with an unusable name gives "/c/x.doc".
    const std::string stem = CCourseFolder::IsUsableFolderName(courseName) ? std::string(courseName)
                                                                           : projectFile.stem().string();
    return projectFile.parent_path() / (stem + ".doc");
}

}  // namespace Tamrovel
