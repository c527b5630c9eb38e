#pragma once
// The slide page (sheetPPTPath): the path of the slide source and the warning when it is gone.

#include "lecturecapture/SettingsPage.h"

namespace Tamrovel::Recorder {

class CPPTPathSheetLogic : public CSettingsPageLogic {
public:
    static constexpr const char* kFilter = "幻灯片文件(*.ppt;*.pptx)|*.ppt;*.pptx|幻灯片存为的网页(*.htm;*.html)|*.htm;*.html";

    std::string GetCaption() const override { return "幻灯片"; }
    std::string GetTitle() const override { return "幻灯片路径"; }
    std::string GetDescription() const override { return "指定讲解所需要的幻灯片文件。"; }
    std::string GetTip() const override
    {
        return "如果您已经事先将PPT文件另存为网页，您可以直接选择网页文件，以避免重复转换。";
    }
    void SetSetting(ISettingsHost* oParent, const CProjectSetting& ps) override;
    std::string GetValidationError() const override;
    // The path, and the file's last-write time (1900-01-01 when it is missing).
    void GetSetting(CProjectSetting& ps) const override;

    void SetPath(std::string_view text);
    // A file chosen with the browse button: "" when it became the path, else the message to show
    // (the path then stays).
    std::string OnFileChosen(const std::string& file);
    const std::string& GetPath() const { return m_path; }
    // The warning beside the icon; "" hides both.
    std::string GetWarning() const;

private:
    std::string m_path;
    std::string m_original;
};

}  // namespace Tamrovel::Recorder
