#pragma once
// Setting a course's site template: the template's own eht sub-folders go into the NodeResource
// folder beside the section folders, and its Skin/Css becomes the course's Css folder. All or
// nothing: what is replaced is set aside first and put back when a copy fails, and a folder
// named like a section folder ("N" and digits) is never copied, so no section loses content.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class CSiteTemplates;

enum class TemplateCopyResult { Done, BadName, SkinFailed, CssFailed };

// Copies the files of the template into the course (nodeResource: the NodeResource folder; the
// Css folder is its sibling). On failure the course's folders are as they were.
TemplateCopyResult CopyTemplateFiles(const CSiteTemplates& templates, std::string_view name,
                                     const std::filesystem::path& nodeResource);

// The application website's template files: each sub-folder of the template's Skin folder goes
// into the NodeResource folder under its own name (a missing Skin folder has none). All or
// nothing, and a folder named like a section folder is left out, as above. False when a copy
// failed; the course's folders are then as they were.
bool CopyTemplateSkinFolders(const CSiteTemplates& templates, std::string_view name,
                             const std::filesystem::path& nodeResource);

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

// The set-template steps every variant shares once its own rules allowed the chosen template: the
// name is stored (a failure changes nothing), then copyFiles copies the template's files ("" when
// done, else the message of its failure, shown with failureCaption), and a failed copy stores the
// current name again.
TemplateChange StoreAndCopyTemplate(const std::string& current, const std::string& chosen,
                                    const std::function<bool(const std::string&)>& storeName,
                                    const std::function<std::string()>& copyFiles, const std::string& failureCaption);

// The set-template command after the dialog chose: nothing when the name is the current one or
// storing it fails; else the files are copied, and a failed copy stores the old name again.
TemplateChange ChangeCourseTemplate(const std::string& current, const std::string& chosen,
                                    const CSiteTemplates& templates, const std::filesystem::path& nodeResource,
                                    const std::function<bool(const std::string&)>& storeName);
