/*
 * Turns the command line and stored settings into the first start-up action, and the start
 * dialog's result into the next one. Parse reads the arguments and First chooses from them or from
 * the settings. Once the dialog closes, AfterStartDialog gives the action and
 * KeepStartDialogChoice records its tick box.
 */
#include "coursestudio/StartupChoice.h"

#include "coursestore/AppInfo.h"
#include "coursestudio/StartupDlgLogic.h"

StudioCommandLine StudioCommandLine::Parse(const std::vector<std::string>& args)
{
    StudioCommandLine line;
    bool flags = true;
    for (const std::string& arg : args) {
        // After "--" every argument, even one beginning with "-", is a file candidate; a lone "-"
        // is a file too, since a flag needs more than one character.
        if (flags && arg == "--") {
            flags = false;
        } else if (flags && arg.size() > 1 && arg[0] == '-') {
            if (arg == "-nologo" || arg == "--nologo")
                line.m_bShowSplash = false;
        } else if (line.m_strFileName.empty() && !arg.empty()) {
            line.m_strFileName = arg;
        }
    }
    return line;
}

StartupChoice StartupChoice::First(const StudioCommandLine& line, const CAppInfo& settings)
{
    if (!line.m_strFileName.empty())
        return {Action::OpenCourse, line.m_strFileName};
    if (settings.GetShowStartupDlg())
        return {Action::RunStartDialog, {}};
    std::filesystem::path last = settings.GetLastProject();
    // No file, no dialog and no last project: the action stays Nothing.
    if (last.empty())
        return {};
    return {Action::OpenCourse, std::move(last)};
}

StartupChoice StartupChoice::AfterStartDialog(bool ok, const CStartupDlgLogic& dialog)
{
    if (!ok)
        return {};
    if (dialog.m_bNewCourse)
        return {Action::NewCourse, {}};
    return {Action::OpenCourse, dialog.m_strCoursePath};
}

void StartupChoice::KeepStartDialogChoice(bool ok, const CStartupDlgLogic& dialog, CAppInfo& settings)
{
    if (ok && dialog.m_bHideAtStartup)
        settings.SetShowStartupDlg(false);
}
