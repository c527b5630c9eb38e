#include "sitecomposer/ComposingFolder.h"

#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <system_error>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

// The device of a path itself (a link not followed); -1 when it cannot be read.
dev_t DeviceOf(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_dev : static_cast<dev_t>(-1);
}

// The files a walk passes, counted; once the count is the total, each share of the total walked
// is reported as a position.
class CRemovalProgress : public File::CFolderWalkCallBack {
public:
    explicit CRemovalProgress(IProgress* progress) : m_pProgress(progress) {}
    void StartRemoval()
    {
        m_nTotal = m_nFiles;
        m_nFiles = 0;
    }
    bool OnFileFound(const fs::path&, const File::FindData&) override
    {
        ++m_nFiles;
        if (m_nTotal == 0 || !m_pProgress)
            return true;
        if (const int percent = ProgressPercent(m_nFiles, m_nTotal); percent != m_nReported) {
            m_nReported = percent;
            m_pProgress->OnStatus("", percent);
        }
        return true;
    }

private:
    IProgress* m_pProgress;
    uint64_t m_nFiles = 0;
    uint64_t m_nTotal = 0;
    int m_nReported = -1;
};

// Removes a folder that nobody reads any more, each share of its files removed reported to progress
// (when given); what stays is passed over.
void RemoveReporting(const fs::path& folder, IProgress* progress) noexcept
{
    CRemovalProgress removal(progress);
    try {
        // Counted first, so that the removal can tell how far it is.
        if (progress)
            File::WalkFolder(folder, nullptr, nullptr, nullptr, true, &removal, false);
        removal.StartRemoval();
        File::DeleteFolder(folder, true, &removal);
    } catch (...) {
    }
}

[[noreturn]] void CannotKeep(const fs::path& entry, const char* why)
{
    throw CRunException("目标文件夹中的 " + entry.string() + " " + why + "，无法保留，请您另选目标文件夹！");
}

// What of the earlier content is not carried into the work: the name below the earlier target
// ("/" between components) and whether the entry is a link.
using DropRule = std::function<bool(const std::string& relative, bool link)>;

// An entry of the earlier content at its place in the work: files as second links to the same
// bytes (copies where the file system has no links), folders made anew around them; what the rule
// drops is left out, also inside a folder.
void CarryWhole(const fs::path& from, const fs::path& to, dev_t device, const std::string& relative,
                const DropRule& dropped)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (dropped && dropped(relative, fs::is_symlink(status)))
        return;
    if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, ec);
        if (ec)
            throw File::CFileException(ec, "无法保留 %s ！", from.c_str());
    } else if (fs::is_regular_file(status)) {
        fs::create_hard_link(from, to, ec);
        if (ec)
            File::CopyOneFile(from, to, false);
    } else if (fs::is_directory(status)) {
        // A file system mounted below the target would be copied whole.
        if (DeviceOf(from) != device)
            CannotKeep(from, "是另一个文件系统");
        fs::create_directory(to, ec);
        if (ec)
            throw File::CFileException(ec, "无法保留 %s ！", from.c_str());
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
            CarryWhole(it->path(), to / it->path().filename(), device, relative + "/" + it->path().filename().string(),
                       dropped);
        if (ec)
            throw File::CFileException(ec, "无法读取文件夹 %s ！", from.c_str());
        // Filled first: a folder the user made read-only takes its permissions last.
        fs::permissions(to, status.permissions(), ec);
    } else {
        CannotKeep(from, "不是普通文件");
    }
}

// The entries of earlier that work lacks, carried into work; with deep, also inside the folders
// both hold. Work's own entries are the new content and replace earlier ones of their name. What
// the rule drops (relative names it below the earlier target) is not carried.
void KeepEarlier(const fs::path& earlier, const fs::path& work, bool deep, dev_t device, const DropRule& dropped,
                 const std::string& relative = "")
{
    std::error_code ec;
    for (fs::directory_iterator it(earlier, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path there = work / it->path().filename();
        const std::string name = relative + it->path().filename().string();
        const fs::file_status status = fs::symlink_status(there);
        if (!fs::exists(status)) {
            CarryWhole(it->path(), there, device, name, dropped);
            continue;
        }
        if (!deep)
            continue;
        const fs::file_status earlierStatus = it->symlink_status();
        const bool folder = fs::is_directory(earlierStatus);
        // Named by its place in the target alone: the work folder beside it is no place the user knows.
        if (fs::is_symlink(earlierStatus) && fs::is_directory(status))
            throw CRunException("目标文件夹中的 " + it->path().string() +
                                " 是一个链接，合成的结果不会放进链接所指的地方，请您删除这个链接或另选目标文件夹！");
        if (folder && fs::is_directory(status))
            KeepEarlier(it->path(), there, deep, device, dropped, name + "/");
        else if (folder != fs::is_directory(status))
            throw CRunException(std::string("无法把合成的") + (folder ? "文件" : "文件夹") + "放到 " +
                                it->path().string() + "：那里已有同名的" + (folder ? "文件夹" : "文件") + "。");
    }
    if (ec)
        throw File::CFileException(ec, "无法读取文件夹 %s ！", earlier.c_str());
}

// What a keep leaves out of the earlier content of the target.
DropRule DropRuleOf(CComposingFolder::Keep keep, const fs::path& target)
{
    using Keep = CComposingFolder::Keep;
    if (keep == Keep::OthersFiles)
        return [](const std::string& relative, bool) { return CComposingFolder::IsSitePageMade(relative); };
    if (keep != Keep::PackageFiles)
        return {};
    // A sync sends what the package holds: no link stays in the package's own folders, and in a
    // target an earlier composition made, nothing stays in the template folder the compose writes
    // whole, nor a link anywhere.
    const bool composed = CComposingFolder::HoldsComposition(target);
    return [composed](const std::string& relative, bool link) {
        if (link && (composed || relative.starts_with("Data/") || relative == "Data"))
            return true;
        return composed && relative.starts_with("Data/Courseware/Book/KTSkin/");
    };
}

}  // namespace

