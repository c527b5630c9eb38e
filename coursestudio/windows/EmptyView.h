#pragma once
// The right pane while no course is open: an empty light-blue page.

#include "coursestudio/windows/BookShowView.h"

class CEmptyView : public CBookShowView {
public:
    CEmptyView(wxWindow* parent, IViewHost& host);
};
