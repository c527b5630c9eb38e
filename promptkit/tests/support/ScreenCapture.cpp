/*
 * Reads the display's pixels through GDK from the root window, so every coordinate here is a
 * screen coordinate: SaveScreenArea writes an area as a PNG, ScreenColour samples one pixel, and
 * DifferingPixels compares two images pixel by pixel. WaitViewableWithoutEvents only polls the
 * display server and never runs the event loop.
 */
#include "ScreenCapture.h"

#include "uikit/UiWait.h"

#include <wx/image.h>
#include <wx/window.h>

#include <cstdlib>
#include <thread>

#include <gtk/gtk.h>

namespace Tamrovel::Test {

namespace {

// The caller owns the returned pixbuf and must unref it; null when GDK cannot read the area.
GdkPixbuf* ReadScreen(int x, int y, int width, int height)
{
    return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height);
}

}  // namespace

bool SaveScreenArea(const wxRect& area, const std::filesystem::path& png)
{
    // An empty area fails before any folder is made or the screen is read.
    if (area.width <= 0 || area.height <= 0)
        return false;
    // The throwing overload: a folder that cannot be made throws instead of returning false.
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
    // A 1×1 read whose first three bytes are red, green and blue.
    GdkPixbuf* pixel = ReadScreen(point.x, point.y, 1, 1);
    if (!pixel)
        return *wxBLACK;
    const guchar* bytes = gdk_pixbuf_get_pixels(pixel);
    const wxColour colour(bytes[0], bytes[1], bytes[2]);
    g_object_unref(pixel);
    return colour;
}

long DifferingPixels(const wxImage& shown, const wxImage& picture, int tolerance)
{
    // A size mismatch counts as every pixel of picture, e.g. 640×480 gives 307200.
    if (shown.GetSize() != picture.GetSize())
        return static_cast<long>(picture.GetWidth()) * picture.GetHeight();
    long differing = 0;
    // A pixel counts when the summed channel differences reach tolerance: with 24, differences of
    // 10, 10 and 4 count, while 10, 10 and 3 (23) do not.
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            differing += std::abs(shown.GetRed(x, y) - picture.GetRed(x, y)) +
                             std::abs(shown.GetGreen(x, y) - picture.GetGreen(x, y)) +
                             std::abs(shown.GetBlue(x, y) - picture.GetBlue(x, y)) >=
                         tolerance;
    return differing;
}

bool WaitViewableWithoutEvents(wxWindow& window, std::chrono::milliseconds limit)
{
    // No event may be read meanwhile, so the server is asked again after a short sleep.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Ui::ViewableOnServer(&window) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked once more after the deadline, so a window mapped during the last sleep still reports
    // true.
    return Ui::ViewableOnServer(&window);
}

}  // namespace Tamrovel::Test
