#pragma once
// The column of a new-course wizard page, set on the page with a margin above its first row (the
// page's caption is the wizard's title).

#include <wx/panel.h>
#include <wx/sizer.h>

inline wxBoxSizer* StartWizardPage(wxPanel* page)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(page->FromDIP(8));
    page->SetSizer(sizer);
    return sizer;
}
