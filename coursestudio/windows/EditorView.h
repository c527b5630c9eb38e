#pragma once
// The built-in HTML editor, the right-pane view of a section whose content is a page: a design
// pane (the page in design mode, its scripts kept but not run), a source pane and a preview, with
// tool bars that format, insert and save. Saving copies the page's local and remote resources into
// the section's "res" folder first (CEditorSave).
//
// The main frame shows it as right view kind 1:
//     m_pEditor = new CEditorView(splitter, *this);   // made once, hidden while another view shows
//     m_pEditor->ShowNode(node);                       // ShowRightView(ViewEditor, node)
//     m_pEditor->Leave();                              // the pane switches away
// and asks m_pEditor->CanLeave(true) before it leaves the view, changes the section, closes the
// course or composes it (CanLeave(false) when the course is closed after a failed check: no
// Cancel then). Asking changes nothing but the page's saving: the editing ends only with Leave.
// Ctrl+S in the frame's accelerator table sends ID_SAVE to the view.

#include "coursestudio/windows/TreeViewHost.h"
#include "uikit/CommandId.h"
#include "htmlpane/WebBrowser2Ex.h"

#include <wx/panel.h>

#include <memory>
#include <string>

class CEditorSave;
class CNodeFile;
class wxChoice;
class wxDialog;
class wxNotebook;
class wxTextCtrl;
class wxToolBar;
class wxBookCtrlEvent;

class CEditorView : public wxPanel {
public:
    enum CommandId : int {
        ID_BOLD = Tamrovel::Ui::WxCommandId(32779),
        ID_ITALIC = Tamrovel::Ui::WxCommandId(32780),
        ID_UNDERLINE = Tamrovel::Ui::WxCommandId(32781),
        ID_FORE_COLOR = Tamrovel::Ui::WxCommandId(32782),
        ID_BACK_COLOR = Tamrovel::Ui::WxCommandId(32784),
        ID_FONT_NAME = Tamrovel::Ui::WxCommandId(32785),
        ID_FONT_SIZE = Tamrovel::Ui::WxCommandId(32786),
        ID_JUSTIFY_LEFT = Tamrovel::Ui::WxCommandId(32787),
        ID_JUSTIFY_CENTER = Tamrovel::Ui::WxCommandId(32788),
        ID_JUSTIFY_RIGHT = Tamrovel::Ui::WxCommandId(32789),
        ID_ORDERED_LIST = Tamrovel::Ui::WxCommandId(32829),
        ID_UNORDERED_LIST = Tamrovel::Ui::WxCommandId(32830),
        ID_OUTDENT = Tamrovel::Ui::WxCommandId(32831),
        ID_INDENT = Tamrovel::Ui::WxCommandId(32832),
        ID_SUPERSCRIPT = Tamrovel::Ui::WxCommandId(32833),
        ID_SUBSCRIPT = Tamrovel::Ui::WxCommandId(32834),
        ID_INSERT_PICTURE = Tamrovel::Ui::WxCommandId(32790),
        ID_INSERT_FLASH = Tamrovel::Ui::WxCommandId(32791),
        ID_INSERT_MEDIA = Tamrovel::Ui::WxCommandId(32792),
        ID_INSERT_FILE_LINK = Tamrovel::Ui::WxCommandId(32836),
        ID_INSERT_TABLE = Tamrovel::Ui::WxCommandId(32837),
        ID_EDIT_TABLE = Tamrovel::Ui::WxCommandId(32838),
        ID_INSERT_INPUT = Tamrovel::Ui::WxCommandId(32839),
        ID_INSERT_TEXTAREA = Tamrovel::Ui::WxCommandId(32840),
        ID_INSERT_RADIO = Tamrovel::Ui::WxCommandId(32841),
        ID_INSERT_CHECKBOX = Tamrovel::Ui::WxCommandId(32842),
        ID_INSERT_BUTTON = Tamrovel::Ui::WxCommandId(32843),
        ID_INSERT_MARQUEE = Tamrovel::Ui::WxCommandId(32844),
        ID_INSERT_HR = Tamrovel::Ui::WxCommandId(32845),
        ID_INSERT_BR = Tamrovel::Ui::WxCommandId(32846),
        ID_INSERT_P = Tamrovel::Ui::WxCommandId(32847),
        ID_WEB_LINK = Tamrovel::Ui::WxCommandId(32848),
        ID_INSITE_LINK = Tamrovel::Ui::WxCommandId(32920),
        ID_UNLINK = Tamrovel::Ui::WxCommandId(32849),
        ID_POPUP_HELP = Tamrovel::Ui::WxCommandId(32850),
        ID_HELP_PICTURE = Tamrovel::Ui::WxCommandId(32851),
        ID_CUT = Tamrovel::Ui::WxCommandId(32795),
        ID_COPY = Tamrovel::Ui::WxCommandId(32793),
        ID_PASTE = Tamrovel::Ui::WxCommandId(32796),
        ID_DELETE = Tamrovel::Ui::WxCommandId(32820),
        ID_UNDO = Tamrovel::Ui::WxCommandId(32821),
        ID_REDO = Tamrovel::Ui::WxCommandId(32822),
        ID_SELECT_ALL = Tamrovel::Ui::WxCommandId(32823),
        ID_UNSELECT = Tamrovel::Ui::WxCommandId(32824),
        ID_SET_TEMPLATE = Tamrovel::Ui::WxCommandId(32871),
        ID_CLEAR_CONTENT = Tamrovel::Ui::WxCommandId(32908),
        ID_CLEAR_GARBAGE = Tamrovel::Ui::WxCommandId(32940),
        ID_SAVE = Tamrovel::Ui::WxCommandId(32825),
        ID_QUIT = Tamrovel::Ui::WxCommandId(32826),
    };

