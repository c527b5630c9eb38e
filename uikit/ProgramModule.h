#pragma once
// The modules of the program folder (the web engine, the media player): each brings libraries a
// program need not load at its start, so it is loaded with its first use and kept for the run.

namespace Tamrovel::Ui {

// The entry of that name in the module of the program folder, or nullptr when the module or its entry
// is missing or wx is not initialised yet. Callers keep the answer: each call loads the module anew.
void* FindModuleEntry(const char* moduleName, const char* entryName);

}  // namespace Tamrovel::Ui
