#pragma once
// What goes with a right-pane view besides its section: the prompt view's kind of prompt, and what
// the prompt view says for each.

#include "coursestore/ViewKind.h"

#include <string>

// Which prompt ViewPrompt shows; the other views take PromptNone.
enum PromptKind : int { PromptNone = 0, PromptNewWindow = 1, PromptOutsideEditor = 2, PromptRecorder = 3 };

struct PromptViewText {
    enum Button { Hidden, Shown, Unchanged };
    std::string Text;
    Button RefreshButton = Unchanged;

    // PromptNone leaves the text empty and the button as it was.
    static PromptViewText For(PromptKind prompt);
};
