#pragma once
// The waits of the UI thread, for every library above: windows keep painting while one runs. The
// event waits block until an event arrives (a window paints, a handler runs, a worker's report is
// delivered) instead of looking at their condition on a clock.

#include <chrono>
#include <functional>

class wxTopLevelWindow;
class wxWindow;

namespace Tamrovel::Ui {

// Dispatches the UI thread's events until done() holds or the limit passes; true when done()
// answered true in time. A condition must change in an event of the UI thread (or a worker must
// call WakeUiThread after changing it).
bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds limit);
// The same without a limit, for the end of our own worker, which announces itself.
void WaitWithEvents(const std::function<bool()>& done);

// Blocks until at least one event was dispatched or WakeUiThread was called, then dispatches
// what waits.
void WaitForNextEvent();
// Any thread: ends the UI thread's current wait, or its next one when it is not waiting.
void WakeUiThread();

// Dispatches every event waiting for the UI thread, without blocking.
void DispatchWaitingEvents();

// Dispatches the paint and layout events waiting now, and no user input: the pump of a wait for
// a child program during which the windows stay painted but take no input.
void DispatchPaintEvents();

// Lets only paint and layout events through (no user input) until done() holds or the limit
// passes; a box shown before synchronous work is drawn before the work starts.
bool PaintUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Whether the X server has the window viewable (on X, the window manager's frame around a
// top-level window mapped too), asked of the server alone: it answers without the event loop.
bool ViewableOnServer(wxWindow* window);

// Lets paint events through until the display shows the window (on X, the window manager's frame
// around a top-level window mapped too). False when the limit passed first or the window went.
bool WaitShownByServer(wxWindow* window, std::chrono::milliseconds limit);

// Paints the window where the user sees it before the caller's synchronous work: WaitShownByServer
// (a paint before that is lost), then paints it and waits for that paint. False when the limit
// passed first or the window went.
bool PaintOnScreen(wxWindow* window, std::chrono::milliseconds limit);

// Shows a top-level window so that the window manager maps it while the caller goes on with
// synchronous work. wx shows a framed window once the window manager has told the size of its
// frame, an answer the event loop would take only after that work: it is waited for here, at most
// the limit, with events dispatched, and the map is sent to the display at once.
void ShowFrameNow(wxTopLevelWindow* window, std::chrono::milliseconds limit);

}  // namespace Tamrovel::Ui
