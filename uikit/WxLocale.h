#pragma once
// The suite's texts are Chinese only, so the toolkit's own texts (stock buttons, message boxes,
// standard dialogs) are made Chinese too, whatever the system language.

namespace Tamrovel::Ui {

// Loads wx's zh_CN catalog; call once at start, after the toolkit is up and before the first
// window. GTK's own texts are Chinese through the text locale (foundation's SetTextLocale: UTF-8
// characters, Chinese system texts, numbers in the C locale), which the program's main sets once
// (RunWxProgram) before the toolkit starts. No zh_CN locale needs to be installed. False when
// wx's catalog was not found (its texts then stay English).
bool LoadWxChineseCatalog();

// The start of every window program of the suite, in its OnInit: LoadWxChineseCatalog.
bool SetProgramLocale();

// SetProgramLocale in two halves, for a program with other work before its first text: Begin
// reads wx's catalog on a thread of its own; Install waits for it and puts it in place, and must
// come before wx makes its first text (a menu, a stock button). Install without a Begin, or a
// second time, only answers what the last Begin read.
void BeginProgramLocale();
bool InstallProgramLocale();

}  // namespace Tamrovel::Ui
