#pragma once
// The course server (tools/courseserver on a free port) with users and courses for the Login.dll
// tests: school 砚湖大学; user "teacher" (password "secret1") with the courses 101 大学物理 and
// 102 高等数学, given in the order 102, 101; user "a&b #c" (password "p&q") with course 101; user
// "empty" (password "none") without courses.

#include "foundation/tests/support/CourseServer.h"

#include <string>

class CLoginServer {
public:
    static constexpr const char* School = "砚湖大学";

    CLoginServer();
    std::string Url() const { return m_server.BaseUrl(); }
    Tamrovel::Testing::CourseServer& Server() { return m_server; }
    // Every request of the command answers the code from now on (0: normal again); code 64 with text.
    void Refuse(const std::string& command, int code, const std::string& text = "") const;
    void SetUserValue(const std::string& user, const std::string& key, const std::string& value) const;

private:
    Tamrovel::Testing::CourseServer m_server;
};
