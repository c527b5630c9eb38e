#pragma once
// The input page (sheetSourceSetting): a video and a sound source, each a capture device or a
// media file, chosen in a list of the devices, the files added and the entry "查找文件...".

#include "lecturecapture/CaptureDevices.h"
#include "lecturecapture/SettingsPage.h"

#include <string>
#include <vector>

namespace Tamrovel::Recorder {

class CSourceSettingSheetLogic : public CSettingsPageLogic {
public:
    static constexpr const char* kFindFile = "查找文件...";
    static constexpr const char* kVideoFilter =
        "媒体文件(*.asf;*.avi;*.bmp;*.jpg;*.mpg;*.wmv;*.mp3;*.wav;*.wma)|*.asf;*.avi;*.bmp;*.jpg;*.mpg;*.wmv;*.mp3;*.wav;"
        "*.wma|视频文件(*.asf;*.avi;*.bmp;*.jpg;*.mpg;)|*.asf;*.avi;*.bmp;*.jpg;*.mpg;|所有文件(*.*)|*.*";
    static constexpr const char* kAudioFilter =
        "媒体文件(*.asf;*.avi;*.bmp;*.jpg;*.mpg;*.wmv;*.mp3;*.wav;*.wma)|*.asf;*.avi;*.bmp;*.jpg;*.mpg;*.wmv;*.mp3;*.wav;"
        "*.wma|音频文件(*.mp3;*.wav;*.wma)|*.mp3;*.wav;*.wma|所有文件(*.*)|*.*";

    // One of the two lists with its box and button.
    struct Source {
        bool checked = true;
        std::vector<std::string> entries;  // devices, then files, then kFindFile
        int deviceCount = 0;
        int selected = -1;
        int lastIndex = -1;
        int missingDevice = -1;  // a stored device that is not present now, shown as a device entry

        bool IsFileEntry(int index) const { return index >= deviceCount; }
        std::string SelectedText() const;
        // The button shows while a file entry (or "查找文件...") is selected.
        bool IsButtonVisible() const { return selected >= 0 && IsFileEntry(selected); }
    };

    std::string GetCaption() const override { return "输入"; }
    std::string GetTitle() const override { return "输入选项"; }
    std::string GetDescription() const override
    {
        return "选择此工程中用来编码视频和音频的设备/文件。只列出当前已安装的设备。";
    }
    std::string GetTip() const override { return "如果想处理已经录制好的文件，请选择文件做为输入源。"; }
    // The boxes, then each source: a file is selected or added; a device is found by its name
    // (a stored device that is gone is kept as an entry, with a warning); no device names the
    // first entry.
    void SetSetting(ISettingsHost* oParent, const CProjectSetting& ps) override;
    std::string GetValidationError() const override;
    void GetSetting(CProjectSetting& ps) const override;

    // The device entries as the lists show them, the default device first; done once.
    void LoadDevices(const std::vector<std::string>& video, const std::vector<std::string>& audio);
    // "(默认的视频设备)" or "(默认的音频设备)" followed by the devices present.
    static std::vector<std::string> DeviceEntries(CaptureKind kind, const std::vector<std::string>& devices);

    const Source& GetSource(CaptureKind kind) const { return kind == CaptureKind::Video ? m_video : m_audio; }
    void SetChecked(CaptureKind kind, bool checked);
    // The teacher chose an entry: true when it is "查找文件...", for which the window opens the
    // file dialog and calls OnFileChosen.
    bool OnSelect(CaptureKind kind, int index);
    // The file dialog's answer ("" when cancelled): a file is selected or added; with nothing
    // chosen the entry selected before comes back.
    void OnFileChosen(CaptureKind kind, const std::string& file);
    // The warning lines (each ending CR LF); "" hides the icon.
    const std::string& GetWarnings() const { return m_warnings; }

private:
    Source& Of(CaptureKind kind) { return kind == CaptureKind::Video ? m_video : m_audio; }
    static void SelectOrAdd(Source& source, const std::string& text);
    static void Restore(Source& source, const std::vector<std::string>& devices, bool asFile, const std::string& text);
    static std::string Warning(Source& source, CaptureKind kind);
    void UpdateControls();

    std::vector<std::string> m_videoDevices;
    std::vector<std::string> m_audioDevices;
    Source m_video;
    Source m_audio;
    std::string m_warnings;
};

}  // namespace Tamrovel::Recorder
