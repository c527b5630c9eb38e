#pragma once
// The right-pane view ViewToolBtn: a file or video section described (kind, file name,
// comment: each section its own, empty where it has none) with its buttons: view or download,
// edit or re-record, and "转化为HTML(&H)" for an Office file, which turns the section into a web
// page section. Whether the program can play and record comes from the host, which asks the
// first time a button needs to know.
//
// The frame creates it as the right pane's view for ViewToolBtn and shows a section in it:
//     auto* view = new CToolBtnView(splitter, host);   // host: the frame's IViewHost
//     view->ShowNode(node);
// Its buttons ask the frame for the other views through host.ShowRightView (ViewVideoPreview,
// ViewPrompt with PromptOutsideEditor or PromptRecorder); 下载 offers a copy of the file where the
// teacher chooses, the pane staying on the file.

#include "coursestudio/ToolBtnViewLogic.h"
#include "coursestudio/windows/ViewHost.h"

#include <wx/panel.h>

class CNodeFile;
class wxButton;
class wxStaticText;
class wxTextCtrl;

class CToolBtnView : public wxPanel {
public:
    enum {
        IDC_VIEW = 1138,
        IDC_EDIT = 1139,
        IDC_SAVE_AS_HTML = 1159,
        IDC_KIND = 1241,
        IDC_FILE_NAME = 1242,
        IDC_COMMENT = 1240
    };

    CToolBtnView(wxWindow* parent, IViewHost& host);

    void ShowNode(CNodeFile* node);

    // The buttons.
    void OnView();
    void OnEdit();
    void SaveAsHtml();
    // 下载 of a file: the save dialog (its folder the one chosen last), then the copy.
    void SaveCopy();

    bool IsOffice() const { return m_logic.Shown().bOffice; }

private:
    void PlaceControls();

    IViewHost& m_host;
    CToolBtnViewLogic m_logic;
    CNodeFile* m_pNode = nullptr;
    wxPanel* m_pBox = nullptr;
    wxStaticText* m_pKind = nullptr;
    wxStaticText* m_pFileName = nullptr;
    wxTextCtrl* m_pComment = nullptr;
    wxButton* m_pView = nullptr;
    wxButton* m_pEdit = nullptr;
    wxButton* m_pSaveAsHtml = nullptr;
};
