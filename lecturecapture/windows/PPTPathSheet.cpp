/*
 * A settings page for the slide file's path. The text box and the browse button both feed
 * CPPTPathSheetLogic, and the warning line is refreshed from the logic after each change. A
 * browsed file is handed to the logic, which either refuses it with a message or takes it, after
 * which ShowSetting shows the path and warning again.
 */
#include "lecturecapture/windows/PPTPathSheet.h"

#include "lecturecapture/FileLib.h"
#include "lecturecapture/windows/MsgBoxEx.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Tamrovel::Recorder {

sheetPPTPath::sheetPPTPath(wxWindow* parent, CPPTPathSheetLogic& logic) : CSettingsSheet(parent), m_logic(logic)
{
    // Three columns: the label, the growing text box and the browse button.
    auto* grid = new wxFlexGridSizer(3, FromDIP(6), FromDIP(6));
    grid->AddGrowableCol(1);
    txtPPTFile = AddTextRow(grid, "PPT文件(&F):");
    cmdBrowse = new wxButton(this, wxID_ANY, Text("浏览(&B)..."));
    grid->Add(cmdBrowse);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND);
    column->Add(new wxStaticText(this, wxID_ANY, Text("注意：系统将自动将PPT文件转换为网页，以方便Web浏览。")), 0,
                wxTOP, FromDIP(12));
    column->Add(MakeWarning(), 0, wxEXPAND | wxTOP, FromDIP(12));
    Finish(column);

    // Every edit of the box updates the logic's path and shows the warning it then gives.
    txtPPTFile->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        m_logic.SetPath(Utf8(txtPPTFile->GetValue()));
        ShowWarning(m_logic.GetWarning());
    });
    cmdBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
}

void sheetPPTPath::ShowSetting()
{
    // ChangeValue sends no text event, so showing the path does not call SetPath again; the
    // warning is therefore shown here directly.
    txtPPTFile->ChangeValue(Text(m_logic.GetPath()));
    ShowWarning(m_logic.GetWarning());
}

void sheetPPTPath::OnBrowse()
{
    const std::string current = m_logic.GetPath();
    // The dialog opens in the folder of the logic's current path and lets only existing files be
    // chosen.
    wxFileDialog dialog(wxGetTopLevelParent(this), Tamrovel::Ui::FileDialogTitle("选择演示文稿", wxFD_OPEN),
                        Text(FileLib::GetParentFolder(current)), wxString(), Text(CPPTPathSheetLogic::kFilter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string message = m_logic.OnFileChosen(Utf8(dialog.GetPath()));
    // A non-empty message means the logic refused the file: it is shown and the text box keeps the
    // path it had.
    if (!message.empty()) {
        MsgBoxEx(this, message, vbOKOnly | vbExclamation);
        return;
    }
    ShowSetting();
}

}  // namespace Tamrovel::Recorder
