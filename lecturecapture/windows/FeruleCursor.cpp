/*
 * Turns a pointer's CFerule into a wx cursor and a picture bitmap. Both loaders first make sure
 * the .cur, .ani and .gif handlers exist, then load with wx logging silenced, so an empty, missing
 * or unreadable file gives an empty object rather than a logged error.
 */
#include "lecturecapture/windows/FeruleCursor.h"

#include "foundation/StringUtil.h"

#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/log.h>

namespace Tamrovel::Recorder {

void AddFeruleImageHandlers()
{
    // Each handler is added only when absent, so calling this before every load never registers
    // one twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_CUR))
        wxImage::AddHandler(new wxCURHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ANI))
        wxImage::AddHandler(new wxANIHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
}

wxCursor LoadFeruleCursor(const CFerule& ferule)
{
    AddFeruleImageHandlers();
    if (ferule.IsEmpty())
        return wxCursor();
    // The extension is lowercased first, so .ANI also loads as animated; any other extension is
    // read as .cur.
    const bool ani = Tamrovel::ToLowerAscii(ferule.CursorFile.extension().string()) == ".ani";
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(ferule.CursorFile.string()), ani ? wxBITMAP_TYPE_ANI : wxBITMAP_TYPE_CUR))
        return wxCursor();
    // The hot spot is set after loading, so the pointer's own values replace the file's before the
    // cursor is built.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, ferule.xHotspot);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, ferule.yHotspot);
    return wxCursor(image);
}

wxBitmap LoadFerulePicture(const CFerule& ferule)
{
    AddFeruleImageHandlers();
    wxLogNull quiet;
    wxImage image;
    if (ferule.MouseFile.empty() || !image.LoadFile(wxString::FromUTF8(ferule.MouseFile.string()), wxBITMAP_TYPE_GIF))
        return wxBitmap();
    return wxBitmap(image);
}

}  // namespace Tamrovel::Recorder
