#pragma once
// The desktop's file chooser embedded in a window (the project dialog's open tab), in place of a
// dialog of its own.

#include <wx/filectrl.h>

#include <string>

class wxWindow;

namespace Tamrovel::Recorder {

// A file chooser filling container, showing initialFolder with the filter's filterIndex-th pair
// (1-based) of "description|pattern|...". The caller binds its file-activated event.
wxFileCtrl* ShowNestedOpenDialog(wxWindow* container, const std::string& filter, int filterIndex,
                                 const std::string& initialFolder);

}  // namespace Tamrovel::Recorder
