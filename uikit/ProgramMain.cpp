#include "uikit/ProgramMain.h"

#include "foundation/TextLocale.h"

namespace Tamrovel::Ui {

namespace {

std::vector<std::string>& KeptArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

int RunWxProgram(int argc, char** argv, CommandWithoutWindows command)
{
    if (command)
        if (const std::optional<int> status = command(argc, argv))
            return *status;
    // As wx's own main: its checks and debug output stay out of a release build.
    wxDISABLE_DEBUG_SUPPORT();
    SetTextLocale();
    KeptArguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    return wxEntry(argc, argv);
}

const std::vector<std::string>& ProgramArguments()
{
    return KeptArguments();
}

}  // namespace Tamrovel::Ui
