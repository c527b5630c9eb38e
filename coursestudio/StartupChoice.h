#pragma once
// Which course CourseStudio opens first: the course file of the command line, else with
// ShowStartupDlg 0 the last course, else what the start dialog chooses.

#include <filesystem>
#include <string>
#include <vector>

class CAppInfo;
class CStartupDlgLogic;

// The command line the framework's way: arguments starting with "-" are flags ("-nologo" turns the
// splash off), "--" ends the flags, and the first other argument is the file to open.
struct StudioCommandLine {
    std::filesystem::path m_strFileName;
    bool m_bShowSplash = true;

    static StudioCommandLine Parse(const std::vector<std::string>& args);
};

struct StartupChoice {
    enum class Action { Nothing, OpenCourse, RunStartDialog, NewCourse };
    Action m_action = Action::Nothing;
    std::filesystem::path m_strCoursePath;

    // The choice before any dialog runs.
    static StartupChoice First(const StudioCommandLine& line, const CAppInfo& settings);
    // The choice after the start dialog closed (ok false: cancelled).
    static StartupChoice AfterStartDialog(bool ok, const CStartupDlgLogic& dialog);
    // With its box ticked the dialog is not shown at the next start (ShowStartupDlg is written 0).
    // Throws CRunException with the settings' text when that cannot be kept; the choice holds all
    // the same.
    static void KeepStartDialogChoice(bool ok, const CStartupDlgLogic& dialog, CAppInfo& settings);
};
