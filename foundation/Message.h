#pragma once
// A message box as the code that asks for one sees it: its text, caption and icon. Libraries
// without windows return or pass it; uikit's ShowMessage is the one place it becomes a box.

#include <string>

namespace Tamrovel {

enum class MessageIcon { None, Information, Warning, Error, Question };

// The buttons a box offers and the one chosen.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    // In a box with Yes and No, No is the button Enter presses: for a question whose Yes writes
    // over or removes what is the user's.
    bool noByDefault = false;
    // An empty text asks for no box.
    explicit operator bool() const { return !text.empty(); }
};

}  // namespace Tamrovel
