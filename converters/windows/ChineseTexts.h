#pragma once
// PackLoader links no PromptKit, so it makes the toolkit's own texts Chinese itself.

// Points gettext at zh_CN and loads wx's zh_CN catalog; false when the catalog was not found.
bool LoadChineseToolkitTexts();
