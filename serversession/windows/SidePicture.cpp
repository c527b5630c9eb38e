#include "serversession/windows/SidePicture.h"

#include "uikit/NumberedPictures.h"

#include <wx/statbmp.h>

wxSizer* WithSidePicture(wxWindow* page, wxSizer* content, int pictureId)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap picture = Tamrovel::Ui::LoadNumberedPicture(Tamrovel::Ui::PictureFolder("ServerSessionRes"), 129);
    if (picture.IsOk()) {
        row->Add(new wxStaticBitmap(page, pictureId, picture), 0, wxALIGN_TOP);
        // The page is at least as tall as the picture, which runs down its whole side.
        content->SetMinSize(wxSize(-1, picture.GetHeight()));
    }
    row->Add(content, 1, wxEXPAND);
    return row;
}
