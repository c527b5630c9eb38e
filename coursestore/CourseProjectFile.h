#pragma once
// The course project file (.ktp; .dcp for an application website): an INI text in the course
// folder naming the course on the server and its site template, and keeping what the site
// composer remembers for the course. Read and written whole; the values cross as UTF-8.
//
//   [Course]     Id, Name, TeacherName
//   [Template]   Name
//   [TvkSynchro] Server, UserName
//   [Compile]    LastDir

#include "coursestore/CourseInfo.h"

#include <filesystem>
#include <string>

class CCourseProjectFile {
public:
    // False when the path is empty.
    bool SetFileName(const std::filesystem::path& path);
    const std::filesystem::path& GetFileName() const { return m_fileName; }

    // Each setter refuses (false, nothing changed) an invalid course or an empty text.
    bool SetCourseInfo(const CourseInfo& info);
    bool SetTemplateName(const std::string& name);
    bool SetSynchroServer(const std::string& server);
    bool SetSynchroUserName(const std::string& userName);
    bool SetLastDir(const std::string& folder);

    CourseInfo GetCourseInfo() const { return m_CourseInfo; }
    std::string GetTemplateName() const { return m_strTemplateName; }
    std::string GetSynchroServer() const { return m_strSynchroServer; }
    std::string GetSynchroUserName() const { return m_strSynchroUserName; }
    std::string GetLastDir() const { return m_strLastDir; }

    // Reads every key (missing ones give 0 and ""); true when the course read is valid.
    bool Read();
    // Writes every key, keeping the file's other lines. All or nothing: on failure the old file
    // stays as it was and GetLastError tells why. A read-only file is not written, nor is any
    // file while the kept course is not valid (after a failed Read).
    bool Write();
    const std::string& GetLastError() const { return m_strLastError; }
    // Whether the last Write failed for lack of space (IsNoSpace).
    bool LastFailedForSpace() const { return m_bLastNoSpace; }

    // Removes what killed writes of the project file left beside it: its temporaries whose writer
    // is gone, and the scratch copy ("." + name + ".writing") older versions wrote the keys into,
    // with its temporaries. Never throws; how many were removed.
    static size_t RemoveKilledWrites(const std::filesystem::path& projectFile);

private:
    std::filesystem::path m_fileName;
    CourseInfo m_CourseInfo;
    std::string m_strTemplateName;
    std::string m_strSynchroServer;
    std::string m_strSynchroUserName;
    std::string m_strLastDir;
    std::string m_strLastError;
    bool m_bLastNoSpace = false;
};