    CEditorView(wxWindow* parent, IViewHost& host);
    ~CEditorView() override;

    // Starts editing the section's page on the design pane (a page edited before is let go). The
    // page is within the bound of pages: the tree refuses a larger one before it shows the editor
    // (CBookTreeLogic::EditNodeFile).
    void ShowNode(CNodeFile* node);
    // True when the view may be left; a changed page is offered for saving (Yes/No, and Cancel
    // when canCancel, which keeps the editor). No drops the changes. The page stays in the editor.
    bool CanLeave(bool canCancel);
    // Ends the editing: the panes let go of the page.
    void Leave();
    // 1 saved or nothing to save, 0 not saved (failure or No), -1 cancelled.
    int SaveContent(bool writeBack, bool ask, bool canCancel);
    // The names of the links in "res" the page does not use, left in place, go to linksLeft.
    bool ClearUnusedResources(std::vector<std::string>* linksLeft = nullptr);

    bool GetEditorContent(std::string& html);
    bool SetEditorContent(const std::string& html);
    int GetCurPane() const { return m_nCurPane; }
    // Shows pane 0 design, 1 source, 2 preview as the tab strip does.
    void SelectPane(int pane);
    const std::string& GetPagePath() const { return m_strPagePath; }
    Tamrovel::Control::MFC::CWebBrowser2Ex& GetDesignPane() { return m_wndDesign; }
    Tamrovel::Control::MFC::CWebBrowser2Ex& GetPreviewPane() { return m_wndPreview; }
    wxTextCtrl* GetSourcePane() const { return m_pSource; }
    wxToolBar* GetToolBar(int index) const;
    // Puts the HTML text in at the caret of the design pane; false when nothing was inserted.
    bool InsertSnippet(const std::string& html);

private:
    // The save's copies and downloads on a worker, with a progress box whose Cancel stops them.
    void CopyResourcesWithProgress(CEditorSave& save);
    void CreateToolBars(wxWindow* parent, wxSizer* sizer);
    // The current content as the design pane's document holds it (the source text goes there
    // first while the source pane is current).
    bool ReadContent(std::string& content);
    void SyncSourcePane(bool toSource);
    // The editor goes back to the page as loaded or last saved.
    void DropChanges();
    void ShowPreview();
    void LoadPane(Tamrovel::Control::MFC::CWebBrowser2Ex& pane, const std::string& text);
    void EnableCommands();
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnFontBox(wxCommandEvent& event);
    void RunDocumentCommand(const std::string& name);
    void ChooseColour(bool fore);
    void InsertPicture(bool flash);
    void InsertMedia();
    void InsertFileLink();
    void InsertTable();
    void EditTable();
    void InsertTextSnippet(int id);
    void InsertInSiteLink();
    void SetTemplate();
    void ClearContent();
    bool ReadAddresses(struct PageAddresses& addresses);

    IViewHost& m_host;
    CNodeFile* m_pNode = nullptr;
    wxToolBar* m_pFormatBar = nullptr;
    wxToolBar* m_pInsertBar = nullptr;
    wxToolBar* m_pEditBar = nullptr;
    wxChoice* m_pFontName = nullptr;
    wxChoice* m_pFontSize = nullptr;
    wxNotebook* m_pTab = nullptr;
    wxTextCtrl* m_pSource = nullptr;
    Tamrovel::Control::MFC::CWebBrowser2Ex m_wndDesign;
    Tamrovel::Control::MFC::CWebBrowser2Ex m_wndPreview;
    int m_nCurPane = 0;
    bool m_bSourceCurrent = false;
    bool m_bChangingPane = false;
    unsigned long m_clrFore = 0;
    unsigned long m_clrBack = 0;
    std::string m_strPagePath;
    std::string m_strNodeResourceFolder;
    // The content as loaded or last saved, in the design pane's serialisation: the page counts as
    // changed only when the current content differs from it.
    std::string m_strUnedited;
};
