#pragma once
// What the two dialogs hosting settings pages lend their logic: message boxes over the dialog and
// the status box under which slides are imported.

#include "lecturecapture/SettingsDialogLogic.h"

class wxWindow;

namespace Tamrovel::Recorder {

void LendDialogServices(CSettingsDialogLogic& logic, wxWindow* dialog);
// The outcome's message in a message box over the dialog (nothing when it has none).
void ShowOutcomeMessage(wxWindow* dialog, const CSettingsDialogLogic::Outcome& outcome);

}  // namespace Tamrovel::Recorder
