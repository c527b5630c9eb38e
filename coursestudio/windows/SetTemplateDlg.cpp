/*
 * Shows the installed templates in a choice, with the selected one's preview below it. m_names
 * keeps the names in the same order as the choice's entries, so a selection index picks its name
 * directly. OK copies the selected name into m_strTemplateName before closing with wxID_OK. Cancel
 * leaves the name that was passed in.
 */
#include "coursestudio/windows/SetTemplateDlg.h"

#include "coursestudio/windows/TemplatePicture.h"
#include "uikit/WxText.h"
#include "coursestore/SiteTemplates.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

using Tamrovel::Ui::U8;

CSetTemplateDlg::CSetTemplateDlg(wxWindow* parent, CSiteTemplates templates, const std::string& name)
    : wxDialog(parent, IDD, U8("设置模板")),
      m_strTemplateName(name),
      m_templates(std::move(templates))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, U8("请您选择模板")), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_pTemplates = new wxChoice(this, IDC_TEMPLATES);
    sizer->Add(m_pTemplates, 0, wxEXPAND | wxALL, 10);
    m_pPicture = new CTemplatePicture(this, IDC_PICTURE, wxDefaultPosition, FromDIP(wxSize(360, 260)));
    sizer->Add(m_pPicture, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);

    m_templates.GetTemplateNames(m_names);
    for (const std::string& entry : m_names)
        m_pTemplates->Append(U8(entry));
    if (!m_names.empty()) {
        const auto found = std::find(m_names.begin(), m_names.end(), name);
        // A template that is not installed falls back to the first entry: with names {"a","b"} and
        // name "c", entry 0 is selected.
        m_pTemplates->SetSelection(found == m_names.end() ? 0 : static_cast<int>(found - m_names.begin()));
        ShowPreview();
    }
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { ShowPreview(); }, IDC_TEMPLATES);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const int line = m_pTemplates->GetSelection();
            // With an empty list there is no selection, and OK keeps the name that was passed in.
            if (line != wxNOT_FOUND)
                m_strTemplateName = m_names[static_cast<size_t>(line)];
            EndModal(wxID_OK);
        },
        wxID_OK);
}

void CSetTemplateDlg::ShowPreview()
{
    const int line = m_pTemplates->GetSelection();
    // When nothing is selected or Load fails, the picture is cleared so that the previous
    // template's preview does not stay on screen.
    if (line == wxNOT_FOUND || !m_pPicture->Load(m_templates.GetPreviewPath(m_names[line])))
        m_pPicture->Clear();
}
