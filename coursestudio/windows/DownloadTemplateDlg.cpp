/*
 * Lays out dialog 371: the template list beside a preview picture, over OK and Cancel. DoModal
 * loads the names of m_strType's templates from the server before showing, then selects the first
 * and fetches its preview. Each selection change downloads that template's preview into a
 * temporary folder of the dialog's own and loads it into the picture. OK keeps the selected name
 * in m_strName and ends the dialog.
 */
#include "coursestudio/windows/DownloadTemplateDlg.h"

#include "coursestudio/TemplateDlgLogic.h"
#include "coursestudio/windows/TemplatePicture.h"
#include "uikit/WxText.h"
#include "coursestore/AppInfo.h"
#include "foundation/Exception.h"
#include "uikit/MessageBox.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using Tamrovel::Ui::U8;

namespace fs = std::filesystem;
using namespace Tamrovel::Dialog::MFC;

CDownloadTemplateDlg::CDownloadTemplateDlg(wxWindow* parent, const CAppInfo& appInfo)
    : wxDialog(parent, IDD, U8("模板下载")),
      m_appInfo(appInfo)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, U8("模板列表，请选择")), 0, wxBOTTOM, 4);
    m_pList = new wxListBox(this, IDC_LIST, wxDefaultPosition, FromDIP(wxSize(160, 240)));
    left->Add(m_pList, 1, wxEXPAND);
    columns->Add(left, 0, wxEXPAND | wxRIGHT, 8);
    m_pPicture = new CTemplatePicture(this, IDC_PICTURE, wxDefaultPosition, FromDIP(wxSize(320, 240)));
    columns->Add(m_pPicture, 1, wxEXPAND);
    sizer->Add(columns, 1, wxEXPAND | wxALL, 10);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    // The dialog takes the sizers' minimum size: a 160x240 DIP list beside a 320x240 DIP picture,
    // with 10-pixel margins.
    SetSizerAndFit(sizer);
    Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelectTemplate(); }, IDC_LIST);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

CDownloadTemplateDlg::~CDownloadTemplateDlg() = default;

int CDownloadTemplateDlg::DoModal()
{
    try {
        // The list is fetched again on each DoModal. On a CException the dialog is never shown.
        m_names = LoadTemplateList(m_appInfo.GetServerURL(), m_strType);
    } catch (const Tamrovel::CException& failure) {
        Tamrovel::Ui::ShowMessage(GetParent(), {failure.what(), "错误", Tamrovel::MessageIcon::Error});
        return IDCANCEL;
    }
    if (m_names.empty()) {
        // An empty list shows one placeholder line and disables OK. That line has no entry in
        // m_names, so OnSelectTemplate and OnOK ignore it.
        m_pList->Append(U8(TemplateText::EmptyList));
        FindWindow(wxID_OK)->Enable(false);
    } else {
        for (const std::string& name : m_names)
            m_pList->Append(U8(name));
        // List lines were appended in the order of m_names, so a selection index is also an index
        // into m_names.
        m_pList->SetSelection(0);
        OnSelectTemplate();
    }
    CentreOnParent();
    return ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

void CDownloadTemplateDlg::OnSelectTemplate()
{
    const int line = m_pList->GetSelection();
    // The bound check also covers the placeholder line: index 0 with no names gives 0 >= 0 and
    // returns.
    if (line == wxNOT_FOUND || static_cast<size_t>(line) >= m_names.size())
        return;
    // The folder is made on first need and made again whenever the last one is not valid. Every
    // preview goes to the same file name in it, so each fetch replaces the last.
    if (!m_preview || !m_preview->IsValid())
        m_preview.emplace(Tamrovel::File::ScratchTargetFor("TemplatePreview"), std::nothrow);
    const fs::path file = *m_preview / "TemplatePreview.jpg";
    // A folder that could not be made, a failed fetch and a picture that will not load all show
    // the same message.
    if (!m_preview->IsValid() ||
        !FetchTemplatePreview(m_appInfo.GetServerURL(), m_strType, m_names[static_cast<size_t>(line)], file) ||
        !m_pPicture->Load(file)) {
        Tamrovel::Ui::ShowMessage(this, {TemplateText::PreviewFailed, "错误", Tamrovel::MessageIcon::Error});
    }
}

void CDownloadTemplateDlg::OnOK()
{
    const int line = m_pList->GetSelection();
    // No selection, or only the placeholder, keeps the dialog open with a hint.
    if (line == wxNOT_FOUND || m_names.empty()) {
        Tamrovel::Ui::ShowMessage(this, {TemplateText::SelectTemplate, "提示", Tamrovel::MessageIcon::Information});
        return;
    }
    m_strName = m_names[static_cast<size_t>(line)];
    EndModal(wxID_OK);
}
