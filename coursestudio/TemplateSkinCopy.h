#pragma once
// Setting a course's site template: the template's own eht sub-folders go into the NodeResource
// folder beside the section folders, and its Skin/Css becomes the course's Css folder. All or
// nothing through the course's operation journal: the copies are made beside their places, what
// they replace is set aside, and the stored name decides whether the change counts (a kill at any
// moment leaves the old template or the new one). A folder named like a section folder ("N" and
// digits) is never copied, so no section loses content.

#include "coursestore/OperationJournal.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CSiteTemplates;

enum class TemplateCopyResult { Done, BadName, SkinFailed, CssFailed, NoSpace };

// Copies the files of the template into the course (nodeResource: the NodeResource folder; the
// Css folder is its sibling). On failure the course's folders are as they were. With pending the
// journal entry waits there for the caller, who stores the name and then settles it; without, the
// change is final at once.
TemplateCopyResult CopyTemplateFiles(const CSiteTemplates& templates, std::string_view name,
                                     const std::filesystem::path& nodeResource,
                                     std::optional<COperationJournal::CEntry>* pending = nullptr);

// The application website's template files: each sub-folder of the template's Skin folder goes
// into the NodeResource folder under its own name (a missing Skin folder has none). All or
// nothing, and a folder named like a section folder is left out, as above. False when a copy
// failed; the course's folders are then as they were.
bool CopyTemplateSkinFolders(const CSiteTemplates& templates, std::string_view name,
                             const std::filesystem::path& nodeResource,
                             std::optional<COperationJournal::CEntry>* pending = nullptr);

// Whether the folder name is a section folder's ("N" or "n" and digits).
bool IsSectionFolderName(std::string_view name);

struct TemplateChange {
    // Refused: the chosen template cannot replace the current one (shown as a warning).
    enum Result { Unchanged, Done, Failed, Refused };
    Result result = Unchanged;
    // The message to show ("" for none) and its caption.
    std::string message;
    std::string caption;
};

// Copies a template's files, leaving the journal entry in pending; "" when done, else the message
// of the failure.
using TemplateFileCopy = std::function<std::string(std::optional<COperationJournal::CEntry>& pending)>;

// The set-template steps every variant shares once its own rules allowed the chosen template:
// copyFiles puts the files in place (a failure changes nothing and is shown with failureCaption),
// then the name is stored, which makes the change count; a name that cannot be stored puts the
// old files back. storeName answers whether it stored the name, and throws CNoSpaceException when
// the disk had no room for it, which is told as the copies' lack of space is.
TemplateChange StoreAndCopyTemplate(const std::string& current, const std::string& chosen,
                                    const std::function<bool(const std::string&)>& storeName,
                                    const TemplateFileCopy& copyFiles, const std::string& failureCaption);

// The set-template command after the dialog chose: first a change a kill cut short is finished
// or undone; then nothing when the name is the current one; else the files are copied and the
// name stored, all or nothing.
TemplateChange ChangeCourseTemplate(const std::string& current, const std::string& chosen,
                                    const CSiteTemplates& templates, const std::filesystem::path& nodeResource,
                                    const std::function<bool(const std::string&)>& storeName);
