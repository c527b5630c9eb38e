#pragma once
// A program folder of its own for a test: AppInfo.ini beside a CourseStudio file name, a user of
// its own (whose AppInfo.ini the settings write), and course files made on request.

#include "coursestore/AppInfo.h"
#include "foundation/tests/support/TempFolder.h"

#include <filesystem>
#include <string>

class CStudioFolder {
public:
    std::filesystem::path Program() const { return m_folder / "CourseStudio"; }
    // The installation's AppInfo.ini with the UTF-8 text given, stored in CP936 as the programs keep it.
    void WriteIni(const std::string& utf8) const;
    // The user's AppInfo.ini, where the settings write ("" while there is none).
    std::string ReadUserIni() const;
    // An existing course file at the relative path (folders made).
    std::filesystem::path Course(const std::string& relative) const;
    // Settings read from the folder now.
    CAppInfo Settings() const { return CAppInfo(Program(), CAppInfo::UserFolders::Within(m_folder / "user")); }
    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    Tamrovel::Testing::CTempFolder m_folder;
};
