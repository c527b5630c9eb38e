/*
 * Keeps the input page's two source lists apart from their window: devices first (a stored device
 * that is gone counts as one), then added files, then kFindFile as the last entry. SetSetting and
 * LoadDevices rebuild the lists through Restore. OnSelect and OnFileChosen move the selection, and
 * lastIndex lets a cancelled file dialog go back. Each change ends in UpdateControls, which
 * rebuilds the warnings and reports whether GetValidationError passes. GetSetting reads the
 * selection back; any entry at or past deviceCount counts as a file.
 */
#include "lecturecapture/SourceSettingSheetLogic.h"

#include "lecturecapture/CommonFunction.h"

#include <filesystem>
#include <system_error>

namespace Tamrovel::Recorder {

std::string CSourceSettingSheetLogic::Source::SelectedText() const
{
    // "查找文件..." is a command, never a source.
    if (selected < 0 || selected + 1 >= static_cast<int>(entries.size()))
        return "";
    return entries[selected];
}

std::vector<std::string> CSourceSettingSheetLogic::DeviceEntries(CaptureKind kind, const std::vector<std::string>& devices)
{
    // The default entry comes first, so entry 0 of the result is the default device.
    std::vector<std::string> entries{kind == CaptureKind::Video ? CProjectSetting::kDefaultVideoDevice
                                                                : CProjectSetting::kDefaultAudioDevice};
    entries.insert(entries.end(), devices.begin(), devices.end());
    return entries;
}

void CSourceSettingSheetLogic::LoadDevices(const std::vector<std::string>& video, const std::vector<std::string>& audio)
{
    m_videoDevices = video;
    m_audioDevices = audio;
    // Loading resets both lists to just the devices plus kFindFile and selects the first device.
    Restore(m_video, m_videoDevices, false, "");
    Restore(m_audio, m_audioDevices, false, "");
}

void CSourceSettingSheetLogic::SetSetting(ISettingsHost* oParent, const CProjectSetting& ps)
{
    m_host = oParent;
    m_video.checked = ps.UseVideo;
    m_audio.checked = ps.UseAudio;
    Restore(m_video, m_videoDevices, ps.FileAsVideoInput, ps.VideoDevice);
    Restore(m_audio, m_audioDevices, ps.FileAsAudioInput, ps.AudioDevice);
    UpdateControls();
}

std::string CSourceSettingSheetLogic::GetValidationError() const
{
    if (!m_video.checked && !m_audio.checked)
        return "对不起，请您至少选择一个输入源！";
    if (m_video.checked && m_video.SelectedText().empty())
        return "对不起，请您选择有效的视频输入源！";
    if (m_audio.checked && m_audio.SelectedText().empty())
        return "对不起，请您选择有效的音频输入源！";
    return "";
}

void CSourceSettingSheetLogic::GetSetting(CProjectSetting& ps) const
{
    ps.UseVideo = m_video.checked;
    ps.UseAudio = m_audio.checked;
    ps.FileAsVideoInput = m_video.selected >= 0 && m_video.IsFileEntry(m_video.selected);
    ps.FileAsAudioInput = m_audio.selected >= 0 && m_audio.IsFileEntry(m_audio.selected);
    ps.VideoDevice = m_video.SelectedText();
    ps.AudioDevice = m_audio.SelectedText();
}

void CSourceSettingSheetLogic::SetChecked(CaptureKind kind, bool checked)
{
    Of(kind).checked = checked;
    UpdateControls();
}

bool CSourceSettingSheetLogic::OnSelect(CaptureKind kind, int index)
{
    Source& source = Of(kind);
    if (index < 0 || index >= static_cast<int>(source.entries.size()))
        return false;
    source.selected = index;
    // Choosing kFindFile selects it but skips UpdateControls, so lastIndex still holds the entry
    // chosen before it, for OnFileChosen.
    if (index + 1 == static_cast<int>(source.entries.size()))
        return true;
    UpdateControls();
    return false;
}

void CSourceSettingSheetLogic::OnFileChosen(CaptureKind kind, const std::string& file)
{
    Source& source = Of(kind);
    if (!file.empty())
        SelectOrAdd(source, file);
    // After a cancelled dialog the selection is still on kFindFile, the last entry, so it goes
    // back to lastIndex.
    if (source.selected + 1 == static_cast<int>(source.entries.size()))
        source.selected = source.lastIndex;
    UpdateControls();
}

void CSourceSettingSheetLogic::SelectOrAdd(Source& source, const std::string& text)
{
    const int found = FindInList(source.entries, text);
    if (found >= 0) {
        source.selected = found;
        return;
    }
    // New text goes just before kFindFile: [default, camA, kFindFile] becomes [default, camA,
    // file, kFindFile] with 2 selected. This needs the list to hold at least kFindFile.
    source.selected = static_cast<int>(source.entries.size()) - 1;
    source.entries.insert(source.entries.begin() + source.selected, text);
}

// The lists start again from the devices for every project, so files and missing devices of the
// project shown before do not stay.
void CSourceSettingSheetLogic::Restore(Source& source, const std::vector<std::string>& devices, bool asFile,
                                       const std::string& text)
{
    source.entries = devices;
    source.entries.emplace_back(kFindFile);
    source.deviceCount = static_cast<int>(devices.size());
    source.missingDevice = -1;
    // kFindFile is appended before any lookup, so SelectOrAdd always has a last entry to insert
    // before.
    source.selected = source.deviceCount > 0 ? 0 : -1;
    if (asFile) {
        SelectOrAdd(source, text);
    } else if (!text.empty()) {
        const int found = FindInList(devices, text);
        if (found >= 0) {
            source.selected = found;
        } else {
            // A stored device that is gone is inserted as the last device and counted as one:
            // devices [default, camA] with text camB give deviceCount 3, missingDevice 2 and
            // selected 2.
            source.entries.insert(source.entries.begin() + source.deviceCount, text);
            source.missingDevice = source.selected = source.deviceCount++;
        }
    }
    source.lastIndex = source.selected;
}

std::string CSourceSettingSheetLogic::Warning(Source& source, CaptureKind kind)
{
    const bool video = kind == CaptureKind::Video;
    const char* invalidDevice = video ? "警告：您指定的视频设备无效！\r\n" : "警告：您指定的音频设备无效！\r\n";
    const std::string text = source.SelectedText();
    if (text.empty()) {
        // With nothing usable selected, an empty entry is added once before kFindFile and
        // selected, and the device warning is returned.
        if (FindInList(source.entries, text) < 0)
            SelectOrAdd(source, text);
        return invalidDevice;
    }
    std::error_code error;
    // File entries are checked on disk; passing the error code keeps is_regular_file from
    // throwing.
    if (source.IsFileEntry(source.selected) && !std::filesystem::is_regular_file(text, error))
        return video ? "警告：您指定的视频输入文件不存在，可能已经被删除！\r\n"
                     : "警告：您指定的音频输入文件不存在，可能已经被删除！\r\n";
    if (source.selected == source.missingDevice)
        return invalidDevice;
    return "";
}

void CSourceSettingSheetLogic::UpdateControls()
{
    m_warnings.clear();
    if (m_video.checked)
        m_warnings += Warning(m_video, CaptureKind::Video);
    if (m_audio.checked)
        m_warnings += Warning(m_audio, CaptureKind::Audio);
    // lastIndex is taken only after Warning, which may have moved the selection.
    m_video.lastIndex = m_video.selected;
    m_audio.lastIndex = m_audio.selected;
    ReportToHost(GetValidationError().empty());
}

}  // namespace Tamrovel::Recorder
