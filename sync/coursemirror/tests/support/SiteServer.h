#pragma once
// The course server (tools/courseserver on a free port) with the course 7 "大学物理" of "王老师"
// for the course-site tests; Open() sends the course check that lets the course have sessions.

#include "coursestore/CourseInfo.h"
#include "foundation/tests/support/CourseServer.h"
#include "sync/coursemirror/CourseMgrSession.h"

#include <filesystem>
#include <memory>
#include <map>
#include <string>

class CSiteServer {
public:
    static constexpr long CourseId = 7;

    CSiteServer();
    std::string Url() const { return m_server.BaseUrl(); }
    Tamrovel::Testing::CourseServer& Server() { return m_server; }
    CourseInfo Course() const { return {CourseId, "大学物理", "王老师"}; }
    // The course's site folder on the server.
    std::filesystem::path Site() const { return m_server.DataDir() / "CourseSites" / std::to_string(CourseId); }

    // The course check of an opening course; true when accepted.
    bool CheckCourse() const;
    // A session of the course after an accepted check.
    std::unique_ptr<CCourseMgrSession> OpenSession() const;
    // Every request of the course answers this code from now on (0: normal again).
    void Refuse(int code) const;
    // Upload pieces reaching past the offset are cut (-1: none).
    void CutAt(long offset) const;

private:
    Tamrovel::Testing::CourseServer m_server;
};

// Files below a folder, relative path to content; folders as entries ending in "/".
std::map<std::string, std::string> ReadTree(const std::filesystem::path& folder);
