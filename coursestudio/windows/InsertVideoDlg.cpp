#include "coursestudio/windows/InsertVideoDlg.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

CInsertVideoDlg::CInsertVideoDlg(wxWindow* parent) : wxDialog(parent, 374, wxString::FromUTF8("插入视频文件"))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* source = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("媒体来源"));
    m_pInternet = new wxRadioButton(source->GetStaticBox(), IDC_INTERNET, wxString::FromUTF8("插入Internet资源"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pUrl = new wxTextCtrl(source->GetStaticBox(), IDC_URL, "http://", wxDefaultPosition, wxSize(320, -1));
    m_pUpload = new wxRadioButton(source->GetStaticBox(), IDC_UPLOAD, wxString::FromUTF8("上传媒体文件"));
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    m_pFile = new wxTextCtrl(source->GetStaticBox(), IDC_FILE, wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    fileRow->Add(m_pFile, 1, wxRIGHT, 4);
    fileRow->Add(new wxButton(source->GetStaticBox(), IDC_BROWSE, wxString::FromUTF8("浏览")));
    for (wxWindow* window :
         {static_cast<wxWindow*>(m_pInternet), static_cast<wxWindow*>(m_pUrl), static_cast<wxWindow*>(m_pUpload)})
        source->Add(window, 0, wxEXPAND | wxALL, 4);
    source->Add(fileRow, 0, wxEXPAND | wxALL, 4);
    auto* options = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8("设置属性"));
    m_pAutoPlay = new wxCheckBox(options->GetStaticBox(), IDC_AUTOPLAY, wxString::FromUTF8("自动播放"));
    m_pControls = new wxCheckBox(options->GetStaticBox(), IDC_CONTROLS, wxString::FromUTF8("显示控制条"));
    options->Add(m_pAutoPlay, 0, wxALL, 4);
    options->Add(m_pControls, 0, wxALL, 4);
    sizer->Add(source, 0, wxEXPAND | wxALL, 8);
    sizer->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);

    // Upload starts chosen even though the URL field already holds text.
    Choose(false);
    m_pAutoPlay->SetValue(true);
    m_pControls->SetValue(true);
    // event.Skip lets the default focus handling run after the radios are switched.
    m_pUrl->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Choose(true);
        event.Skip();
    });
    m_pFile->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Choose(false);
        event.Skip();
    });
    // Typing or pasting into the URL field picks Internet even if the field already had focus.
    m_pUrl->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Choose(true); });
    Bind(wxEVT_BUTTON, &CInsertVideoDlg::OnBrowse, this, IDC_BROWSE);
}

void CInsertVideoDlg::Choose(bool internet)
{
    // Both buttons are set explicitly, so exactly one is checked after every call.
    m_pInternet->SetValue(internet);
    m_pUpload->SetValue(!internet);
}

void CInsertVideoDlg::OnBrowse(wxCommandEvent&)
{
    Choose(false);
    // Filter entries come in description|pattern pairs; the last pattern "*" lets any file
    // through, and only existing files can be chosen.
    wxFileDialog dialog(
        this, Tamrovel::Ui::FileDialogTitle("选择视频文件", wxFD_OPEN), wxEmptyString, wxEmptyString,
        wxString::FromUTF8("所有视频文件(*.avi;*.asf;*.wmv;*.mpg;*.mpeg)|*.avi;*.asf;*.wmv;*.mpg;*.mpeg|"
                           "*.avi|*.avi|*.asf;*.wmv|*.asf;*.wmv|"
                           "*.rm;*.rmvb;*.rf;*.rt;*.ra;*.rp;*.rtsp;*.rv|*.rm;*.rmvb;*.rf;*.rt;*.ra;*.rp;*.rtsp;*.rv|"
                           "*.mpg;*.mpeg|*.mpg;*.mpeg|所有文件(*.*)|*"),
        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        m_pFile->ChangeValue(dialog.GetPath());
}

bool CInsertVideoDlg::TransferDataFromWindow()
{
    // The unchecked choice's text is dropped, and an empty edit gives an empty path; OK is never
    // refused here.
    m_strPath = (m_pInternet->GetValue() ? m_pUrl : m_pFile)->GetValue().utf8_string();
    m_bAutoPlay = m_pAutoPlay->GetValue();
    m_bShowControls = m_pControls->GetValue();
    return true;
}
