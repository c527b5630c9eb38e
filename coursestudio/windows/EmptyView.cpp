#include "coursestudio/windows/EmptyView.h"

CEmptyView::CEmptyView(wxWindow* parent, CMainFrame& frame) : CBookShowView(parent, frame)
{
    SetBackgroundColour(wxColour(244, 250, 255));
}
