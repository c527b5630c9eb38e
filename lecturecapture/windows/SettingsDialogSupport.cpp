#include "lecturecapture/windows/SettingsDialogSupport.h"

#include "lecturecapture/windows/MsgBoxEx.h"

#include "uikit/UiWait.h"

namespace Tamrovel::Recorder {

void LendDialogServices(CSettingsDialogLogic& logic, wxWindow* dialog)
{
    logic.askOkCancel = [dialog](const std::string& prompt) {
        return MsgBoxEx(dialog, prompt, vbOKCancel | vbQuestion) == vbOK;
    };
    logic.askYesNo = [dialog](const std::string& prompt) {
        return MsgBoxEx(dialog, prompt, vbYesNo | vbQuestion) == vbYes;
    };
    logic.pump = [] { Ui::DispatchPaintEvents(); };
}

void ShowOutcomeMessage(wxWindow* dialog, const CSettingsDialogLogic::Outcome& outcome)
{
    if (!outcome.message.empty())
        MsgBoxEx(dialog, outcome.message, vbOKOnly | vbExclamation);
}

}  // namespace Tamrovel::Recorder
