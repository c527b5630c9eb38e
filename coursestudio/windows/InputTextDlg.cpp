/*
 * A modal one-line prompt. Callers set m_strLabel and m_strText before showing it, and
 * TransferDataToWindow copies them into the controls. TransferDataFromWindow writes only the
 * edited text back to m_strText when OK is pressed.
 */
#include "coursestudio/windows/InputTextDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CInputTextDlg::CInputTextDlg(wxWindow* parent) : wxDialog(parent, 280, wxString::FromUTF8("输入信息"))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pLabel = new wxStaticText(this, IDC_LABEL, wxEmptyString);
    m_pText = new wxTextCtrl(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
    sizer->Add(m_pLabel, 0, wxALL, 8);
    sizer->Add(m_pText, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
}

bool CInputTextDlg::TransferDataToWindow()
{
    m_pLabel->SetLabel(wxString::FromUTF8(m_strLabel));
    m_pText->ChangeValue(wxString::FromUTF8(m_strText));
    // Refits the dialog after the label is set, so a long label is not cut off.
    Fit();
    return true;
}

bool CInputTextDlg::TransferDataFromWindow()
{
    m_strText = m_pText->GetValue().utf8_string();
    return true;
}
