#pragma once
// A message box a dialog's check asks for: the window shows the message, then puts the focus on
// the control named (0: none) and keeps the dialog open.

#include "foundation/Message.h"

struct DialogMessage : Tamrovel::Message {
    int FocusId = 0;
};
