/*
 * Lends a settings dialog's logic its user-facing services as callbacks, and shows the message an
 * apply returns. Every callback captures the raw dialog pointer, so the logic must not call them
 * once the dialog is gone.
 */
#include "lecturecapture/windows/SettingsDialogSupport.h"

#include "lecturecapture/windows/MsgBoxEx.h"

#include "foundation/Exception.h"
#include "promptkit/ThreadStatusDlg.h"

namespace Tamrovel::Recorder {

void LendDialogServices(CSettingsDialogLogic& logic, wxWindow* dialog)
{
    logic.askOkCancel = [dialog](const std::string& prompt) {
        return MsgBoxEx(dialog, prompt, vbOKCancel | vbQuestion) == vbOK;
    };
    logic.askYesNo = [dialog](const std::string& prompt) {
        return MsgBoxEx(dialog, prompt, vbYesNo | vbQuestion) == vbYes;
    };
    // The import runs LibreOffice and ScriptTidy for seconds: under the status box with Cancel,
    // which ends them, while the dialog keeps painting.
    logic.runJob = [dialog](const std::function<void()>& work) {
        Dialog::MFC::CThreadStatusDlg status(dialog);
        status.SetTitle(kRecorderTitle);
        // When the status box is cancelled, a CRunException is thrown out of runJob, so the
        // logic's caller sees the import fail instead of a plain return.
        const int state = status.Run([&work](CThreadTask& task) {
            task.ShowStatus("正在导入幻灯片文件...");
            work();
            return true;
        });
        if (state == CThreadTask::stateCancelled)
            throw CRunException("用户取消了操作！");
    };
}

void ShowOutcomeMessage(wxWindow* dialog, const CSettingsDialogLogic::Outcome& outcome)
{
    if (!outcome.message.empty())
        MsgBoxEx(dialog, outcome.message, vbOKOnly | vbExclamation);
}

}  // namespace Tamrovel::Recorder
