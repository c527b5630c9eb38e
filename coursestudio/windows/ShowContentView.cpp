#include "coursestudio/windows/ShowContentView.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/NodeFile.h"
#include "coursestudio/BookTreeLogic.h"
#include "desktop/DocBridge.h"
#include "promptkit/ThreadStatusDlg.h"
#include "uikit/WxText.h"
#include "foundation/UrlEncoding.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/webview.h>

using Tamrovel::Ui::U8;

using Tamrovel::Control::MFC::CWebBrowser2Ex;

namespace {

constexpr int kBrowserId = 1156;

// A browser window of our own for a section opened in a new window.
class CBrowserFrame : public wxFrame {
public:
    CBrowserFrame(const wxRect& rect, const std::string& url)
        : wxFrame(nullptr, wxID_ANY, U8("课程内容"), rect.GetPosition(), rect.GetSize())
    {
        m_browser.Create("", "", 0, wxRect(wxPoint(0, 0), GetClientSize()), this, kBrowserId);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_browser.GetWebView(), 1, wxEXPAND);
        SetSizer(sizer);
        m_browser.Navigate(url);
    }

private:
    CWebBrowser2Ex m_browser;
};

}  // namespace

CShowContentView::CShowContentView(wxWindow* parent, IViewHost& host) : wxPanel(parent, wxID_ANY), m_host(host)
{
    m_wndBrowser.Create("", "", 0, wxRect(wxPoint(0, 0), GetClientSize()), this, kBrowserId);
    Bind(wxEVT_SIZE, &CShowContentView::OnSize, this);
    Bind(wxEVT_SHOW, &CShowContentView::OnShow, this);
}

std::string CShowContentView::GetContentUrl(const CNodeFile& node)
{
    const std::string path = node.GetContentPath();
    if (path.find("://") != std::string::npos)
        return path;
    return Tamrovel::PathToFileUrl(path);
}

wxRect CShowContentView::GetNewWindowRect(int openType, bool& fullScreen)
{
    fullScreen = openType == OpenFullScreen;
    if (openType == OpenInScreenSizeWindow || fullScreen)
        return wxDisplay(0u).GetClientArea();
    return wxRect(wxDefaultPosition, wxSize(800, 600));
}

void CShowContentView::ShowNode(CNodeFile* node)
{
    if (!node)
        return;
    std::string url = GetContentUrl(*node);
    // A path out of the course or through a link is not read: the pane names it instead, whatever
    // way the section opens.
    if (const std::string why = node->ContentRefusal(); !why.empty()) {
        m_wndBrowser.ShowNotShownAndWait(url, why);
        return;
    }
    const int openType = node->GetDatabase().GetOpenType(node->GetId());
    if (node->GetType() == NodeContentFile && Tamrovel::IsOfficeFile(node->GetContentPath())) {
        // An Office document shows as the page LibreOffice makes of it, as it would be brought in.
        std::filesystem::path page;
        {
            Tamrovel::Dialog::MFC::CThreadStatusDlg status(wxGetTopLevelParent(this));
            status.SetTitle("显示内容");
            page = m_preview.Make(node->GetContentPath(), &status);
        }
        if (page.empty()) {
            ShowFileView(node);
            return;
        }
        url = Tamrovel::PathToFileUrl(page.string());
    }
    if (openType == OpenInContentPane) {
        m_wndBrowser.NavigateAndWait(url);
        // The pane went blank for a file it does not show: the section's file view tells what it is.
        if (!m_wndBrowser.GetNotShownAddress().empty())
            ShowFileView(node);
        return;
    }
    m_wndBrowser.NavigateAndWait("about:blank");
    OpenNewWindow(url, openType);
    // Last: the frame may replace this view by the new-window prompt.
    m_host.ShowRightView(ViewPrompt, node, PromptNewWindow);
}

void CShowContentView::ShowFileView(CNodeFile* node)
{
    // The frame takes it only while this view still shows the section.
    if (node->GetType() == NodeContentFile)
        m_host.ShowRightView(ViewToolBtn, node);
}

void CShowContentView::OpenNewWindow(const std::string& url, int openType)
{
    bool fullScreen = false;
    const wxRect rect = GetNewWindowRect(openType, fullScreen);
    auto* frame = new CBrowserFrame(rect, url);
    frame->Show();
    if (fullScreen)
        frame->ShowFullScreen(true);
    m_newWindow = frame;
}

void CShowContentView::OnSize(wxSizeEvent& event)
{
    if (wxWebView* view = m_wndBrowser.GetWebView())
        view->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
    event.Skip();
}

void CShowContentView::OnShow(wxShowEvent& event)
{
    event.Skip();
    // Not waited for: this runs while the pane switches views, and events handled in a wait could
    // switch it again under the switch. The blank page loads while the view is hidden; the next
    // section shown replaces it, and one the pane cannot show leaves it blank.
    if (!event.IsShown() && m_wndBrowser.IsWindow())
        m_wndBrowser.Navigate("about:blank");
}
