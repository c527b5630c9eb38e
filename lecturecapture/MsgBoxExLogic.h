#pragma once
// The recorder's message box (MsgBoxEx): the codes of its buttons and answers, and where it opens:
// centred over the window given, kept on the screen.

#include "lecturecapture/ScreenRect.h"

namespace Tamrovel::Recorder {

// Buttons, optionally with one icon added.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
// Answers.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

class CMsgBoxExLogic {
public:
    // The box's top left corner so that its centre lies on the owner's centre, inside the display.
    static ScreenRect CentreOver(const ScreenRect& owner, int width, int height, const ScreenRect& display);
};

}  // namespace Tamrovel::Recorder
