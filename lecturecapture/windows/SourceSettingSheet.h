#pragma once
// The input page: a box, a list and a browse button for video and for sound, and the warnings.

#include "lecturecapture/SourceSettingSheetLogic.h"
#include "lecturecapture/windows/SettingsSheet.h"

class wxButton;
class wxCheckBox;
class wxChoice;

namespace Tamrovel::Recorder {

class sheetSourceSetting : public CSettingsSheet {
public:
    // The lists are filled from the capture devices present (the default device first).
    sheetSourceSetting(wxWindow* parent, CSourceSettingSheetLogic& logic);
    ISettingsPage& Page() override { return m_logic; }
    void ShowSetting() override;

    struct Row {
        wxCheckBox* box = nullptr;
        wxChoice* list = nullptr;
        wxButton* button = nullptr;
    };
    Row rowVideo;
    Row rowAudio;

private:
    Row& RowOf(CaptureKind kind) { return kind == CaptureKind::Video ? rowVideo : rowAudio; }
    void AddRow(wxFlexGridSizer* grid, CaptureKind kind, const char* box, const char* button);
    void OnSelect(CaptureKind kind);
    void BrowseFile(CaptureKind kind);

    CSourceSettingSheetLogic& m_logic;
};

}  // namespace Tamrovel::Recorder
