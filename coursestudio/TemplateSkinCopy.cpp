#include "coursestudio/TemplateSkinCopy.h"

#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/AtomicFile.h"
#include "foundation/FolderOps.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
namespace File = Tamrovel::File;

namespace {

struct FolderCopy {
    fs::path from;
    fs::path target;
};

// Puts the folders into the course through the journal: each copy is made beside its target
// under a temporary name, then every target is set aside in the backup folder and the copies take
// their places. The change counts once the template's name is stored: the entry is left in
// pending for the caller that stores it, or settled as done without one. failedAt: the copy that
// failed (the course's folders are then as they were).
bool ReplaceFolders(const std::vector<FolderCopy>& copies, std::string_view name, const fs::path& nodeResource,
                    std::optional<COperationJournal::CEntry>* pending, size_t& failedAt, bool& noSpace)
{
    const COperationJournal journal = COperationJournal::OfNodeResource(nodeResource);
    COperationJournal::Intent intent;
    intent.kind = COperationJournal::Kind::Template;
    intent.templateName = std::string(name);
    intent.backup = COperationJournal::FreshFolderName(nodeResource.parent_path(), COperationJournal::BackupTag);
    for (const FolderCopy& copy : copies) {
        std::error_code error;
        intent.replacements.push_back(
            {copy.target, File::MakeTempFilePath(copy.target), fs::exists(fs::symlink_status(copy.target, error))});
    }
    failedAt = 0;
    noSpace = false;
    std::optional<COperationJournal::CEntry> entry;
    try {
        entry.emplace(journal.Begin(intent));
    } catch (const CNoSpaceException&) {
        noSpace = true;
        return false;
    } catch (const std::exception&) {
        return false;
    }
    // Hidden entries and links are not copied: nothing from outside the template comes in.
    for (size_t i = 0; i < copies.size(); ++i) {
        try {
            File::CopyFolder(copies[i].from, intent.replacements[i].staged, false);
        } catch (const std::exception& error) {
            failedAt = i;
            noSpace = IsNoSpace(error);
            entry->Undo({});
            return false;
        }
    }
    std::error_code error;
    if (!fs::create_directory(intent.backup, error)) {
        noSpace = File::IsNoSpace(error);
        entry->Undo({});
        return false;
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        const auto& replacement = intent.replacements[i];
        if ((replacement.existed && !File::TryRename(replacement.target, intent.backup / std::to_string(i))) ||
            !File::TryRename(replacement.staged, replacement.target)) {
            failedAt = i;
            entry->Undo({});
            return false;
        }
    }
    if (pending) {
        pending->emplace(std::move(*entry));
        return true;
    }
    // Final at once: the folders in place are on the disk before those set aside go.
    try {
        entry->Commit([] { return true; });
    } catch (const std::exception& error) {
        noSpace = IsNoSpace(error);
        entry->Undo({});
        return false;
    }
    entry->Settle({nullptr, std::string(name)});
    return true;
}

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

void AddFolders(const std::vector<fs::path>& folders, const fs::path& nodeResource, std::vector<FolderCopy>& copies)
{
    for (const fs::path& folder : folders)
        copies.push_back({folder, nodeResource / folder.filename()});
}

}  // namespace

TemplateCopyResult CopyTemplateFiles(const CSiteTemplates& templates, std::string_view name,
                                     const fs::path& nodeResource, std::optional<COperationJournal::CEntry>* pending)
{
    if (!IsPlainName(name))
        return TemplateCopyResult::BadName;
    std::vector<fs::path> folders;
    const fs::path eht = templates.GetTemplateFolder(name) / "eht";
    std::error_code error;
    if (!fs::is_directory(eht, error) || !ListTemplateFolders(eht, folders))
        return TemplateCopyResult::SkinFailed;
    const fs::path css = templates.GetSkinFolder(name) / "Css";
    if (!fs::is_directory(css, error))
        return TemplateCopyResult::CssFailed;
    std::vector<FolderCopy> copies;
    AddFolders(folders, nodeResource, copies);
    copies.push_back({css, nodeResource.parent_path() / "Css"});
    size_t failedAt = 0;
    bool noSpace = false;
    if (ReplaceFolders(copies, name, nodeResource, pending, failedAt, noSpace))
        return TemplateCopyResult::Done;
    if (noSpace)
        return TemplateCopyResult::NoSpace;
    return failedAt + 1 == copies.size() ? TemplateCopyResult::CssFailed : TemplateCopyResult::SkinFailed;
}

