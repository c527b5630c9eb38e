#include "uikit/PictureWindow.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/bitmap.h>
#include <wx/toplevel.h>

namespace Tamrovel::Ui {

namespace {

// The server fills the window with its background whenever it shows a part of it, before the
// program hears of it.
bool SetServerBackground(GdkWindow* gdk, const wxBitmap& picture)
{
    if (!GDK_IS_X11_WINDOW(gdk))
        return false;
    GdkPixbuf* pixels = picture.GetPixbuf();
    if (!pixels)
        return false;
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    const Window window = GDK_WINDOW_XID(gdk);
    GdkVisual* visual = gdk_window_get_visual(gdk);
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    GdkDisplay* gdkDisplay = gdk_window_get_display(gdk);
    gdk_x11_display_error_trap_push(gdkDisplay);
    const Pixmap pixmap = XCreatePixmap(display, window, width, height, gdk_visual_get_depth(visual));
    cairo_surface_t* surface = cairo_xlib_surface_create(display, pixmap, gdk_x11_visual_get_xvisual(visual), width,
                                                         height);
    cairo_t* drawing = cairo_create(surface);
    cairo_set_operator(drawing, CAIRO_OPERATOR_SOURCE);
    gdk_cairo_set_source_pixbuf(drawing, pixels, 0, 0);
    cairo_paint(drawing);
    const bool drawn = cairo_status(drawing) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(drawing);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (drawn)
        XSetWindowBackgroundPixmap(display, window, pixmap);
    // The server keeps the picture for as long as the window has it.
    XFreePixmap(display, pixmap);
    // Errors come back later, if at all: none is waited for.
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return drawn;
}

}  // namespace

bool ShowPictureWindow(wxTopLevelWindow* window, const wxBitmap& picture)
{
    GtkWidget* widget = window->GetHandle();
    bool drawn = false;
    if (widget && picture.IsOk()) {
        // The background goes to the server before the map, which the window manager answers.
        gtk_widget_realize(widget);
        if (GdkWindow* gdk = gtk_widget_get_window(widget))
            drawn = SetServerBackground(gdk, picture);
    }
    window->Show();
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
    return drawn;
}

}  // namespace Tamrovel::Ui
