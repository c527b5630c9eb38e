#pragma once
// What the dialogs' checks ask for, shown over the dialog; the focus then goes to the control named.

#include "coursestudio/DialogMessage.h"

class wxWindow;

void ShowDialogMessage(wxWindow* dialog, const DialogMessage& message);
