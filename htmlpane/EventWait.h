#pragma once
// The one way the browser pane waits: the UI thread keeps dispatching its events (windows paint,
// handlers may run) until the condition holds or the time limit passes.

#include <chrono>
#include <functional>

namespace Tamrovel::Control::MFC {

// True when done() answered true before the limit passed.
bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace Tamrovel::Control::MFC
