#pragma once
// The number that selects a view of the main frame's right pane, and what the prompt view says for
// each prompt kind.

#include <string>

enum ViewKind {
    ViewContent = 0,
    ViewEditor = 1,
    ViewChildList = 2,
    ViewToolBtn = 3,
    ViewVideoPreview = 4,
    ViewNothing = 5,
    ViewPrompt = 6,
    ViewEmpty = 7,
};

// Any number outside the table selects the nothing view.
ViewKind ToViewKind(int kind);

// The int behind the prompt view's extra argument.
enum PromptKind { PromptNewWindow = 1, PromptOutsideEditor = 2, PromptRecorder = 3 };

struct PromptViewText {
    enum Button { Hidden, Shown, Unchanged };
    std::string Text;
    Button RefreshButton = Unchanged;

    // Any other kind leaves the text empty and the button as it was.
    static PromptViewText For(int promptKind);
};
