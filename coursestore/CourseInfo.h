#pragma once
// The identity of a course as the project file, the course server and the new-course wizard share it.

#include <string>

struct CourseInfo {
    long Id = 0;              // the course's number on the course server; part of the title key
    std::string Name;         // the course name
    std::string TeacherName;  // the teacher's name
};

// A course is known only with a positive Id and both names.
inline bool IsValidCourseInfo(const CourseInfo& info)
{
    return info.Id > 0 && !info.Name.empty() && !info.TeacherName.empty();
}
