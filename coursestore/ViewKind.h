#pragma once
// The views of CourseStudio's right pane, one number each: the view a section's content calls for
// (CNodeFile::GetViewKind) and every view the main frame can show.

enum ViewKind : int {
    ViewContent = 0,
    ViewEditor = 1,
    ViewChildList = 2,
    ViewToolBtn = 3,
    ViewVideoPreview = 4,
    ViewNothing = 5,
    // What to do while the content is open elsewhere (PromptKind says which).
    ViewPrompt = 6,
    ViewEmpty = 7,
};
