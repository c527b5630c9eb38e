#pragma once
// A program that waits for another it started (SiteComposer, LectureCapture) shows its window
// greyed out beneath it: the started program's windows are kept above the starter's window
// (transient for it), so that a click on the waiting window cannot bury them.

class wxWindow;

namespace Tamrovel::Ui {

// The starter: the top-level window of window is handed to the programs it starts and waits for.
// The window must be on the screen (realized).
void OfferWindowToStartedPrograms(wxWindow* window);

// The started program, once in OnInit before its first window: each of its top-level windows that
// has no parent window of its own stays above the starter's window (nothing when it was given none).
void KeepAboveStarterWindow();

}  // namespace Tamrovel::Ui
