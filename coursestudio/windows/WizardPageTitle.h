#pragma once
// The first row of each new-course wizard page: its title in bold. Returns the page's sizer,
// already set on the page.

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

inline wxBoxSizer* StartWizardPage(wxPanel* page, const char* title)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(page, wxID_ANY, wxString::FromUTF8(title));
    text->SetFont(text->GetFont().Bold());
    sizer->Add(text, 0, wxALL, 8);
    page->SetSizer(sizer);
    return sizer;
}
