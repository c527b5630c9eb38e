#pragma once
// What the course session needs of its user: a status box around long steps, message boxes,
// the course-password and change-password dialogs, and the choice of another site template.
// The authoring program answers with its windows; tests answer with a scripted fake. Everything
// is called on the thread that owns the session.

#include "coursestore/CourseInfo.h"
#include "foundation/Progress.h"
#include "foundation/Message.h"

#include <memory>
#include <string>

class ISessionPrompt {
public:
    virtual ~ISessionPrompt() = default;

    // A status box around one long step, over the main window (background RGB(212,208,200)):
    // shown empty when made, each report shows its text, and it closes when the box goes. Boxes
    // nest.
    virtual std::unique_ptr<Tamrovel::IProgress> BeginStatus() = 0;
    // Keeps the status boxes as they are for a while (windows keep painting).
    virtual void HoldStatus(int milliseconds) = 0;

    // A message box over the main window; the answer is one of the buttons offered.
    virtual Tamrovel::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                               Tamrovel::MessageButtons buttons, Tamrovel::MessageIcon icon) = 0;

    // The course-password dialog showing the course's name and teacher; false for Cancel.
    virtual bool AskPassword(const CourseInfo& course, std::string& password) = 0;
    // The change-password dialog (it checks its entries itself) with the caller's prompt, or the
    // dialog's own when the prompt is empty; false for Cancel.
    virtual bool AskPasswordChange(const std::string& prompt, std::string& oldPassword, std::string& newPassword) = 0;
    // The set-template dialog; false for Cancel.
    virtual bool ChooseTemplate(std::string& templateName) = 0;
};
