/*
 * Provides every settings sheet with its common pieces: labelled text rows, a warning line, the
 * outer margin, and text conversion between the UTF-8 project and the controls. MakeWarning must
 * run before ShowWarning, which uses the icon and text that MakeWarning creates. Finish installs
 * the sheet's sizer.
 */
#include "lecturecapture/windows/SettingsSheet.h"

#include "foundation/StringUtil.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Tamrovel::Recorder {

CSettingsSheet::CSettingsSheet(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
{
    SetName("frameContainer");
}

wxTextCtrl* CSettingsSheet::AddTextRow(wxFlexGridSizer* grid, const char* label, long style)
{
    // A multi-line box gets a fixed height of 90 DIP and a top-aligned label; a single-line box
    // keeps the default height, with its label centred.
    auto* text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                (style & wxTE_MULTILINE) ? wxSize(-1, FromDIP(90)) : wxDefaultSize, style);
    grid->Add(new wxStaticText(this, wxID_ANY, Text(label)), 0,
              ((style & wxTE_MULTILINE) ? wxALIGN_TOP : wxALIGN_CENTER_VERTICAL) | wxTOP, FromDIP(3));
    grid->Add(text, 1, wxEXPAND);
    return text;
}

wxSizer* CSettingsSheet::MakeWarning()
{
    m_pWarningIcon = new wxStaticBitmap(
        this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, FromDIP(wxSize(24, 24))));
    m_pWarningText = new wxStaticText(this, wxID_ANY, wxString());
    m_pWarningText->SetForegroundColour(*wxRED);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_pWarningIcon, 0, wxRIGHT, FromDIP(6));
    row->Add(m_pWarningText, 1, wxALIGN_CENTER_VERTICAL);
    m_pWarningIcon->Hide();
    return row;
}

void CSettingsSheet::ShowWarning(const std::string& text)
{
    std::string shown = Tamrovel::ReplaceAll(text, "\r\n", "\n");
    // Trailing line ends are stripped, so "Disk full\r\n\r\n" shows as "Disk full". A text made
    // only of line ends hides the icon, as "" does.
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    m_pWarningText->SetLabel(Text(shown));
    m_pWarningIcon->Show(!shown.empty());
    Layout();
}

void CSettingsSheet::Finish(wxSizer* content)
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(content, 1, wxEXPAND | wxALL, FromDIP(10));
    SetSizer(outer);
}

wxString CSettingsSheet::ToBox(const std::string& text)
{
    return Text(Tamrovel::ReplaceAll(text, "\r\n", "\n"));
}

std::string CSettingsSheet::FromBox(const wxString& text)
{
    // CR LF is folded to LF first, so the expansion cannot double it: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    return Tamrovel::ReplaceAll(Tamrovel::ReplaceAll(Utf8(text), "\r\n", "\n"), "\n", "\r\n");
}

}  // namespace Tamrovel::Recorder
