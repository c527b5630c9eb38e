/*
 * Builds the About box: a white dialog titled with the current variant's program title. It holds
 * the variant's splash picture, shown only when it loads, then the build text and an OK button,
 * all fitted to their contents and centred on the parent. When the build defines no
 * COURSESTUDIO_VERSION, ProgramVersion returns "".
 */
#include "coursestudio/windows/AboutDlg.h"

#include "coursestudio/AuthoringVariant.h"

#include "coursestudio/windows/StudioPictures.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#ifndef COURSESTUDIO_VERSION
#define COURSESTUDIO_VERSION ""
#endif

std::string CAboutDlg::ProgramVersion()
{
    return COURSESTUDIO_VERSION;
}

CAboutDlg::CAboutDlg(wxWindow* parent, const std::string& version)
    : wxDialog(parent, IDD, wxString::FromUTF8("关于" + CAuthoringVariant::Current().AppTitle)),
      m_strBuild(BuildText(version))
{
    SetBackgroundColour(*wxWHITE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxBitmap picture = LoadStudioPicture(static_cast<unsigned>(CAuthoringVariant::Current().SplashPicture));
    if (picture.IsOk()) {
        auto* shown = new wxStaticBitmap(this, IDC_PICTURE, picture);
        // A click on the picture ends the dialog the way OK does, so the box must be shown with
        // ShowModal.
        shown->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { EndModal(wxID_OK); });
        column->Add(shown);
    }
    // The build text is stored in m_strBuild by the initializer list before this line runs.
    column->Add(new wxStaticText(this, IDC_BUILD, wxString::FromUTF8(m_strBuild)), 0, wxALL, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    CentreOnParent();
}