fs::path CComposingFolder::FolderFor(const fs::path& target)
{
    const fs::path absolute = fs::absolute(target).lexically_normal();
    const fs::path named = absolute.has_filename() ? absolute : absolute.parent_path();
    return named.parent_path() / ("." + named.filename().string() + ".composing");
}

bool CComposingFolder::HoldsComposition(const fs::path& folder)
{
    for (const char* made : {"Content/ViewContent3.htm", "Data/DataBase/Book/NodeList.xml", ApplicationSiteMark}) {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(folder / made, ec)))
            return true;
    }
    return false;
}

bool CComposingFolder::HoldsOthersFiles(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || fs::is_empty(folder, ec))
        return false;
    return !HoldsComposition(folder);
}

std::string CComposingFolder::ApplicationSiteRefusal(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || fs::is_empty(folder, ec) ||
        fs::is_regular_file(fs::symlink_status(folder / ApplicationSiteMark, ec)))
        return "";
    return "目标文件夹 " + folder.string() + " 中已有其他文件，合成申报网站会删除它们。请您另选一个空文件夹或新文件夹！";
}

bool CComposingFolder::IsSitePageMade(std::string_view relative)
{
    if (relative == "KTCourse.mdb" || relative == "KTCourse.mdb-journal")
        return true;
    constexpr std::string_view content = "Content/";
    if (relative.substr(0, content.size()) != content)
        return false;
    const std::string_view name = relative.substr(content.size());
    // A name and a section's Id: "N12", "ViewContent12.htm".
    const auto numbered = [&](std::string_view prefix, std::string_view suffix, bool anyCase) {
        if (name.size() <= prefix.size() + suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
            return false;
        const std::string_view start = name.substr(0, prefix.size());
        if (anyCase ? !EqualsNoCase(start, prefix) : start != prefix)
            return false;
        const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return numbered("ViewContent", ".htm", false) || numbered("LoadNode", ".htm", false) || numbered("N", "", true);
}

void CComposingFolder::Prepare(const fs::path& target)
{
    m_bCommitted = false;
    m_target = fs::absolute(target).lexically_normal();
    if (!m_target.has_filename())
        m_target = m_target.parent_path();
    if (fs::exists(m_target) && !fs::is_directory(m_target))
        throw CRunException("目标 " + m_target.string() + " 不是文件夹，请您另选目标文件夹！");
    m_folder = FolderFor(m_target);
    // A work folder that a killed run left behind.
    if (fs::exists(fs::symlink_status(m_folder)))
        File::DeleteFolder(m_folder, true);
    m_createdFolder.clear();
    for (fs::path folder = m_folder.parent_path(); !folder.empty() && !fs::exists(folder); folder = folder.parent_path()) {
        m_createdFolder = folder;
        if (folder == folder.parent_path())
            break;
    }
    File::CreateFolderPath(m_folder);
}

void CComposingFolder::Commit(Keep keep, IProgress* progress)
{
    fs::path replaced;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(m_target, ec))) {
        fs::rename(m_folder, m_target, ec);
        if (ec)
            throw File::CFileException(ec, "无法移动 %s 到 %s！", m_folder.c_str(), m_target.c_str());
    } else {
        KeepEarlier(m_target, m_folder, keep != Keep::TopLevel, DeviceOf(m_target), DropRuleOf(keep, m_target));
        replaced = File::MoveFolderKeepingReplaced(m_folder, m_target, true);
    }
    m_folder.clear();
    m_createdFolder.clear();
    m_bCommitted = true;
    // Readers see the new content already; a kill here leaves the earlier one where the next
    // run's Prepare removes it (the work folder's name), or aside.
    if (!replaced.empty())
        RemoveReporting(replaced, progress);
}

std::string CComposingFolder::NameAsTarget(std::string_view text) const
{
    if (m_target.empty())
        return std::string(text);
    return NameStageAsPlace(text, FolderFor(m_target).native(), m_target.native());
}

void CComposingFolder::Discard(IProgress* progress) noexcept
{
    if (m_folder.empty())
        return;
    // What stays is removed by the next run's Prepare.
    RemoveReporting(m_folder, progress);
    // Folders this run made for the target go again when nothing else came into them.
    std::error_code ec;
    if (!m_createdFolder.empty()) {
        for (fs::path folder = m_folder.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (!fs::remove(folder, ec) || folder == m_createdFolder)
                break;
        }
    }
    m_folder.clear();
    m_createdFolder.clear();
}
