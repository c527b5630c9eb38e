#pragma once
// frmMain: the recorder's main window. It holds the project window, Config.ini with the recent
// projects, opens the project named on the command line (asking for the slides first when the
// project names none) and ends the program after the one recording. StartMain is the program's
// start: the checks of the files it needs, the pointers, and the main window.

#include "lecturecapture/MainFormLogic.h"
#include "lecturecapture/MsgBoxExLogic.h"

#include <wx/frame.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class wxMenu;
class wxMenuBar;
class wxMenuItem;
namespace Tamrovel {
class CSingleInstanceLock;
}

namespace Tamrovel::Recorder {

class IEncoder;
class frmProject;

// Every message box of the recorder (MsgBoxEx: the recorder's title, centred over owner, buttons
// and answers as vbOKOnly... and vbOK...); the text is also written to standard error, so that a
// run without anyone watching says what it showed.
int RecorderMessageBox(wxWindow* owner, const std::string& text, int buttons = vbOKOnly | vbInformation,
                       const std::vector<std::string>& captions = {});

class frmMain : public wxFrame {
public:
    frmMain(const std::filesystem::path& programFolder, std::unique_ptr<IEncoder> encoder,
            const std::string& commandLine);
    ~frmMain() override;

    // The first activation: opens the command line's project, or says it is invalid and closes.
    void OpenCommandLineProject();
    bool OpenProjectFile(const std::string& path);
    // The project settings dialog on tab iTab for the project window; its result binds the
    // project again.
    void SetProjectConfig(frmProject* project, int iTab);
    void ExitProgram();
    // A close that arrived during a wait of the project window, carried out now.
    void RunHeldClose();
    bool ConfirmDiscardRecording(const std::string& action);
    bool CloseProject();
    frmProject* GetProjectWindow();
    frmProject* ActiveProjectWindow() const { return m_pProject; }

    const CRecorderConfig& Config() const { return m_config; }
    // The encoder the project window records with.
    IEncoder& Encoder() const { return *m_pEncoder; }
    // 0 after a recording whose stream was made, 1 after a failed start or a recording given up,
    // 2 when the teacher closed the window.
    int ExitCode() const { return m_nExitCode; }
    void SetExitCode(int code) { m_nExitCode = code; }

private:
    void BuildMenus();
    void UpdateRecentFilesMenu();
    void AddRecentFile(const std::string& path);
    void OnClose(wxCloseEvent& event);

    std::filesystem::path m_programFolder;
    std::unique_ptr<IEncoder> m_pEncoder;
    std::string m_sCommandLine;
    CRecorderConfig m_config;
    frmProject* m_pProject = nullptr;
    std::vector<wxMenuItem*> m_recentItems;
    wxMenuItem* m_pNoRecentItem = nullptr;
    wxMenuItem* m_pWizardItem = nullptr;
    wxMenu* m_pFileMenu = nullptr;
    std::unique_ptr<wxMenuBar> m_pMenuBar;
    int m_nExitCode = 2;
    bool m_bExiting = false;
    // A close is being decided or was carried out.
    bool m_bClosing = false;
};

// Start.Main. Null, with the exit status, when another copy runs (silently) or a check failed
// (after its message); otherwise the shown main window, which opens the project when activated.
// The program folder is the recorder's (GetRecorderProgramFolder). With instanceLock the user's
// one-copy lock is taken into it first; without, no other copy is looked for.
frmMain* StartMain(const std::string& commandLine, int& exitCode,
                   std::unique_ptr<CSingleInstanceLock>* instanceLock = nullptr);

}  // namespace Tamrovel::Recorder
