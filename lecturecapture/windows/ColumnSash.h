#pragma once
// The bar between the project window's two columns: dragging it gives the left column a new
// width, which the window lays its panes out with.

#include <functional>
#include <wx/window.h>

namespace Tamrovel::Recorder {

class CColumnSash : public wxWindow {
public:
    // onDrag gets the left column's new width, in the parent's client pixels, while the bar moves.
    CColumnSash(wxWindow* parent, std::function<void(int leftWidth)> onDrag);

    // The bar's width as the system draws a splitter's.
    int SashWidth() const;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::function<void(int)> m_onDrag;
    int m_grabX = 0;  // where in the bar the pointer took it
};

}  // namespace Tamrovel::Recorder
