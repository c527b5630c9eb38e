/*
 * Gives the page shown while no course is open its fixed background colour.
 */
#include "coursestudio/windows/EmptyView.h"

CEmptyView::CEmptyView(wxWindow* parent, IViewHost& host) : CBookShowView(parent, host)
{
    SetBackgroundColour(wxColour(244, 250, 255));
}
