/*
 * Keeps the project's name and folder in step as either box is edited, checks the folder the
 * project will go into, and on confirmation deletes an existing one. OnFolderChosen feeds
 * OnFolderChanged, which feeds OnNameChanged, and OnNameChanged calls Settle to rederive each
 * value from the other. GetValidationError only reads m_name and m_folder, while ConfirmStep may
 * remove a folder after asking m_host, which SetSetting stores.
 */
#include "lecturecapture/ProjectPathSheetLogic.h"

#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/FileLib.h"

#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"

#include <system_error>

namespace Tamrovel::Recorder {

namespace fs = std::filesystem;

namespace {

// The first `count` characters of a UTF-8 text.
std::string CutCharacters(std::string_view text, size_t count)
{
    // Only lead bytes (those not of the form 10xxxxxx) are counted, and the && skips the increment
    // on continuation bytes, so the cut never splits a character. With count 2, "abc" reaches
    // characters == 2 at 'c' and returns "ab".
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count)
            return std::string(text.substr(0, i));
    }
    // A text of at most count characters is kept whole.
    return std::string(text);
}

std::string FolderExistsRefusal(const std::string& folder)
{
    return "对不起，目录 " + folder + " 已经存在！\r\n请您重新输入工程名称！";
}

bool PathExists(const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as present; any
    // reported error makes the answer false.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

}  // namespace

std::string CProjectPathSheetLogic::GetTip() const
{
    return "您可以建立一个目录，做为所有工程文件的总目录。\r\n工程名可以包含中文，请您尽量选取有意义的名称。";
}

void CProjectPathSheetLogic::SetSetting(ISettingsHost* oParent, const CProjectSetting& ps)
{
    m_host = oParent;
    m_name = ps.ProjectName;
    m_folder = ps.ProjectFolder;
    ReportToHost(!m_name.empty());
}

std::string CProjectPathSheetLogic::GetValidationError() const
{
    const std::string name = Tamrovel::Trim(m_name);
    if (name.empty())
        return "对不起，请您输入工程名称！";
    if (!IsValidFileName(name))
        return "对不起，工程名中不能包含\\/:*?\"<>|\r\n请您输入有效的工程名称！";
    const std::string folder = Tamrovel::Trim(m_folder);
    // A folder that does not exist passes; only an existing one must be clearable.
    if (PathExists(folder) && !IsClearableFolder(folder, m_name))
        return FolderExistsRefusal(folder);
    return "";
}

std::string CProjectPathSheetLogic::ConfirmStep()
{
    const std::string folder = Tamrovel::Trim(m_folder);
    if (!PathExists(folder))
        return "";
    // Without a host to ask, an existing folder is refused rather than cleared.
    if (!IsClearableFolder(folder, m_name) || !m_host ||
        !m_host->AskOkCancel("目录 " + folder + " 已经存在，要清空该目录吗？"))
        return FolderExistsRefusal(folder);
    std::error_code error;
    // remove_all deletes the folder itself as well as its contents.
    fs::remove_all(folder, error);
    if (error)
        return "对不起，无法清空目录 " + folder + "：" + error.message();
    return "";
}

void CProjectPathSheetLogic::GetSetting(CProjectSetting& ps) const
{
    ps.ProjectName = m_name;
    ps.ProjectFolder = m_folder;
}

bool CProjectPathSheetLogic::IsClearableFolder(const fs::path& folder, std::string_view name)
{
    std::error_code error;
    // A link is refused even when it points at a directory, so ConfirmStep's remove_all is never
    // run on a link.
    if (fs::is_symlink(folder, error) || !fs::is_directory(folder, error))
        return false;
    if (File::IsFolderEmpty(folder))
        return true;
    const std::string trimmed = Tamrovel::Trim(name);
    // Both the name as typed and its trimmed form are tried, so the name "Lab " accepts either
    // "Lab .prj" or "Lab.prj".
    for (const std::string& candidate : {std::string(name), trimmed}) {
        if (!candidate.empty() && fs::is_regular_file(folder / (candidate + ".prj"), error))
            return true;
    }
    return false;
}

const std::string& CProjectPathSheetLogic::OnNameChanged(std::string_view text)
{
    // The cut comes before separators are dropped, so the result can be shorter than
    // kMaxNameLength characters.
    std::string name = CutCharacters(text, kMaxNameLength);
    std::erase_if(name, [](char c) { return c == '/' || c == '\\'; });
    m_name = name;
    Settle();
    // Settle may have changed m_name, so the caller puts the returned text back into the box.
    ReportToHost(!m_name.empty());
    return m_name;
}

const std::string& CProjectPathSheetLogic::OnFolderChanged(std::string_view text)
{
    m_folder = std::string(text);
    const std::string name = FileLib::GetBaseName(m_folder);
    // Calling OnNameChanged only on a difference keeps the two handlers from re-entering each
    // other without end.
    if (name != m_name)
        OnNameChanged(name);
    return m_folder;
}

void CProjectPathSheetLogic::OnFolderChosen(std::string_view folder)
{
    OnFolderChanged(FileLib::AddBackslash(folder));
}

// The name sets the folder and the folder sets the name back, as the two boxes' change events
// did, until neither changes: "a.b" ends as the name "a" in the folder ".../a".
void CProjectPathSheetLogic::Settle()
{
    // Four rounds bound the exchange if the two never agree; whatever the last round set then
    // stands.
    for (int round = 0; round < 4; ++round) {
        const std::string folder = FileLib::AddBackslash(FileLib::GetParentFolder(m_folder)) + m_name;
        if (folder == m_folder)
            return;
        m_folder = folder;
        const std::string name = FileLib::GetBaseName(m_folder);
        if (name == m_name)
            return;
        m_name = name;
    }
}

}  // namespace Tamrovel::Recorder
