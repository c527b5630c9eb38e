/*
 * A modal dialog with a path box, a browse button, OK and Cancel. CSelectFolderLogic makes every
 * decision: Browse fills the box from a folder browser, and Confirm decides whether OK closes the
 * dialog or shows a message. The window only turns between text and the logic's calls. GetPath
 * answers the path that Confirm accepted.
 */
#include "promptkit/SelectFolderDlg.h"

#include "promptkit/SelectDir.h"
#include "uikit/MessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Tamrovel::Dialog::MFC {

namespace {
// The minimum width in dialog units, applied to the sizer below.
constexpr int kSelectFolderWidthDlu = 267;
const char* const kBrowseTitle = "请您选择文件夹";
}  // namespace

CSelectFolderDlg::CSelectFolderDlg(bool mustExist, const char* newName, wxWindow* parent)
    : wxDialog(parent, IDD, wxString::FromUTF8("选择文件夹")),
      m_logic(mustExist, newName ? newName : "")
{
    const int margin = ConvertDialogToPixels(wxSize(7, 7)).x;
    auto* label = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("请您选择文件夹(&P)"));
    m_pPath = new wxTextCtrl(this, IDC_PATH);
    auto* browse = new wxButton(this, IDC_BROWSE, wxString::FromUTF8("浏览(&B)..."));
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定(&O)"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消(&C)"));
    // OK is the default button, so Enter confirms.
    ok->SetDefault();

    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(m_pPath, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, margin);
    pathRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, margin);
    buttons->Add(cancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, margin);
    column->Add(pathRow, 0, wxEXPAND | wxALL, margin);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    SetSizer(column);
    // The minimum size is set on the sizer before Fit, so Fit keeps at least this width.
    column->SetMinSize(ConvertDialogToPixels(wxSize(kSelectFolderWidthDlu, 0)));
    Fit();
    CentreOnParent();

    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // The OK handler does not skip the event, so the dialog closes only through EndModal in OnOK.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
}

int CSelectFolderDlg::DoModal()
{
    // Every end but OK, including Cancel and a desktop close, is reported as IDCANCEL.
    return ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

void CSelectFolderDlg::OnBrowse()
{
    // The owner and title are bound here, so the logic calls the browsers with no window of its
    // own.
    CSelectFolderLogic::Browsers browsers;
    browsers.selectDir = [this](std::filesystem::path& result, const std::filesystem::path& initial) {
        return SelectDir(result, this, kBrowseTitle, initial);
    };
    browsers.selectNotExistDir = [this](std::filesystem::path& result, const std::filesystem::path& initial,
                                        const std::string& newName) {
        return SelectNotExistDir(result, this, kBrowseTitle, initial, newName);
    };
    // ChangeValue sends no text-change event. A cancelled browser leaves the box empty.
    m_pPath->ChangeValue(wxString::FromUTF8(m_logic.Browse(m_pPath->GetValue().utf8_string(), browsers)));
}

void CSelectFolderDlg::OnOK()
{
    // On a close verdict the logic has already stored the path for GetPath.
    const auto verdict = m_logic.Confirm(m_pPath->GetValue().utf8_string());
    if (verdict.close) {
        EndModal(wxID_OK);
        return;
    }
    // The dialog stays open after the message. Only the missing-folder and existing-folder
    // messages move the focus back to the path box.
    Ui::ShowMessage(this, verdict.message);
    if (verdict.focusPath)
        m_pPath->SetFocus();
}

}  // namespace Tamrovel::Dialog::MFC
