/*
 * Holds the slide page's path. SetSetting keeps the project's path both as the current and as the
 * original one; SetPath and OnFileChosen change only the current one and tell the host whether it
 * is non-empty. GetSetting writes the path back with its file's date.
 */
#include "lecturecapture/PPTPathSheetLogic.h"

#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/PPTLib.h"

#include <filesystem>
#include <system_error>

namespace Tamrovel::Recorder {

namespace {

bool FileExists(const std::string& path)
{
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be checked counts as missing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

void CPPTPathSheetLogic::SetSetting(ISettingsHost* oParent, const CProjectSetting& ps)
{
    m_host = oParent;
    m_original = ps.PPTFile;
    m_path = ps.PPTFile;
    ReportToHost(!m_path.empty());
}

std::string CPPTPathSheetLogic::GetValidationError() const
{
    if (m_path.empty())
        return "对不起，请您选择幻灯片文件！";
    // Only a changed path must exist: the original passes even when its file is gone, and
    // GetWarning reports that case instead.
    if (m_path != m_original && !FileExists(m_path))
        return "对不起，文件 " + m_path + " 不存在！\r\n请您重新选择幻灯片文件！";
    return "";
}

void CPPTPathSheetLogic::GetSetting(CProjectSetting& ps) const
{
    ps.PPTFile = m_path;
    if (!ParseDateTime(GetFileModifiedDate(m_path), ps.PPTFileLastModified))
        ParseDateTime("1900-01-01", ps.PPTFileLastModified);
}

void CPPTPathSheetLogic::SetPath(std::string_view text)
{
    m_path = std::string(text);
    ReportToHost(!m_path.empty());
}

std::string CPPTPathSheetLogic::OnFileChosen(const std::string& file)
{
    // A refused file leaves m_path and the host's state untouched.
    if (!PPTLib::IsValidSlideFile(file))
        return "对不起，文件 " + file + " 不是有效的幻灯片文件！\r\n请您重新选择幻灯片文件！";
    SetPath(file);
    return "";
}

std::string CPPTPathSheetLogic::GetWarning() const
{
    if (!m_path.empty() && !FileExists(m_path))
        return "警告！您指定的幻灯片文件不存在，可能已经被删除！";
    return "";
}

}  // namespace Tamrovel::Recorder
