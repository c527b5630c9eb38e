#pragma once
// RoomPublisher's first step: the choice of the classroom package folder.

#include <wx/dialog.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class wxTextCtrl;

class CFormatFolderDlg : public wxDialog {
public:
    // IDI_ICON and IDB_PICTURE (the side picture, also the id of its window) are numbered pictures
    // in RoomPublisherRes beside the program.
    enum { IDD = 102, IDI_ICON = 128, IDB_PICTURE = 129, IDC_BACK = 1000, IDC_FOLDER = 1001, IDC_BROWSE = 1002 };
    static constexpr const char* PictureFolderName = "RoomPublisherRes";

    explicit CFormatFolderDlg(wxWindow* parent = nullptr);

    // The chosen folder, read from the edit on OK.
    std::string m_strFolder;

private:
    void OnBrowseFolder();
    void OnOK();

    wxTextCtrl* m_pFolder = nullptr;
};

// The whole run: the folder dialog, the connect wizard (caption "向导") and MirrorAgent's start.
// Returns the exit status: 0 started, 1 failed, 2 cancelled.
int RunRoomPublisher(const std::filesystem::path& programFolder, const std::string& schoolName,
                     const std::function<bool(const std::vector<std::string>&, const std::string&)>& launch);
