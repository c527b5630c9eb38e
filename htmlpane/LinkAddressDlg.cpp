/*
 * Asks for one address with a label and a text line over OK and Cancel, keeping the address in
 * m_strUrl. When the dialog shows, TransferDataToWindow puts m_strUrl into the line, and on OK
 * TransferDataFromWindow copies the line back as UTF-8, so a caller reads m_strUrl after the
 * dialog ends.
 */
#include "htmlpane/LinkAddressDlg.h"

#include "uikit/WxText.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Tamrovel::Control::MFC {

CLinkAddressDlg::CLinkAddressDlg(wxWindow* parent, const std::string& url)
    : wxDialog(parent, wxID_ANY, Tamrovel::Ui::U8("超级链接")),
      m_strUrl(url.empty() ? "http://" : url)
{
    auto* label = new wxStaticText(this, wxID_ANY, Tamrovel::Ui::U8("URL(&U):"));
    m_pUrl = new wxTextCtrl(this, IDC_URL, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(360), -1));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    // Proportion 1 gives the line all the width left beside the label.
    row->Add(m_pUrl, 1, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, FromDIP(10));
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(column);
    CentreOnParent();
    m_pUrl->SetFocus();
}

bool CLinkAddressDlg::TransferDataToWindow()
{
    // Selected, so that the address typed replaces the preset.
    m_pUrl->ChangeValue(Tamrovel::Ui::U8(m_strUrl));
    m_pUrl->SelectAll();
    return true;
}

bool CLinkAddressDlg::TransferDataFromWindow()
{
    m_strUrl = m_pUrl->GetValue().utf8_string();
    return true;
}

}  // namespace Tamrovel::Control::MFC
