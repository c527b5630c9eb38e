#pragma once
// The one way a message reaches the user as a box: a modal box over the owner (null: the
// application's top window) with the message's caption, icon and the buttons asked for.

#include "foundation/Message.h"

class wxWindow;

namespace Tamrovel::Ui {

// Shows the box and returns the button chosen. A box with only OK answers Ok however it closed;
// RetryCancel offers "重试(&R)" and "取消".
MessageAnswer ShowMessage(wxWindow* owner, const Message& message, MessageButtons buttons = MessageButtons::Ok);

// The box's style bits for the icon and the buttons.
long MessageStyle(MessageIcon icon, MessageButtons buttons);

}  // namespace Tamrovel::Ui
