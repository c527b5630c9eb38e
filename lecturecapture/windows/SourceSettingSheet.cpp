/*
 * Builds the input page's video and audio rows, each made of a check box, a device list and a
 * browse button, and keeps them in step with the page logic. Each change a control makes goes to
 * the logic first. ShowSetting then redraws both rows and the warning from what the logic now
 * holds. The device lists come from the capture devices found when the sheet is built.
 */
#include "lecturecapture/windows/SourceSettingSheet.h"

#include "lecturecapture/FileLib.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

namespace Tamrovel::Recorder {

sheetSourceSetting::sheetSourceSetting(wxWindow* parent, CSourceSettingSheetLogic& logic)
    : CSettingsSheet(parent),
      m_logic(logic)
{
    // Each row has three columns (box, list, button), and only the list column grows with the
    // sheet.
    auto* grid = new wxFlexGridSizer(3, FromDIP(6), FromDIP(6));
    grid->AddGrowableCol(1);
    AddRow(grid, CaptureKind::Video, "视频(&O):", "浏览(&B)...");
    AddRow(grid, CaptureKind::Audio, "音频(&U):", "浏览(&R)...");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND);
    column->Add(MakeWarning(), 0, wxEXPAND | wxTOP, FromDIP(12));
    Finish(column);
    // The devices are loaded into the logic after the controls exist, and the rows show them once
    // ShowSetting runs.
    m_logic.LoadDevices(
        CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Video, ListCaptureDevices(CaptureKind::Video)),
        CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Audio, ListCaptureDevices(CaptureKind::Audio)));
}

void sheetSourceSetting::AddRow(wxFlexGridSizer* grid, CaptureKind kind, const char* box, const char* button)
{
    Row& row = RowOf(kind);
    row.box = new wxCheckBox(this, wxID_ANY, Text(box));
    row.list = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(FromDIP(260), -1));
    row.button = new wxButton(this, wxID_ANY, Text(button));
    grid->Add(row.box, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(row.list, 1, wxEXPAND);
    grid->Add(row.button);
    row.box->Bind(wxEVT_CHECKBOX, [this, kind](wxCommandEvent& event) {
        m_logic.SetChecked(kind, event.IsChecked());
        ShowSetting();
    });
    row.list->Bind(wxEVT_CHOICE, [this, kind](wxCommandEvent&) { OnSelect(kind); });
    row.button->Bind(wxEVT_BUTTON, [this, kind](wxCommandEvent&) { BrowseFile(kind); });
}

void sheetSourceSetting::ShowSetting()
{
    for (CaptureKind kind : {CaptureKind::Video, CaptureKind::Audio}) {
        const auto& source = m_logic.GetSource(kind);
        Row& row = RowOf(kind);
        row.box->SetValue(source.checked);
        wxArrayString entries;
        for (const std::string& entry : source.entries)
            entries.Add(Text(entry));
        // Set clears and refills the list, so it runs only when the entries changed; the selection
        // is set from the logic in either case.
        if (row.list->GetStrings() != entries)
            row.list->Set(entries);
        row.list->SetSelection(source.selected);
        row.list->Enable(source.checked);
        row.button->Enable(source.checked);
        // Showing or hiding a button changes the row's size, which is why Layout follows.
        row.button->Show(source.IsButtonVisible());
    }
    ShowWarning(m_logic.GetWarnings());
    Layout();
}

void sheetSourceSetting::OnSelect(CaptureKind kind)
{
    // When the logic answers true, the file dialog opens at once; otherwise the rows are simply
    // redrawn.
    if (m_logic.OnSelect(kind, RowOf(kind).list->GetSelection()))
        BrowseFile(kind);
    else
        ShowSetting();
}

void sheetSourceSetting::BrowseFile(CaptureKind kind)
{
    const bool video = kind == CaptureKind::Video;
    const std::string current = m_logic.GetSource(kind).SelectedText();
    wxFileDialog dialog(wxGetTopLevelParent(this),
                        Tamrovel::Ui::FileDialogTitle(video ? "选择视频文件" : "选择音频文件", wxFD_OPEN),
                        Text(FileLib::GetParentFolder(current)), wxString(),
                        Text(video ? CSourceSettingSheetLogic::kVideoFilter : CSourceSettingSheetLogic::kAudioFilter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // A cancelled dialog passes an empty path, and the logic receives the result either way. The
    // dialog opens in the folder of the currently selected entry.
    m_logic.OnFileChosen(kind, dialog.ShowModal() == wxID_OK ? Utf8(dialog.GetPath()) : std::string());
    ShowSetting();
}

}  // namespace Tamrovel::Recorder
