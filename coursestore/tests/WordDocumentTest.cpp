// The course's default Word document: the course name where it can be a file name, the project
// file's name otherwise, always beside the project file.

#include "coursestore/WordDocument.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(WordDocument, DefaultPathFollowsTheCourseNameWhereItIsAFileName)
{
    const fs::path project = "/courses/物理 课程/物理.dcp";
    const struct {
        const char* courseName;
        const char* expected;
    } cases[] = {
        {"大学物理", "/courses/物理 课程/大学物理.doc"},
        {"a.b c", "/courses/物理 课程/a.b c.doc"},
        {"", "/courses/物理 课程/物理.doc"},
        {"..", "/courses/物理 课程/物理.doc"},
        {"上/下", "/courses/物理 课程/物理.doc"},
        {"a\\b", "/courses/物理 课程/物理.doc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tamrovel::DefaultWordDocumentPath(project, c.courseName), fs::path(c.expected)) << c.courseName;
}
