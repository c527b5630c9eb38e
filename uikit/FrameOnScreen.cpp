/*
 * Reads a top-level window's rectangle, frame included, straight from GDK; it gives an empty
 * rectangle while the window has no GDK window or that window is not visible.
 */
#include "uikit/FrameOnScreen.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace Tamrovel::Ui {

wxRect FrameOnScreen(const wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk || !gdk_window_is_visible(gdk))
        return {};
    GdkRectangle outer{};
    gdk_window_get_frame_extents(gdk, &outer);
    return {outer.x, outer.y, outer.width, outer.height};
}

}  // namespace Tamrovel::Ui
