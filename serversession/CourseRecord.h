#pragma once
// One course of the Login.dll course list: the course's number on the server, a field kept but
// never shown, the course name and the teacher's name (UTF-8).

#include <string>

struct CourseRecord {
    long Id = 0;
    std::string Extra;
    std::string Name;
    std::string TeacherName;
};
