/*
 * PackLoader's dialog, which imports a WebCT export folder into a course project. Both paths come
 * from browse dialogs or typing. Start checks them with CWctImportDlgLogic::CheckInput and then
 * runs Import through a job runner while the gauge shows its percentages. The dialog is busy for
 * the run, sets its exit status from the logic's success, and shows the logic's message at the
 * end.
 */
#include "converters/windows/WctImportDlg.h"

#include "converters/windows/ConverterWindows.h"
#include "promptkit/JobRunner.h"
#include "uikit/MessageBox.h"
#include "uikit/WxText.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

CWctImportDlg::CWctImportDlg(wxWindow* parent, std::filesystem::path programFolder)
    : CConverterDialog(parent, 102, "PackLoader"),
      m_logic(std::move(programFolder))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Each choice gets a label above a line whose edit stretches beside a fixed-size browse
    // button.
    auto row = [&](const char* label, wxTextCtrl* edit, wxButton* button) {
        top->Add(new wxStaticText(this, wxID_STATIC, U8(label)), 0, wxLEFT | wxRIGHT | wxTOP, 10);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        line->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        top->Add(line, 0, wxEXPAND | wxALL, 10);
    };
    m_editDataFolder = new wxTextCtrl(this, IDC_DATA_FOLDER);
    row("请选择课程数据文件夹(&P)", m_editDataFolder, new wxButton(this, IDC_BROWSE_DATA_FOLDER, U8("浏览(&B)")));
    m_editProject = new wxTextCtrl(this, IDC_PROJECT);
    row("请选择砚湖课程工程文件", m_editProject, new wxButton(this, IDC_BROWSE_PROJECT, U8("浏览(&W)")));
    m_progress = new wxGauge(this, IDC_PROGRESS, 100);
    top->Add(m_progress, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->AddStretchSpacer();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, IDC_START, U8("开始(&S)...")), 0, wxRIGHT, 6);
    // A button with wxID_CANCEL ends the modal loop and also answers Escape, so no extra binding
    // is needed.
    buttons->Add(new wxButton(this, wxID_CANCEL, U8("关闭(&C)")), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizer(top);
    // The size is given in dialog units (287×139), so it scales with the font. The height grows to
    // the sizer's minimum when the controls need more.
    const wxSize size = ConvertDialogToPixels(wxSize(287, 139));
    SetClientSize(size.GetWidth(), std::max(size.GetHeight(), top->GetMinSize().GetHeight()));
    Layout();
    CentreOnScreen();

    Bind(wxEVT_BUTTON, &CWctImportDlg::OnBrowseDataFolder, this, IDC_BROWSE_DATA_FOLDER);
    Bind(wxEVT_BUTTON, &CWctImportDlg::OnBrowseProject, this, IDC_BROWSE_PROJECT);
    Bind(wxEVT_BUTTON, &CWctImportDlg::OnStartImport, this, IDC_START);
}

void CWctImportDlg::OnBrowseDataFolder(wxCommandEvent&)
{
    wxDirDialog dialog(this, Tamrovel::Ui::FolderDialogTitle("请您选择目录"), wxEmptyString,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        m_editDataFolder->SetValue(dialog.GetPath());
}

void CWctImportDlg::OnBrowseProject(wxCommandEvent&)
{
    wxFileDialog dialog(this, Tamrovel::Ui::FileDialogTitle("选择课程工程文件", wxFD_OPEN), wxEmptyString,
                        wxEmptyString, U8("砚湖课程工程文件 (*.ktp)|*.ktp"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        m_editProject->SetValue(dialog.GetPath());
}

void CWctImportDlg::OnStartImport(wxCommandEvent&)
{
    const std::string exportFolder = m_editDataFolder->GetValue().utf8_string();
    const std::string project = m_editProject->GetValue().utf8_string();
    // Bad input stops here with a warning, before the dialog turns busy, so the exit status keeps
    // its previous value.
    if (const auto warning = CWctImportDlgLogic::CheckInput(exportFolder, project)) {
        Tamrovel::Ui::ShowMessage(this, *warning);
        return;
    }
    // Busy before the run, so Start cannot be pressed again and the dialog cannot be closed while
    // the import works.
    SetBusy(true);
    m_progress->SetValue(0);
    Tamrovel::Message message;
    Tamrovel::Dialog::MFC::CJobRunner runner([this](const std::string&, int percent) { m_progress->SetValue(percent); });
    // message is captured by reference, set by the task and read here only after Run has returned.
    runner.Run([&](Tamrovel::CThreadTask&) {
        message = m_logic.Import(exportFolder, project, &runner);
        return true;
    });
    SetBusy(false);
    // The last import decides the exit status; 2 stays only when no import got past the input
    // check.
    m_nExitStatus = m_logic.Succeeded() ? 0 : 1;
    Tamrovel::Ui::ShowMessage(this, message);
}
