/*
 * The 2.5-to-3.0 upgrade dialog. The user picks a 2.5 project file, then a target folder through
 * SelectNotExistDir with a name proposed from the project; Start then runs
 * CUpgradeDlgLogic::Upgrade through a job runner while the gauge follows its percentages. The
 * dialog stays busy for the run, takes 0 or 1 as its exit status from the logic's success, and
 * ends by showing the logic's message.
 */
#include "converters/windows/UpgradeDlg.h"

#include "converters/windows/ConverterWindows.h"
#include "promptkit/JobRunner.h"
#include "uikit/MessageBox.h"
#include "promptkit/SelectDir.h"
#include "uikit/WxText.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

CUpgradeDlg::CUpgradeDlg(wxWindow* parent, std::filesystem::path programFolder)
    : CConverterDialog(parent, 102, U8("砚湖课程2.5－3.0升级工具")),
      m_logic(std::move(programFolder))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // One line per choice: the edit stretches, the button keeps its size, and the line has 10 px
    // margins below and at the sides.
    auto row = [&](wxWindow* grow, wxWindow* button) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(grow, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        line->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        top->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    };
    auto label = [&](const char* text) {
        top->Add(new wxStaticText(this, wxID_STATIC, U8(text)), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    };
    label("一、选择2.5工程文件");
    m_editOldProject = new wxTextCtrl(this, IDC_OLD_PROJECT);
    row(m_editOldProject, new wxButton(this, IDC_BROWSE_OLD_PROJECT, U8("浏览...")));
    label("二、选择目标位置");
    m_editTarget = new wxTextCtrl(this, IDC_TARGET);
    row(m_editTarget, new wxButton(this, IDC_CHOOSE_TARGET, U8("浏览...")));
    label("三、开始升级");
    m_progress = new wxGauge(this, IDC_PROGRESS, 100);
    auto* start = new wxButton(this, IDC_START, U8("开始..."));
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(start, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    line->Add(m_progress, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    top->AddStretchSpacer();
    top->Add(new wxButton(this, wxID_OK, U8("关闭")), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizer(top);
    // Escape acts as the Close button, whose id is wxID_OK, so it ends the modal loop the same
    // way.
    SetEscapeId(wxID_OK);
    // The size is given in dialog units (320×179), so it scales with the font. The height is
    // raised to the sizer's minimum when the controls need more.
    const wxSize size = ConvertDialogToPixels(wxSize(320, 179));
    SetClientSize(size.GetWidth(), std::max(size.GetHeight(), top->GetMinSize().GetHeight()));
    Layout();
    CentreOnScreen();

    Bind(wxEVT_BUTTON, &CUpgradeDlg::OnBrowseOldProject, this, IDC_BROWSE_OLD_PROJECT);
    Bind(wxEVT_BUTTON, &CUpgradeDlg::OnChooseTarget, this, IDC_CHOOSE_TARGET);
    Bind(wxEVT_BUTTON, &CUpgradeDlg::OnStartUpgrade, this, IDC_START);
}

void CUpgradeDlg::OnBrowseOldProject(wxCommandEvent&)
{
    wxFileDialog dialog(this, Tamrovel::Ui::FileDialogTitle("选择2.5工程文件", wxFD_OPEN), wxEmptyString, wxEmptyString,
                        U8("2.5工程文件 (*.ktp)|*.ktp"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        m_editOldProject->SetValue(dialog.GetPath());
}

void CUpgradeDlg::OnChooseTarget(wxCommandEvent&)
{
    const std::string project = m_editOldProject->GetValue().utf8_string();
    // A target name is proposed from the project, so without a valid project the message is shown
    // and no folder dialog opens.
    if (const auto message = CUpgradeDlgLogic::CheckProjectChosen(project)) {
        Tamrovel::Ui::ShowMessage(this, *message);
        return;
    }
    std::filesystem::path target;
    // The edit changes only when a folder was actually chosen; cancelling keeps the old target.
    if (SelectNotExistDir(target, this, "请选择目标文件夹", {}, CUpgradeDlgLogic::TargetFolderName(project)))
        m_editTarget->SetValue(wxString::FromUTF8(target.string()));
}

void CUpgradeDlg::OnStartUpgrade(wxCommandEvent&)
{
    const std::string project = m_editOldProject->GetValue().utf8_string();
    const std::string target = m_editTarget->GetValue().utf8_string();
    // Busy before the run starts, so no button can start a second upgrade and the dialog cannot be
    // closed while the worker runs.
    SetBusy(true);
    m_progress->SetValue(0);
    Tamrovel::Message message;
    // The gauge follows each percentage the logic reports through the runner; the text part of the
    // report is not shown.
    Tamrovel::Dialog::MFC::CJobRunner runner([this](const std::string&, int percent) { m_progress->SetValue(percent); });
    // message is captured by reference, filled by the task and read only after Run returns.
    runner.Run([&](Tamrovel::CThreadTask&) {
        message = m_logic.Upgrade(project, target, &runner);
        return true;
    });
    SetBusy(false);
    // Each run overwrites the status, so the program exits with the result of the last upgrade; 2
    // remains only when Start never ran an upgrade.
    m_nExitStatus = m_logic.Succeeded() ? 0 : 1;
    Tamrovel::Ui::ShowMessage(this, message);
}
