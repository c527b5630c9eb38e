#pragma once
// The right pane for a section without content: a picture, the hint and the button that creates
// the section's content, centred on a light-blue page.

#include "coursestudio/windows/BookShowView.h"

class CNothingView : public CBookShowView {
public:
    enum { IDD = 101, IDC_CREATE = 1143, IDC_PICTURE = 1053, IDC_FRAME = 1047 };

    CNothingView(wxWindow* parent, IViewHost& host);
};