bool CopyTemplateSkinFolders(const CSiteTemplates& templates, std::string_view name, const fs::path& nodeResource,
                             std::optional<COperationJournal::CEntry>* pending)
{
    if (!IsPlainName(name))
        return false;
    std::vector<fs::path> folders;
    if (!ListTemplateFolders(templates.GetSkinFolder(name), folders))
        return false;
    std::vector<FolderCopy> copies;
    AddFolders(folders, nodeResource, copies);
    size_t failedAt = 0;
    bool noSpace = false;
    return ReplaceFolders(copies, name, nodeResource, pending, failedAt, noSpace);
}

TemplateChange StoreAndCopyTemplate(const std::string& current, const std::string& chosen,
                                    const std::function<bool(const std::string&)>& storeName,
                                    const TemplateFileCopy& copyFiles, const std::string& failureCaption)
{
    TemplateChange change;
    std::optional<COperationJournal::CEntry> pending;
    change.message = copyFiles(pending);
    if (!change.message.empty()) {
        change.result = TemplateChange::Failed;
        change.caption = failureCaption;
        change.message += "课程仍使用原模板\"" + current + "\"。";
        return change;
    }
    // The stored name is the change's commit point: once it names the new template the folders
    // set aside go; when it cannot be stored they come back.
    bool stored = false;
    std::string noSpace;
    try {
        stored = pending ? pending->Commit([&] { return storeName(chosen); }) : storeName(chosen);
    } catch (const std::exception& error) {
        // What the commit would make reachable could not be put on the disk, or the name could
        // not be written: nothing is stored. A full disk is told as such.
        if (dynamic_cast<const CNoSpaceException*>(&error))
            noSpace = error.what();
    }
    if (pending)
        pending->Settle({nullptr, stored ? chosen : current});
    if (!stored && !noSpace.empty()) {
        change.result = TemplateChange::Failed;
        change.caption = failureCaption;
        change.message = noSpace + "课程仍使用原模板\"" + current + "\"。";
        return change;
    }
    if (!stored) {
        // The teacher learns that the course file kept its template, and so did its files.
        change.caption = "错误";
        change.message = "保存课程文件失败，模板没有修改！";
        return change;
    }
    change.result = TemplateChange::Done;
    change.message = "模板修改成功！";
    change.caption = "提示";
    return change;
}

TemplateChange ChangeCourseTemplate(const std::string& current, const std::string& chosen,
                                    const CSiteTemplates& templates, const fs::path& nodeResource,
                                    const std::function<bool(const std::string&)>& storeName)
{
    TemplateChange change;
    // A change a kill cut short is finished or undone first, as the course's opening would.
    COperationJournal::OfNodeResource(nodeResource).Recover({nullptr, current});
    if (chosen == current)
        return change;
    if (!IsPlainName(chosen)) {
        change.result = TemplateChange::Failed;
        change.caption = "错误";
        change.message = "模板名称无效！";
        return change;
    }
    const auto copyFiles = [&](std::optional<COperationJournal::CEntry>& pending) -> std::string {
        switch (CopyTemplateFiles(templates, chosen, nodeResource, &pending)) {
        case TemplateCopyResult::Done:
            return {};
        case TemplateCopyResult::CssFailed:
            return "拷贝Css失败！";
        case TemplateCopyResult::NoSpace:
            return CNoSpaceException(nodeResource.parent_path()).what();
        default:
            return "拷贝Skin文件夹失败！";
        }
    };
    return StoreAndCopyTemplate(current, chosen, storeName, copyFiles, "错误");
}
