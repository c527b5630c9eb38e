#pragma once
// Waits of the library's windows. Both keep to a time limit.

#include <chrono>
#include <functional>

class wxWindow;

namespace Tamrovel::Dialog::MFC {

// Lets only paint and layout events through (no user input) until done() holds or the limit
// passes; a box shown before synchronous work is drawn before the work starts.
bool PaintUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Dispatches every event waiting for the UI thread, without blocking.
void DispatchWaitingEvents();

}  // namespace Tamrovel::Dialog::MFC
