/*
 * A settings sheet with text boxes for the project name and folder plus a browse button, kept in
 * step with CProjectPathSheetLogic. Each edit hands the typed text to the logic, which may change
 * it and the other field; the sheet writes both back with ChangeValue, which fires no text event
 * and so starts no further round of handlers.
 */
#include "lecturecapture/windows/ProjectPathSheet.h"

#include "lecturecapture/windows/BrowseDirectorysOnly.h"

#include <wx/button.h>
#include <wx/toplevel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace Tamrovel::Recorder {

sheetProjectPath::sheetProjectPath(wxWindow* parent, CProjectPathSheetLogic& logic)
    : CSettingsSheet(parent),
      m_logic(logic)
{
    // Three columns: label, text box, then the browse button or an empty spacer.
    auto* grid = new wxFlexGridSizer(3, FromDIP(6), FromDIP(6));
    grid->AddGrowableCol(1);
    txtProjectName = AddTextRow(grid, "工程名(&N):");
    txtProjectName->SetMaxLength(CProjectPathSheetLogic::kMaxNameLength);
    grid->AddSpacer(0);
    txtProjectFolder = AddTextRow(grid, "工程目录(&F):");
    cmdBrowse = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grid->Add(cmdBrowse);
    Finish(grid);

    txtProjectName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNameChanged(); });
    txtProjectFolder->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFolderChanged(); });
    cmdBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
}

void sheetProjectPath::ShowSetting()
{
    txtProjectName->ChangeValue(Text(m_logic.GetName()));
    txtProjectFolder->ChangeValue(Text(m_logic.GetFolder()));
}

void sheetProjectPath::OnNameChanged()
{
    const wxString typed = txtProjectName->GetValue();
    const long caret = txtProjectName->GetInsertionPoint();
    const wxString name = Text(m_logic.OnNameChanged(Utf8(typed)));
    // The caret moves back by the number of characters removed: typing 5 characters with the caret
    // at 4 and getting 4 back puts it at 3, clamped to the new length.
    if (name != typed) {
        // The caret stays where a removed character stood.
        txtProjectName->ChangeValue(name);
        const long removed = static_cast<long>(typed.length()) - static_cast<long>(name.length());
        txtProjectName->SetInsertionPoint(std::clamp(caret - removed, 0L, static_cast<long>(name.length())));
    }
    // The folder follows the name, so it is refreshed after every name edit.
    txtProjectFolder->ChangeValue(Text(m_logic.GetFolder()));
}

void sheetProjectPath::OnFolderChanged()
{
    const wxString typed = txtProjectFolder->GetValue();
    const wxString folder = Text(m_logic.OnFolderChanged(Utf8(typed)));
    txtProjectName->ChangeValue(Text(m_logic.GetName()));
    if (folder != typed) {
        const long caret = txtProjectFolder->GetInsertionPoint();
        txtProjectFolder->ChangeValue(folder);
        // The caret keeps its place, clamped to the end of the rewritten folder.
        txtProjectFolder->SetInsertionPoint(std::min(caret, static_cast<long>(folder.length())));
    }
}

void sheetProjectPath::OnBrowse()
{
    const std::string chosen = BrowseForFolder(wxGetTopLevelParent(this), m_logic.GetFolder(), "选择目录");
    // An empty result means the dialog was cancelled; the setting is left unchanged.
    if (chosen.empty())
        return;
    m_logic.OnFolderChosen(chosen);
    ShowSetting();
    txtProjectName->SetFocus();
}

}  // namespace Tamrovel::Recorder
