#pragma once
// The wizard's first page (sheetProjectPath): the project's name and folder, each derived from the
// other as the teacher types, and the check of the folder the project will be made in.

#include "lecturecapture/SettingsPage.h"

#include <filesystem>
#include <string>

namespace Tamrovel::Recorder {

class CProjectPathSheetLogic : public CSettingsPageLogic {
public:
    static constexpr size_t kMaxNameLength = 40;

    std::string GetCaption() const override { return "路径"; }
    std::string GetTitle() const override { return "工程目录"; }
    std::string GetDescription() const override { return "选择存放工程文件所在的目录。"; }
    std::string GetTip() const override;
    void SetSetting(ISettingsHost* oParent, const CProjectSetting& ps) override;
    std::string GetValidationError() const override;
    // An existing folder that may be cleared (empty, or a recorder project of this name) is
    // cleared only when the teacher answers OK; any other existing folder is refused.
    std::string ConfirmStep() override;
    void GetSetting(CProjectSetting& ps) const override;

    const std::string& GetName() const { return m_name; }
    const std::string& GetFolder() const { return m_folder; }
    // The teacher typed into the name box: at most 40 characters, separators dropped, then the
    // folder becomes "<parent of the folder>/<name>" (and a dot's extension goes back out of the
    // name). Returns the name box's new text.
    const std::string& OnNameChanged(std::string_view text);
    // The teacher typed into the folder box: the name becomes its last component without extension.
    const std::string& OnFolderChanged(std::string_view text);
    // A folder chosen in the folder browser: the folder box gets it with a separator added.
    void OnFolderChosen(std::string_view folder);

    // Empty, or a recorder project folder holding "<name>.prj".
    static bool IsClearableFolder(const std::filesystem::path& folder, std::string_view name);

private:
    void Settle();

    std::string m_name;
    std::string m_folder;
};

}  // namespace Tamrovel::Recorder
