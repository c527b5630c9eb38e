#include "coursestudio/TemplateSkinCopy.h"

#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestore/SiteTemplates.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A copy of a folder's regular files and folders; symbolic links are left out, so nothing from
// outside the template is copied.
bool CopyTree(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    if (!fs::create_directory(to, error))
        return false;
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = to / fs::relative(it->path(), from, error);
        if (error)
            return false;
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_symlink(status)) {
            it.disable_recursion_pending();
        } else if (fs::is_directory(status)) {
            if (!fs::create_directory(target, error))
                return false;
        } else if (fs::is_regular_file(status) && !fs::copy_file(it->path(), target, error)) {
            return false;
        }
    }
    return !error;
}

// Replacements made in the course: each target's old folder waits in the backup folder until
// the whole change is done, then is dropped, or put back by Undo.
class CReplacements {
public:
    explicit CReplacements(fs::path backup) : m_backup(std::move(backup)) {}
    ~CReplacements()
    {
        std::error_code error;
        if (!m_backup.empty())
            fs::remove_all(m_backup, error);
    }

    bool Replace(const fs::path& from, const fs::path& target)
    {
        std::error_code error;
        Entry entry{target, {}};
        if (fs::exists(fs::symlink_status(target, error))) {
            entry.saved = m_backup / std::to_string(m_entries.size());
            fs::rename(target, entry.saved, error);
            if (error)
                return false;
        }
        m_entries.push_back(entry);
        return CopyTree(from, target);
    }

    void Undo()
    {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            std::error_code error;
            fs::remove_all(it->target, error);
            if (!it->saved.empty())
                fs::rename(it->saved, it->target, error);
        }
        m_entries.clear();
    }

private:
    struct Entry {
        fs::path target;
        fs::path saved;
    };
    fs::path m_backup;
    std::vector<Entry> m_entries;
};

}  // namespace

bool IsSectionFolderName(std::string_view name)
{
    if (name.size() < 2 || (name[0] != 'N' && name[0] != 'n'))
        return false;
    return name.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

namespace {

// The sub-folders of source that a template may put into the course: real folders not named like
// a section folder. False when the folder cannot be listed (a missing folder lists nothing).
bool ListTemplateFolders(const fs::path& source, std::vector<fs::path>& folders)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(source, error)))
        return true;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
        const std::string folderName = it->path().filename().string();
        if (fs::is_directory(it->symlink_status(error)) && !IsSectionFolderName(folderName))
            folders.push_back(it->path());
    }
    return !error;
}

// The backup folder beside the NodeResource folder for one change; empty when it cannot be made.
fs::path MakeBackupFolder(const fs::path& nodeResource)
{
    std::error_code error;
    const fs::path backup = nodeResource.parent_path() / (".template-backup-" + std::to_string(::getpid()));
    fs::remove_all(backup, error);
    return fs::create_directory(backup, error) ? backup : fs::path();
}

bool ReplaceAll(CReplacements& replacements, const std::vector<fs::path>& folders, const fs::path& nodeResource)
{
    for (const fs::path& folder : folders) {
        if (!replacements.Replace(folder, nodeResource / folder.filename())) {
            replacements.Undo();
            return false;
        }
    }
    return true;
}

}  // namespace

TemplateCopyResult CopyTemplateFiles(const CSiteTemplates& templates, std::string_view name, const fs::path& nodeResource)
{
    if (!IsPlainName(name))
        return TemplateCopyResult::BadName;
    const fs::path courseware = nodeResource.parent_path();
    const fs::path backup = MakeBackupFolder(nodeResource);
    if (backup.empty())
        return TemplateCopyResult::SkinFailed;
    CReplacements replacements(backup);

    std::vector<fs::path> folders;
    const fs::path eht = templates.GetTemplateFolder(name) / "eht";
    std::error_code error;
    if (!fs::is_directory(eht, error) || !ListTemplateFolders(eht, folders) ||
        !ReplaceAll(replacements, folders, nodeResource))
        return TemplateCopyResult::SkinFailed;
    const fs::path css = templates.GetSkinFolder(name) / "Css";
    if (!fs::is_directory(css, error) || !replacements.Replace(css, courseware / "Css")) {
        replacements.Undo();
        return TemplateCopyResult::CssFailed;
    }
    return TemplateCopyResult::Done;
}

bool CopyTemplateSkinFolders(const CSiteTemplates& templates, std::string_view name, const fs::path& nodeResource)
{
    if (!IsPlainName(name))
        return false;
    std::vector<fs::path> folders;
    if (!ListTemplateFolders(templates.GetSkinFolder(name), folders))
        return false;
    if (folders.empty())
        return true;
    const fs::path backup = MakeBackupFolder(nodeResource);
    if (backup.empty())
        return false;
    CReplacements replacements(backup);
    return ReplaceAll(replacements, folders, nodeResource);
}

TemplateChange StoreAndCopyTemplate(const std::string& current, const std::string& chosen,
                                    const std::function<bool(const std::string&)>& storeName,
                                    const std::function<std::string()>& copyFiles, const std::string& failureCaption)
{
    TemplateChange change;
    if (!storeName(chosen)) {
        // Nothing was copied; the teacher learns that the course file kept its template.
        change.caption = "错误";
        change.message = "保存课程文件失败，模板没有修改！";
        return change;
    }
    change.message = copyFiles();
    if (change.message.empty()) {
        change.result = TemplateChange::Done;
        change.message = "模板修改成功！";
        change.caption = "提示";
        return change;
    }
    change.result = TemplateChange::Failed;
    change.caption = failureCaption;
    // The course keeps the template whose files it still has.
    if (storeName(current))
        change.message += "课程仍使用原模板\"" + current + "\"。";
    return change;
}

TemplateChange ChangeCourseTemplate(const std::string& current, const std::string& chosen,
                                    const CSiteTemplates& templates, const fs::path& nodeResource,
                                    const std::function<bool(const std::string&)>& storeName)
{
    TemplateChange change;
    if (chosen == current)
        return change;
    if (!IsPlainName(chosen)) {
        change.result = TemplateChange::Failed;
        change.caption = "错误";
        change.message = "模板名称无效！";
        return change;
    }
    const auto copyFiles = [&]() -> std::string {
        switch (CopyTemplateFiles(templates, chosen, nodeResource)) {
        case TemplateCopyResult::Done:
            return {};
        case TemplateCopyResult::CssFailed:
            return "拷贝Css失败！";
        default:
            return "拷贝Skin文件夹失败！";
        }
    };
    return StoreAndCopyTemplate(current, chosen, storeName, copyFiles, "错误");
}
