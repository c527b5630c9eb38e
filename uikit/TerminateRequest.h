#pragma once
// A request to end the program (SIGTERM: the desktop session ends, or a kill) is taken as the
// closing of its main window: the dialogs open now are answered Cancel, then close runs on the UI
// thread, so no write is cut short and nothing half-written stays behind. The dialogs the close
// itself opens are answered Cancel too: nobody is there to answer them.

#include <functional>

namespace Tamrovel::Ui {

// Installs the handling once wx's application object exists; a later call replaces close.
void EndOnTerminate(std::function<void()> close);

}  // namespace Tamrovel::Ui
