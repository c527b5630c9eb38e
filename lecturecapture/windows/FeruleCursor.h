#pragma once
// A pointer's cursor and picture as wx loads them (its .cur/.ani and .gif handlers).

#include "lecturecapture/Ferule.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>

namespace Tamrovel::Recorder {

// Adds wx's image handlers for .cur, .ani and .gif once.
void AddFeruleImageHandlers();
// The pointer's cursor with its hot spot (the first frame of an .ani); not IsOk when it does not load.
wxCursor LoadFeruleCursor(const CFerule& ferule);
// The pointer's picture (MouseFile); not IsOk when it does not load.
wxBitmap LoadFerulePicture(const CFerule& ferule);

}  // namespace Tamrovel::Recorder
