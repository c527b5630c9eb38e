#pragma once
// The questions and messages the course store needs from its user. The authoring program answers
// them with its dialogs (the yes/no/all prompt, message boxes); tests answer them directly. A
// long job may call these from its worker thread: the implementation brings the question to its
// UI thread and waits for the answer.

#include "foundation/Message.h"

#include <string>

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;

    // The yes/no question with the box for always using the answer ("始终使用此设置(&A)").
    // True for yes; always tells whether the box was ticked.
    virtual bool QueryYesNoAll(const std::string& question, bool& always) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon) = 0;
    // Called about every 50 ms while the caller waits for an outside program, so that windows
    // keep painting. Nothing by default.
    virtual void PumpWhileWaiting() {}
};
