#pragma once
// The document operations of the browser control: loading and waiting, the body, design mode,
// editing commands, inserting HTML, the selection and its table, and the addresses a page refers
// to. Every operation asks the current page afresh and answers false when there is no page or a
// step fails; outputs stay unchanged then.

#include "htmlpane/DocumentCommands.h"
#include "htmlpane/WebBrowser2.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class wxDialog;

namespace Tamrovel::Control::MFC {

// A frame window of the shown document, as GetSlideFrame hands it out; empty until set.
class CFrameWindowRef {
public:
    CFrameWindowRef() = default;
    CFrameWindowRef(int index, std::string name) : m_nIndex(index), m_strName(std::move(name)) {}
    explicit operator bool() const { return m_nIndex >= 0; }
    int GetIndex() const { return m_nIndex; }
    const std::string& GetName() const { return m_strName; }

private:
    int m_nIndex = -1;
    std::string m_strName;
};

// The file kinds a page can be saved as; SaveAs writes the page's HTML whatever the kind.
enum class SaveType { webPageComplete = 0, webArchive = 1, htmlOnly = 2, textOnly = 3 };

class CWebBrowser2Ex : public CWebBrowser2 {
public:
    CWebBrowser2Ex() = default;
    ~CWebBrowser2Ex() override = default;

    // Navigation and the body.
    // False when the page did not complete within the wait limit (GetWaitExpired says so).
    bool NavigateAndWait(const std::string& url);
    // ShowNotShown, waited for as NavigateAndWait waits.
    bool ShowNotShownAndWait(const std::string& url, const std::string& why);
    bool GetURL(std::string& url);
    bool GetTitle(std::string* title);
    bool GetBrowserBodyInnerHTML(std::string& html);
    bool SetBrowserBodyInnerHTML(const std::string& html);
    bool GetBrowserBodyInnerText(std::string& text);
    bool SetBrowserDesignMode(bool on);
    // Internet Explorer's command names; value is cleared in every case.
    bool ExecuteIHTMLDocumentCmd(const std::string& command, bool showUI, CommandValue& value);
    bool ExecuteIHTMLDocumentCmd(const std::string& command, bool showUI = false)
    {
        CommandValue none;
        return ExecuteIHTMLDocumentCmd(command, showUI, none);
    }
    bool ExecuteScript(const std::string& code);
    bool SetBodyBgColor(const char* value);
    bool InsertBrowserText(const std::string& html);
    // Asks for the file in a save dialog of ours, starting at path, and writes the page there.
    bool SaveAs(SaveType type, const char* path);
    // Writes the page's HTML to the file (through a temporary file and a rename).
    bool SavePageTo(const std::filesystem::path& path);

    // Selection and table editing.
    bool HasSelection();
    bool HasSelectTextRange();
    bool GetSelectedText(std::string* text);
    bool GetSelectedHtml(std::string* html);
    bool HasSelectTable();
    bool GetSelectedTableInfo(int* rows, int* cols, std::string* width, std::string* bgColor, std::string* borderColor,
                              std::string* border, std::string* cellSpacing, std::string* cellPadding);
    bool EditSelectedTable(int rows, int cols, const std::string& width, const std::string& bgColor,
                           const std::string& borderColor, const std::string& border, const std::string& cellSpacing,
                           const std::string& cellPadding);

    // Document queries and address rewrites; the lists are appended to, never emptied.
    bool GetAllImageSrc(std::vector<std::string>& list);
    bool GetAllEmbededSrc(std::vector<std::string>& list);
    bool GetAllMediaSrc(std::vector<std::string>& list);
    bool GetAllAnchorName(std::vector<std::string>& list);
    bool GetAllAnchorHref(std::vector<std::string>& list);
    bool ChangeEmbeddedSrc(const char* oldPrefix, const char* newPrefix);
    bool ChangeMediaPlayerSrc(const char* oldPrefix, const char* newPrefix);
    bool GetSlideFrame(CFrameWindowRef& frame);
    bool GetWindowLocation(const CFrameWindowRef& frame, std::string& url);

    // Asks (a dialog, usually) with the page's selection kept across the asking and put back
    // after it. A dialog that shows a text box takes the X primary selection, which makes WebKit
    // collapse the page's selection to its moving end: every command that asks before it acts on
    // the selection asks through these. ask's answer is handed back.
    bool AskKeepingSelection(const std::function<bool()>& ask);
    int ShowKeepingSelection(wxDialog& dialog);

    // Selects one element of the page as a whole object, as a click on a picture or a table does
    // in design mode; the element is the first that matches the CSS selector.
    bool SelectElement(const std::string& selector);

protected:
    void OnSaveAsCommand() override;

private:
    bool _WaitForComplete();
    bool CallHelpers(const std::string& body, const ScriptArguments& args, CScriptValue* result);
    bool GetScriptText(const std::string& body, std::string& out);
    bool AppendScriptList(const std::string& body, std::vector<std::string>& list);
    bool AskLinkAddress(std::string& url);
    // Notes the page's selection, and puts it back; false when nothing was kept or what was kept
    // has left the page.
    bool KeepSelection();
    bool RestoreSelection();
    // Rewrites the address prefix of the elements (a script expression giving an array), whose
    // address the expression reads and the attribute holds.
    bool RewriteAddresses(const std::string& elements, const std::string& address, const std::string& attribute,
                          const char* oldPrefix, const char* newPrefix);
};

}  // namespace Tamrovel::Control::MFC
