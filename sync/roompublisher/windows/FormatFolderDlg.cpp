/*
 * A wxWidgets dialog for choosing the classroom package folder, and the run that chains it to the
 * connect wizard and MirrorAgent's start. The constructor builds the layout from sizers and binds
 * Browse and Next; Next stores the folder and only closes the dialog once
 * RoomPublisher::CheckPackageFolder accepts it. RunRoomPublisher then shows the wizard and passes
 * the folder, the wizard's server, account and course, and the caller's launch function to
 * RoomPublisher::StartMirrorAgent, turning each outcome into an exit status.
 */
#include "sync/roompublisher/windows/FormatFolderDlg.h"

#include "sync/roompublisher/PublishLogic.h"

#include "promptkit/DialogResult.h"
#include "serversession/windows/SynchroConnectWizard.h"
#include "uikit/NumberedPictures.h"
#include "uikit/MessageBox.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The literals in this file are UTF-8; converting them explicitly keeps the Chinese text intact
// whatever the current locale is.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

}  // namespace

CFormatFolderDlg::CFormatFolderDlg(wxWindow* parent)
    : wxDialog(parent, IDD, U("翠岭课堂格式同步"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    SetIcons(Tamrovel::Ui::LoadNumberedIcons(Tamrovel::Ui::PictureFolder(PictureFolderName), IDI_ICON));
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(new wxStaticText(this, wxID_ANY, U("请您选择翠岭课堂格式合成文件夹(&D)")), 0, wxALL, 8);
    m_pFolder = new wxTextCtrl(this, IDC_FOLDER, "", wxDefaultPosition, wxSize(360, -1));
    body->Add(m_pFolder, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* browse = new wxButton(this, IDC_BROWSE, U("浏览(&B)"));
    body->Add(browse, 0, wxALIGN_RIGHT | wxALL, 8);
    body->AddStretchSpacer();

    // The picture runs down the left side above the separator, as tall as the page beside it.
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    // When the picture fails to load, the page is laid out without it and the body keeps its
    // natural height.
    const wxBitmap picture = Tamrovel::Ui::LoadNumberedPicture(Tamrovel::Ui::PictureFolder(PictureFolderName),
                                                               IDB_PICTURE);
    if (picture.IsOk()) {
        page->Add(new wxStaticBitmap(this, IDB_PICTURE, picture), 0, wxLEFT | wxTOP, 8);
        // The body is made at least as tall as the picture, so the edit and Browse do not sit in a
        // strip shorter than the image.
        body->SetMinSize(wxSize(-1, picture.GetHeight()));
    }
    page->Add(body, 1, wxEXPAND);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(page, 1, wxEXPAND);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* back = new wxButton(this, IDC_BACK, U("上一步(&B)"));
    // This dialog is the first step, so there is never a step to go back to.
    back->Disable();
    auto* next = new wxButton(this, wxID_OK, U("下一步(&N)"));
    // Enter activates Next, which runs the same validation as a click.
    next->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(back, 0, wxALL, 4);
    buttons->Add(next, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, U("取消")), 0, wxALL, 4);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);
    top->SetMinSize(wxSize(420, 200));
    SetSizerAndFit(top);

    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseFolder(); });
    // The handler is bound to the button itself and does not skip the event, so the dialog's
    // default wxID_OK handling never closes it; OnOK calls EndModal only after the folder passes
    // the check.
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
}

void CFormatFolderDlg::OnBrowseFolder()
{
    wxDirDialog chooser(this, Tamrovel::Ui::FolderDialogTitle("请您选择目录"), "",
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK)
        m_pFolder->SetValue(chooser.GetPath());
}

void CFormatFolderDlg::OnOK()
{
    // The text is stored even when it is refused, but RunRoomPublisher reads it only after the
    // dialog has ended with wxID_OK.
    m_strFolder = m_pFolder->GetValue().utf8_string();
    // An empty string means the folder is accepted; any other text is shown to the user as the
    // reason for refusing it.
    const std::string refusal = RoomPublisher::CheckPackageFolder(m_strFolder);
    if (!refusal.empty()) {
        Tamrovel::Ui::ShowMessage(this, {refusal, "提示", Tamrovel::MessageIcon::Warning});
        return;
    }
    EndModal(wxID_OK);
}

int RunRoomPublisher(const std::filesystem::path& programFolder, const std::string& schoolName,
                     const std::function<bool(const std::vector<std::string>&, const std::string&)>& launch)
{
    CFormatFolderDlg folderDlg;
    // Cancelling the folder step returns before the wizard is ever shown.
    if (folderDlg.ShowModal() != wxID_OK)
        return 2;
    CSynchroConnectWizard wizard("向导", schoolName);
    // Any wizard result other than finish counts as a cancel, status 2.
    if (wizard.DoModal() != Tamrovel::Dialog::MFC::ID_WIZFINISH)
        return 2;
    // The launch function is handed through untouched, so a caller can substitute its own way of
    // starting the agent.
    const std::string failure = RoomPublisher::StartMirrorAgent(programFolder, folderDlg.m_strFolder,
                                                                wizard.m_strServer, wizard.m_strUserName,
                                                                wizard.m_strPassword, wizard.m_nCourseId, launch);
    if (!failure.empty()) {
        // Both dialogs are closed by now, so the error box has no parent window.
        Tamrovel::Ui::ShowMessage(nullptr, {failure, "错误", Tamrovel::MessageIcon::Error});
        return 1;
    }
    return 0;
}
