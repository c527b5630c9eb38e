#pragma once
// The one way a message reaches the user as a box: a modal box over the owner (null: the
// application's top window) with the message's caption, the icon of its kind beside the text (none
// for MessageIcon::None) and the buttons asked for at their own size. The box is wx's generic one: GTK's own message box
// shows no icon and stretches its buttons across the box.

#include "foundation/Message.h"

#include <wx/msgdlg.h>
// After msgdlg.h, which declares the generic box's base.
#include <wx/generic/msgdlgg.h>

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace Tamrovel::Ui {

class CMessageBox : public wxGenericMessageDialog {
public:
    CMessageBox(wxWindow* owner, const Message& message, MessageButtons buttons = MessageButtons::Ok);

    // Texts of the buttons in their order (Yes then No, OK then Cancel, Retry then Cancel); a
    // button without a text keeps its own. Before Ask.
    void SetButtonTexts(const std::vector<std::string>& texts);
    // Where the box goes as it shows, from its size in pixels; without it the box is centred over
    // its owner's window.
    void SetPlacement(std::function<wxPoint(const wxSize&)> place) { m_place = std::move(place); }

    // Shows the box and returns the button chosen. A box with only OK answers Ok however it
    // closed; any other box closed without a button answers Cancel.
    MessageAnswer Ask();

protected:
    void DoCentre(int direction) override;

private:
    MessageButtons m_buttons;
    std::function<wxPoint(const wxSize&)> m_place;
};

// Shows the box and returns the button chosen (CMessageBox::Ask); RetryCancel offers
// "重试(&R)" and "取消".
MessageAnswer ShowMessage(wxWindow* owner, const Message& message, MessageButtons buttons = MessageButtons::Ok);

// The box's style bits for the icon and the buttons.
long MessageStyle(MessageIcon icon, MessageButtons buttons);

}  // namespace Tamrovel::Ui
