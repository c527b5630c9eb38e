#pragma once
// How the windows of every program of the suite show: each modal dialog measured and centred over
// its parent (the screen when it has none) as it shows (COpenDialogs); and a program that waits for
// another it started (SiteComposer, LectureCapture) shows its window greyed out beneath it, the
// started program's windows kept above the starter's window (transient for it), so that a click on
// the waiting window cannot bury them.

class wxTopLevelWindow;
class wxWindow;

namespace Tamrovel::Ui {

// The starter: the top-level window of window is handed to the programs it starts and waits for.
// The window must be on the screen (realized).
void OfferWindowToStartedPrograms(wxWindow* window);

// Once in OnInit, before the first window: dialogs are placed as they show; a window's focus,
// taken while the window is disabled (while the program waits for one it started), comes back when
// it is enabled again; and when another program started this one and
// waits for it, each top-level window without a parent window of its own stays above the starter's
// window.
void SetUpProgramWindows();

// A widget's keyboard focus, taken while it is greyed (disabled), comes back to it when it is
// enabled again, unless its window's focus went elsewhere meanwhile. SetUpProgramWindows does this
// for a whole program; a dialog that greys its own controls asks for it here as well.
void KeepFocusAcrossInsensitivity();

// The window in a window group of its own, before it shows: a modal dialog's grab holds every
// window of its group (their keys, clicks and the desktop's close go to the dialog or nowhere), so
// that a window shown beside or over a modal dialog stays usable.
void KeepOutOfModalGrab(wxTopLevelWindow* window);

}  // namespace Tamrovel::Ui
