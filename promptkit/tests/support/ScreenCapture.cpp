#include "ScreenCapture.h"

#include <gdk/gdk.h>

namespace Tamrovel::Test {

namespace {

GdkPixbuf* ReadScreen(int x, int y, int width, int height)
{
    return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height);
}

}  // namespace

bool SaveScreenArea(const wxRect& area, const std::filesystem::path& png)
{
    if (area.width <= 0 || area.height <= 0)
        return false;
    std::filesystem::create_directories(png.parent_path());
    GdkPixbuf* picture = ReadScreen(area.x, area.y, area.width, area.height);
    if (!picture)
        return false;
    const bool saved = gdk_pixbuf_save(picture, png.c_str(), "png", nullptr, nullptr) != FALSE;
    g_object_unref(picture);
    return saved;
}

wxColour ScreenColour(const wxPoint& point)
{
    GdkPixbuf* pixel = ReadScreen(point.x, point.y, 1, 1);
    if (!pixel)
        return *wxBLACK;
    const guchar* bytes = gdk_pixbuf_get_pixels(pixel);
    const wxColour colour(bytes[0], bytes[1], bytes[2]);
    g_object_unref(pixel);
    return colour;
}

}  // namespace Tamrovel::Test
