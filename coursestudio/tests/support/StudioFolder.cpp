/*
 * Writes the installation's AppInfo.ini in CP936, reads the user's copy back as UTF-8, and makes
 * course files that hold only a [Course] header.
 */
#include "StudioFolder.h"

#include "foundation/Text.h"

void CStudioFolder::WriteIni(const std::string& utf8) const
{
    m_folder.Write("AppInfo.ini", Tamrovel::ToCp936(utf8));
}

std::string CStudioFolder::ReadUserIni() const
{
    const std::filesystem::path user = Settings().GetUserIniPath();
    return std::filesystem::exists(user) ? Tamrovel::FromCp936(m_folder.Read(user.lexically_relative(Path()))) : "";
}

std::filesystem::path CStudioFolder::Course(const std::string& relative) const
{
    return m_folder.Write(relative, "[Course]\r\n");
}
