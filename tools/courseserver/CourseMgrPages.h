#pragma once
// ISAPI/CourseMgr.dll: one page whose commands are chosen by the first query piece
// ("CourseMgr.dll?GetCourseList?Province=..."). The course commands are GetCourseList,
// CheckPassword, EditPassword and CheckCourseInfo; later groups add theirs with
// AddCourseMgrCommand before the server starts.

#include "PageRegistry.h"

#include <string>

namespace Tamrovel::CourseServer {

inline constexpr const char* kCourseMgrPage = "ISAPI/CourseMgr.dll";

// Registers the page and the course commands.
void AddCourseMgrPages(PageRegistry& pages);
// Adds (or replaces) one command of the page; the command name matches ignoring ASCII case.
void AddCourseMgrCommand(const std::string& command, PageHandler handler);

}  // namespace Tamrovel::CourseServer
