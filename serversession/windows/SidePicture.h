#pragma once
// The picture down the left side of the connect wizard's pages (129, in ServerSessionRes beside
// the program), with the page's own controls to its right.

#include <wx/sizer.h>
#include <wx/window.h>

// The page's sizer: the picture (control id pictureId) on the left, content beside it. Without the
// picture file the content stands alone.
wxSizer* WithSidePicture(wxWindow* page, wxSizer* content, int pictureId = wxID_ANY);
