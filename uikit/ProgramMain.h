#pragma once
// The start of every window program of the suite, in place of wx's own main. wx reads the command
// line in the character set the environment names when the program is loaded, before main; where
// none is named, as on a fresh system, it reads a course's Chinese path as Latin-1. So the
// arguments are kept here as the bytes they are (UTF-8, as the suite passes them), and the text
// locale is set before wx runs.

#include <wx/app.h>

#include <optional>
#include <string>
#include <vector>

namespace Tamrovel::Ui {

// A command a program answers without windows: its exit status when the command line asks for it,
// nothing when the windows are to run.
using CommandWithoutWindows = std::optional<int> (*)(int argc, char** argv);

// The command's answer when it has one; else SetTextLocale, the arguments kept, then wxEntry.
int RunWxProgram(int argc, char** argv, CommandWithoutWindows command = nullptr);
// The program's arguments after its name, as their bytes; empty when it did not start through
// RunWxProgram.
const std::vector<std::string>& ProgramArguments();

}  // namespace Tamrovel::Ui

// wxIMPLEMENT_APP with the suite's main; the second form answers a command without windows first.
#define SUITE_IMPLEMENT_APP_WITH_COMMAND(appClass, command)     \
    wxIMPLEMENT_APP_NO_MAIN(appClass);                          \
    int main(int argc, char** argv)                             \
    {                                                           \
        return Tamrovel::Ui::RunWxProgram(argc, argv, command); \
    }
#define SUITE_IMPLEMENT_APP(appClass) SUITE_IMPLEMENT_APP_WITH_COMMAND(appClass, nullptr)
