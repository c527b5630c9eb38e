#pragma once
// The recorder's message box: centred over the window given (a pane or the full-screen slide
// show), with button captions of the caller's choice.

#include "lecturecapture/MsgBoxExLogic.h"
#include "lecturecapture/SettingsPage.h"

#include <string>
#include <vector>

class wxWindow;

namespace Tamrovel::Recorder {

// buttons: vbOKOnly, vbOKCancel or vbYesNo, optionally with an icon added (vbQuestion...).
// captions replace the buttons' texts in order (Yes then No, OK then Cancel). Answers vbOK,
// vbCancel, vbYes or vbNo; closing the box answers Cancel, or No for a Yes/No box.
int MsgBoxEx(wxWindow* owner, const std::string& prompt, int buttons, const std::string& title = kRecorderTitle,
             const std::vector<std::string>& captions = {});

}  // namespace Tamrovel::Recorder
