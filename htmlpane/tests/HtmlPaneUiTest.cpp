/*
 * Drives a real pane and its web engine inside a shown frame to test loading, failure notices,
 * character sets, design mode, editing commands, selections, tables, lists of pictures and media,
 * frames and saving. Before each test, the HtmlPane fixture makes a temporary folder and a frame
 * holding the pane. After each test, it destroys the window and the frame and pumps events. Its
 * helpers write a page and wait for it, switch to design mode, run test scripts with named
 * arguments, and read back the body. Two loopback helpers give a server that accepts connections
 * but never answers and a port with no listener, so slow and refused loads need no network.
 */
#include "htmlpane/LinkAddressDlg.h"
#include "htmlpane/WebBrowser2Ex.h"

#include "support/UiTestApp.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace Tamrovel::Control::MFC;
using namespace Tamrovel::Test;
using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps saved bytes, CP936 ones included, exactly as written, so they can be
    // compared with byte strings.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string FileUrl(const std::filesystem::path& path)
{
    return "file://" + path.string();
}

// A server on loopback that takes connections and never answers: a page as slow as can be.
class CSilentServer {
public:
    CSilentServer()
    {
        // Binding to port 0 lets the system pick a free port, which getsockname then reads back.
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // On any failure the port stays 0, which Listening reports. Connections queue in the
        // backlog but are never accepted, so a request to this server is never answered.
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 4) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~CSilentServer()
    {
        if (m_listener >= 0)
            close(m_listener);
    }
    bool Listening() const { return m_port != 0; }
    std::string Url(const std::string& page) const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + page; }
    // Whether a browser has connected: its load has begun.
    bool Connected() const
    {
        // A zero timeout makes this an instant check. The listening socket reads as ready once a
        // connection waits in its queue, and since none is accepted it stays ready.
        pollfd ready{m_listener, POLLIN, 0};
        return poll(&ready, 1, 0) == 1;
    }

private:
    // Stays -1 when socket() fails; the destructor only closes a real descriptor.
    int m_listener = -1;
    // 0 until the whole setup has succeeded; Url and Listening depend on it.
    int m_port = 0;
};

// A port on loopback where nothing listens.
int ClosedPort()
{
    // Binds to port 0 for a free port, then closes the socket, so a connection to that port is
    // refused at once.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

class HtmlPane : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder("htmlpane");
        // The pane is created as child 1036 of a new shown frame. The assertion stops the test
        // early when the frame could not be made.
        m_frame = ShowPaneInFrame(m_pane, "HtmlPane 设计", 1036);
        ASSERT_NE(m_frame, nullptr);
    }

    void TearDown() override
    {
        // The pane's window goes first, while the frame still exists. The pump lets the frame's
        // deferred destruction finish before the next test.
        m_pane.DestroyWindow();
        m_frame->Destroy();
        PumpEvents(50ms);
    }

    // Writes the page into the test's folder and loads it.
    void Load(const std::string& body, const std::string& name = "page.htm", const std::string& head = "")
    {
        const auto path = m_folder / name;
        // Every page declares UTF-8 and has the title T, which tests check through GetTitle.
        WriteFile(path, "<html><head><meta charset=\"utf-8\"><title>T</title>" + head + "</head><body>" + body +
                            "</body></html>");
        // NavigateAndWait ends when the load ends or the wait limit runs out. The assertion then
        // checks that a document exists.
        m_pane.NavigateAndWait(FileUrl(path));
        ASSERT_TRUE(m_pane.GetDocument());
    }

    void LoadForEditing(const std::string& body)
    {
        // As the editor does; before the first page there is no document to switch.
        m_pane.SetPageScripts(false);
        // Design mode is switched on only after the load, on the new document, and the assertion
        // checks that the switch took.
        m_pane.SetBrowserDesignMode(false);
        Load(body);
        ASSERT_TRUE(m_pane.SetBrowserDesignMode(true));
    }

    // Runs a script of the test in the page and hands back its text value.
    std::string Eval(const std::string& body)
    {
        CScriptValue v;
        EXPECT_TRUE(m_pane.CallScript(body, {}, &v)) << body;
        // Only string and boolean results become text, and any other kind yields an empty string.
        // That is why the test scripts return strings or join arrays into one.
        return v.kind == CScriptValue::stringValue ? v.text
               : v.kind == CScriptValue::boolValue ? (v.flag ? "true" : "false")
                                                   : "";
    }

    // Puts a caret (or a text selection) into the first text node under the selector.
    void Caret(const std::string& selector, int start, int end = -1)
    {
        CScriptValue v;
        // The selector and offsets are passed as named script arguments, not spliced into the
        // code. The walk follows first children down to a leaf text node. An end below zero sets
        // the end equal to the start, which makes a caret.
        ASSERT_TRUE(m_pane.CallScript(
            "const el = document.querySelector(sel); let n = el; while (n.firstChild) n = n.firstChild;"
            "const r = document.createRange(); r.setStart(n, start); r.setEnd(n, end < 0 ? start : end);"
            "const s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;",
            {{"sel", selector}, {"start", start}, {"end", end}}, &v));
        ASSERT_TRUE(v.IsTrue());
    }

    std::string Body()
    {
        std::string html;
        EXPECT_TRUE(m_pane.GetBrowserBodyInnerHTML(html));
        return html;
    }

    std::filesystem::path m_folder;
    wxFrame* m_frame = nullptr;
    CWebBrowser2Ex m_pane;
};

}  // namespace

// Works without the fixture, to see the pane before its window exists and after its frame has
// taken the window away.
TEST(HtmlPaneWindow, NoDocumentBeforeTheFirstLoadAndAboutBlankCompletes)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "blank");
    CWebBrowser2Ex pane;
    std::string url = "unchanged";
    EXPECT_FALSE(pane.GetDocument());
    EXPECT_FALSE(pane.GetURL(url));
    // This Create form takes a class name, which can be any text. The second window below is made
    // through the form without it.
    ASSERT_TRUE(pane.Create("any class name", "", 0, wxRect(0, 0, 200, 200), frame, 1042));
    EXPECT_EQ(CWebBrowser2::GetClsid(), "{8856F961-340A-11D0-A96B-00C04FD705A2}");
    EXPECT_TRUE(pane.NavigateAndWait("about:blank"));
    EXPECT_TRUE(pane.GetWaitExpired().empty());
    EXPECT_TRUE(pane.GetDocument());
    // The ready state is complete once the wait has returned true for about:blank.
    EXPECT_EQ(pane.GetReadyState(), CWebBrowser2::READYSTATE_COMPLETE);
    ASSERT_TRUE(pane.GetURL(url));
    EXPECT_EQ(url, "about:blank");

    // The holder may end the window and make it again under the same id.
    pane.DestroyWindow();
    EXPECT_FALSE(pane.GetDocument());
    // After DestroyWindow, the same object makes a new window under the same id and loads again.
    ASSERT_TRUE(pane.Create("", 0, wxRect(0, 0, 200, 200), frame, 1042));
    pane.NavigateAndWait("about:blank");
    EXPECT_TRUE(pane.GetDocument());
    // The frame is destroyed later, so the pane learns of it only while events are pumped.
    // PumpUntil waits up to 5 s for IsWindow to turn false.
    frame->Destroy();
    // The frame took the window with it; the object knows.
    EXPECT_TRUE(PumpUntil([&] { return !pane.IsWindow(); }, 5s));
    // With no window left, GetURL fails rather than asking the view.
    EXPECT_FALSE(pane.GetURL(url));
}

TEST_F(HtmlPane, BodyTitleAndUrl)
{
    Load("<p id=\"a\">课程 <b>内容</b></p>");
    std::string title, text, url;
    ASSERT_TRUE(m_pane.GetTitle(&title));
    EXPECT_EQ(title, "T");
    ASSERT_TRUE(m_pane.GetURL(url));
    EXPECT_EQ(url, FileUrl(m_folder / "page.htm"));
    EXPECT_EQ(Body(), "<p id=\"a\">课程 <b>内容</b></p>");
    ASSERT_TRUE(m_pane.GetBrowserBodyInnerText(text));
    EXPECT_EQ(text, "课程 内容");
    ASSERT_TRUE(m_pane.SetBrowserBodyInnerHTML("<i>新</i>"));
    EXPECT_EQ(Body(), "<i>新</i>");
    // Given a file name, SetBodyBgColor writes the body's background attribute, which Eval reads
    // back.
    ASSERT_TRUE(m_pane.SetBodyBgColor("bg.gif"));
    EXPECT_EQ(Eval("return document.body.getAttribute('background');"), "bg.gif");
}

// A page that cannot be loaded, from a file or from a server, shows our notice in Chinese, not
// the engine's English one, in a browsing pane and in a design pane; the wait ends with it.
TEST_F(HtmlPane, AFailedLoadShowsOurNoticeAndEndsTheWait)
{
    Load("<p>before</p>");
    // The folder name holds a space and Chinese text, so the notice must decode the address to
    // show the path readably.
    const std::string missing = FileUrl(m_folder / "课件 一" / "ppt.htm");
    // A refused connection fails quickly, unlike the silent server.
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/a.htm";
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design pane" : "browsing pane");
        // Turning page scripts off is what makes this a design pane. The notice must appear either
        // way.
        m_pane.SetPageScripts(!design);
        for (const std::string& address : {missing, refused}) {
            SCOPED_TRACE(address);
            // The limit is generous because the wait must end with the notice, not at the limit.
            m_pane.SetWaitLimit(20s);
            EXPECT_TRUE(m_pane.NavigateAndWait(address)) << m_pane.GetWaitExpired();
            EXPECT_FALSE(m_pane.GetBusy());
            std::string title, text;
            ASSERT_TRUE(m_pane.GetTitle(&title));
            EXPECT_EQ(title, "无法显示网页");
            ASSERT_TRUE(m_pane.GetBrowserBodyInnerText(text));
            EXPECT_NE(text.find("网页不存在，或者暂时无法打开"), std::string::npos) << text;
            // Searching for rror matches both Error and error, which catches the engine's own
            // English message.
            EXPECT_EQ(text.find("rror"), std::string::npos) << "the engine's own error text: " << text;
            // The pane's address stays the one that failed.
            EXPECT_EQ(m_pane.GetLocationURL().substr(0, 7), address.substr(0, 7));
        }
    }
    // The file's own path, readable.
    m_pane.SetPageScripts(true);
    m_pane.NavigateAndWait(missing);
    std::string text;
    ASSERT_TRUE(m_pane.GetBrowserBodyInnerText(text));
    // The notice names the missing file by its plain path, with the space and Chinese folder name
    // readable.
    EXPECT_NE(text.find((m_folder / "课件 一" / "ppt.htm").string()), std::string::npos) << text;
    // The screenshot records the notice as shown in the frame.
    EXPECT_TRUE(SaveWindowScreenshot(m_frame,
                                     std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" / "HtmlPaneLoadError.png"));
    // A later page loads as ever.
    Load("<p>after</p>");
    EXPECT_EQ(Body(), "<p>after</p>");
}

// A file the engine does not show, asked for as a page (where a browser would offer to download
// it), leaves the pane blank rather than on the page before it and tells its address; the next
// page loads as ever.
TEST_F(HtmlPane, AFileTheEngineDoesNotShowLeavesThePaneBlank)
{
    Load("<p>before</p>");
    const auto archive = m_folder / "资料.zip";
    // The file holds 22 bytes, four given and eighteen zero, under a .zip name, which is of a type
    // the engine does not show as a page.
    WriteFile(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    m_pane.SetWaitLimit(20s);
    EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(archive))) << m_pane.GetWaitExpired();
    EXPECT_FALSE(m_pane.GetBusy());
    // GetNotShownAddress keeps the address that was not shown, and the pane itself sits on
    // about:blank with an empty body.
    EXPECT_NE(m_pane.GetNotShownAddress().find(".zip"), std::string::npos) << m_pane.GetNotShownAddress();
    EXPECT_EQ(m_pane.GetLocationURL(), "about:blank");
    EXPECT_EQ(Body(), "");
    Load("<p>after</p>");
    // The next successful load clears the remembered address.
    EXPECT_TRUE(m_pane.GetNotShownAddress().empty());
    EXPECT_EQ(Body(), "<p>after</p>");
}

TEST_F(HtmlPane, APageThatNeverArrivesEndsTheWaitAtItsLimit)
{
    const CSilentServer server;
    ASSERT_TRUE(server.Listening());
    const std::string url = server.Url("slow.htm");

    Load("<p>before</p>");
    // A limit of 1 s against a server that never answers: the wait must end false, with the
    // address in GetWaitExpired, and the load stays busy.
    m_pane.SetWaitLimit(1s);
    EXPECT_FALSE(m_pane.NavigateAndWait(url));
    EXPECT_NE(m_pane.GetWaitExpired().find(url), std::string::npos) << m_pane.GetWaitExpired();
    EXPECT_TRUE(m_pane.GetBusy());
    m_pane.Stop();
    // Busy clears only once the engine has reported the stop, hence the pump of up to 10 s.
    EXPECT_TRUE(PumpUntil([&] { return !m_pane.GetBusy(); }, 10s));
}

// Each load is followed by the engine's own events: a load that a newer one cuts short, before
// it began or while it runs, neither keeps the pane busy nor ends the newer one's wait early.
TEST_F(HtmlPane, ALoadCutShortByTheNextOneNeitherHoldsNorEndsLaterWaits)
{
    WriteFile(m_folder / "a.htm", "<html><body><p>a</p></body></html>");
    WriteFile(m_folder / "b.htm", "<html><body><p>b</p></body></html>");
    Load("<p>first</p>");
    m_pane.SetWaitLimit(10s);

    // Two in a row: the first never begins.
    m_pane.Navigate(FileUrl(m_folder / "a.htm"));
    // The wait must end with b's own completion, not wait on a load that never started, and the
    // pane must not stay busy.
    EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "b.htm"))) << m_pane.GetWaitExpired();
    EXPECT_FALSE(m_pane.GetBusy());
    EXPECT_EQ(Body(), "<p>b</p>");
    EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "a.htm"))) << m_pane.GetWaitExpired();
    EXPECT_EQ(Body(), "<p>a</p>");

    // A slow page that has begun, then another page: the slow one's end (cancelled) does not end
    // the wait for the other, which is shown when the wait returns.
    const CSilentServer server;
    ASSERT_TRUE(server.Listening());
    m_pane.Navigate(server.Url("slow.htm"));
    // Waiting for the connection makes sure the slow load has begun, so that its later
    // cancellation is the case under test.
    ASSERT_TRUE(PumpUntil([&] { return server.Connected(); }, 10s));
    EXPECT_TRUE(m_pane.GetBusy());
    EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "b.htm"))) << m_pane.GetWaitExpired();
    EXPECT_FALSE(m_pane.GetBusy());
    EXPECT_EQ(Body(), "<p>b</p>");

    // A page that fails, at once followed by another: the failure's notice does not take the
    // other's place.
    m_pane.Navigate(FileUrl(m_folder / "missing.htm"));
    // The failed page's notice must not replace a's body once the wait returns.
    EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "a.htm"))) << m_pane.GetWaitExpired();
    EXPECT_EQ(Body(), "<p>a</p>");

    // Later waits end as ever.
    EXPECT_TRUE(m_pane.NavigateAndWait("about:blank")) << m_pane.GetWaitExpired();
    EXPECT_FALSE(m_pane.GetBusy());
}

// Pages and text files read as their bytes say, in a browsing and in a design pane: a declared
// character set wins; without one, UTF-8 bytes (marked or not) read as UTF-8 and others as CP936,
// as on Chinese Windows.
TEST_F(HtmlPane, PagesAndTextFilesReadInTheCharacterSetTheirBytesTell)
{
    const std::string text = "课程简介";
    const std::string cp936 = "\xBF\xCE\xB3\xCC\xBC\xF2\xBD\xE9";  // 课程简介
    const std::string mark = "\xEF\xBB\xBF";
    // Each file tests one rule. Undeclared CP936 bytes appear in a page and in a text file. A
    // UTF-8 declaration is tested, and so is a gb2312 declaration over CP936 bytes. Undeclared
    // UTF-8 appears in a page and a text file, as does UTF-8 starting with a byte order mark.
    const std::pair<const char*, std::string> files[] = {
        {"plain.htm", "<html><head><title>t</title></head><body><p>" + cp936 + "</p></body></html>"},
        {"notes.txt", cp936 + "\r\n"},
        {"utf8.htm", "<html><head><meta charset=\"utf-8\"></head><body><p>" + text + "</p></body></html>"},
        {"gb.htm", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                   "</head><body><p>" +
                       cp936 + "</p></body></html>"},
        {"undeclared.htm", "<html><head><title>t</title></head><body><p>" + text + "</p></body></html>"},
        {"undeclared.txt", text + "\n"},
        {"marked.htm", mark + "<p>" + text + "</p>"},
        {"marked.txt", mark + text},
    };
    for (const auto& [name, bytes] : files)
        WriteFile(m_folder / name, bytes);
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design pane" : "browsing pane");
        m_pane.SetPageScripts(!design);
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / name))) << m_pane.GetWaitExpired();
            std::string shown;
            ASSERT_TRUE(m_pane.GetBrowserBodyInnerText(shown));
            // Trailing CR and LF are cut before comparing. For text plus \r\n, find_last_not_of
            // gives the last byte of the text, and +1 gives the text's length.
            EXPECT_EQ(shown.substr(0, shown.find_last_not_of("\r\n") + 1), text);
        }
        // A reload reads the file again the same way.
        ASSERT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "undeclared.htm")));
        // The body is changed first, so the pump can tell when the reload has replaced it.
        ASSERT_TRUE(m_pane.SetBrowserBodyInnerHTML("changed"));
        m_pane.Refresh();
        std::string shown;
        EXPECT_TRUE(PumpUntil(
            [&] {
                // Both conditions are needed: the load must be complete, and the body must no
                // longer be the changed one.
                return m_pane.GetReadyState() == CWebBrowser2::READYSTATE_COMPLETE &&
                       m_pane.GetBrowserBodyInnerText(shown) && shown != "changed";
            },
            20s));
        EXPECT_EQ(shown, text);
        // A jump within the page keeps it as it was read.
        m_pane.SetWaitLimit(5s);
        // A jump to #end in the same page must end the wait within 5 s and leave the text as first
        // read.
        EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "undeclared.htm") + "#end")) << m_pane.GetWaitExpired();
        ASSERT_TRUE(m_pane.GetBrowserBodyInnerText(shown));
        EXPECT_EQ(shown, text);
    }
    m_pane.SetPageScripts(true);
}

TEST_F(HtmlPane, AJumpToAnAnchorOfThePageCompletes)
{
    // The address is given as the caller spells it; the page reports it escaped.
    Load("<p>top</p><a name=\"end\">end</a>", "页面.htm");
    m_pane.SetWaitLimit(3s);
    // The wait must see the jump complete even though the page reports its address in another
    // spelling.
    EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "页面.htm") + "#end")) << m_pane.GetWaitExpired();
    EXPECT_FALSE(m_pane.GetBusy());
    EXPECT_EQ(m_pane.GetReadyState(), CWebBrowser2::READYSTATE_COMPLETE);
    // Later loads are waited for as before.
    EXPECT_TRUE(m_pane.NavigateAndWait("about:blank")) << m_pane.GetWaitExpired();
    EXPECT_TRUE(m_pane.NavigateAndWait(FileUrl(m_folder / "页面.htm"))) << m_pane.GetWaitExpired();
}

TEST_F(HtmlPane, LocalPathsLoadAsFiles)
{
    WriteFile(m_folder / "local.htm", "<html><body>x</body></html>");
    // A bare path without a scheme is given, and the pane turns it into a file URL.
    m_pane.NavigateAndWait((m_folder / "local.htm").string());
    std::string url;
    ASSERT_TRUE(m_pane.GetURL(url));
    EXPECT_EQ(url, FileUrl(m_folder / "local.htm"));
}

TEST_F(HtmlPane, DesignModeSwitchesAndOffWithoutDesignModeSucceeds)
{
    Load("<p>x</p>");
    // Switching design mode off when it was never on still reports success.
    EXPECT_TRUE(m_pane.SetBrowserDesignMode(false));
    EXPECT_EQ(Eval("return document.designMode;"), "off");
    EXPECT_TRUE(m_pane.SetBrowserDesignMode(true));
    EXPECT_EQ(Eval("return document.designMode;"), "on");
    EXPECT_TRUE(m_pane.SetBrowserDesignMode(false));
    EXPECT_EQ(Eval("return document.designMode;"), "off");
}

TEST_F(HtmlPane, PageScriptsStayOffInTheDesignPaneButOurScriptsRun)
{
    // The page tries three ways to run its own code: an inline click handler, a javascript: link
    // and a script element.
    LoadForEditing("<p id=\"p\" onclick=\"document.title = 'clicked'\">x</p>"
                   "<a href=\"javascript:void(document.title = 'link')\">j</a><script>document.title = 'ran';</script>");
    std::string title;
    ASSERT_TRUE(m_pane.GetTitle(&title));
    EXPECT_EQ(title, "T");
    EXPECT_TRUE(m_pane.ExecuteScript("document.getElementById('p').setAttribute('data-x', '1');"));
    EXPECT_EQ(Eval("return document.getElementById('p').getAttribute('data-x');"), "1");
    // ExecuteScript reports false when the code does not parse.
    EXPECT_FALSE(m_pane.ExecuteScript("this is not a script ("));
    // Nothing of the page's scripts is lost from the document, and nothing of them ran.
    EXPECT_EQ(Body(), "<p id=\"p\" onclick=\"document.title = 'clicked'\" data-x=\"1\">x</p>"
                      "<a href=\"javascript:void(document.title = 'link')\">j</a>"
                      "<script>document.title = 'ran';</script>");
    // A scripted click would fire the onclick handler if page scripts ran. The title staying T
    // shows they did not.
    Eval("document.getElementById('p').click(); return '';");
    ASSERT_TRUE(m_pane.GetTitle(&title));
    EXPECT_EQ(title, "T");
    std::string url;
    ASSERT_TRUE(m_pane.GetURL(url));
    EXPECT_EQ(url, FileUrl(m_folder / "page.htm"));
    // The saved file must not carry the no-scripts policy tag that the pane put into the page, yet
    // it must keep the page's own script.
    ASSERT_TRUE(m_pane.SavePageTo(m_folder / "saved.htm"));
    const std::string saved = ReadFile(m_folder / "saved.htm");
    EXPECT_EQ(saved.find(kNoScriptsPolicyId), std::string::npos) << saved;
    EXPECT_NE(saved.find("<script>document.title = 'ran';</script>"), std::string::npos) << saved;
}

TEST_F(HtmlPane, PageScriptsStayOffWhenTheDesignPaneReloads)
{
    LoadForEditing("<p>x</p><script>document.title = 'ran';</script>");
    m_pane.Refresh();
    // A reload in the design pane must keep page scripts off. The title staying T shows that the
    // script element did not run.
    ASSERT_TRUE(PumpUntil([&] { return m_pane.GetReadyState() == CWebBrowser2::READYSTATE_COMPLETE; }, 20s));
    std::string title;
    ASSERT_TRUE(m_pane.GetTitle(&title));
    EXPECT_EQ(title, "T");
    EXPECT_EQ(Body(), "<p>x</p><script>document.title = 'ran';</script>");
}

TEST_F(HtmlPane, PageScriptsRunInABrowsingPane)
{
    Load("<p>x</p><script>function hello() { document.title = 'hello'; }</script>");
    // With page scripts on, our script can call a function that the page defined.
    EXPECT_TRUE(m_pane.ExecuteScript("hello();"));
    std::string title;
    ASSERT_TRUE(m_pane.GetTitle(&title));
    EXPECT_EQ(title, "hello");
}

TEST_F(HtmlPane, DocumentCommandsRunOnTheSelection)
{
    LoadForEditing("<p id=\"p\">abcdef</p>");
    // Selects bc, offsets 1 to 3, so bold wraps exactly those two letters.
    Caret("#p", 1, 3);
    CommandValue none;
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("bold", false, none));
    EXPECT_EQ(Body(), "<p id=\"p\">a<b>bc</b>def</p>");

    Caret("#p", 0, 1);
    // As a blue-green-red number, 0x0000FF is red, so the font tag gets #ff0000.
    CommandValue red = 0x0000FFL;
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("ForeColor", false, red));
    // The value is reset to empty after the call, both on success here and on failure below.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(red));
    EXPECT_EQ(Body(), "<p id=\"p\"><font color=\"#ff0000\">a</font><b>bc</b>def</p>");

    CommandValue unknown = std::string("x");
    EXPECT_FALSE(m_pane.ExecuteIHTMLDocumentCmd("NoSuchCommand", false, unknown));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(unknown));
}

TEST_F(HtmlPane, FormFieldCommandsAndUnselect)
{
    LoadForEditing("<p id=\"p\">ab</p>");
    Caret("#p", 1);
    CommandValue id = std::string("name");
    // A string value becomes the new field's id.
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("InsertInputText", false, id));
    EXPECT_EQ(Body(), "<p id=\"p\">a<input type=\"text\" id=\"name\">b</p>");
    // The caret is left after the inserted field, so the text area lands right before b.
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("InsertTextArea"));
    EXPECT_NE(Body().find("<textarea></textarea>b"), std::string::npos) << Body();

    Caret("#p", 0, 1);
    EXPECT_TRUE(m_pane.HasSelection());
    // UnSelect turns a range selection into none, which HasSelection reports.
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("UnSelect"));
    EXPECT_FALSE(m_pane.HasSelection());
}

TEST_F(HtmlPane, CreateLinkAsksForTheAddressWithItsUserInterface)
{
    LoadForEditing("<p id=\"p\">link</p><p id=\"q\">x</p>");
    Caret("#p", 0, 4);
    std::string caption;
    // The hook answers the next dialog in place of a user. It reads the caption, writes the
    // address field, and returns wxID_OK as the dialog's result.
    CDialogHook answer(wxID_OK, [&](wxDialog* dialog) {
        caption = dialog->GetTitle().utf8_string();
        static_cast<CLinkAddressDlg*>(dialog)->m_strUrl = "http://example.org/";
        return static_cast<int>(wxID_OK);
    });
    // The true argument makes CreateLink ask for the address through its dialog.
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("CreateLink", true));
    EXPECT_EQ(caption, "超级链接");
    EXPECT_EQ(Body(), "<p id=\"p\"><a href=\"http://example.org/\">link</a></p><p id=\"q\">x</p>");

    // Without a selection the address goes in at the caret as the link's text.
    Caret("#q", 1);
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("CreateLink", true));
    EXPECT_EQ(Body(), "<p id=\"p\"><a href=\"http://example.org/\">link</a></p>"
                      "<p id=\"q\">x<a href=\"http://example.org/\">http://example.org/</a></p>");
}

// The dialog shown as the teacher sees it: its line takes the X primary selection when it selects
// its preset text, which makes WebKit collapse the page's selection; the link still wraps what was
// selected, and the label shows its mnemonic underlined.
TEST_F(HtmlPane, TheShownLinkDialogLeavesTheSelectionToLink)
{
    LoadForEditing("<p id=\"p\">去课程简介</p>");
    m_frame->Raise();
    // The frame must be the active window, so that the simulated mouse and keys reach the page.
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsActive(); }, 10s));
    // A click right of the line puts the caret at its end; Shift+Home selects the line and leaves
    // the selection's moving end at its start.
    CScriptValue line;
    // The point 10 px left of the paragraph's right edge, at half its height, lies on the line.
    // The coordinates come back as an array of two strings.
    ASSERT_TRUE(m_pane.CallScript("const r = document.getElementById('p').getBoundingClientRect();"
                                  "return [String(Math.round(r.right - 10)), String(Math.round(r.top + r.height / 2))];",
                                  {}, &line));
    ASSERT_EQ(line.items.size(), 2u);
    wxUIActionSimulator user;
    user.MouseMove(
        m_pane.GetWebView()->ClientToScreen(wxPoint(std::stoi(line.items[0].text), std::stoi(line.items[1].text))));
    user.MouseClick();
    PumpEvents(500ms);
    // Shift+Home selects from the caret at the line's end back to its start.
    ASSERT_TRUE(user.Char(WXK_HOME, wxMOD_SHIFT));
    std::string selected;
    ASSERT_TRUE(PumpUntil([&] { return m_pane.GetSelectedText(&selected) && selected == "去课程简介"; }, 10s))
        << selected;
    std::vector<std::string> ampersands;
    std::string label;
    bool shown = false;
    // Returning wxID_NONE leaves the dialog to run. CallAfter queues the checks to run once it is
    // up, and they end by clicking OK.
    CDialogHook answer(wxID_OK, [&](wxDialog* dialog) {
        dialog->CallAfter([&, dialog] {
            shown = PumpUntilShownOnScreen(dialog, dialog->GetSize());
            auto* line = dialog->FindWindow(CLinkAddressDlg::IDC_URL);
            PumpUntil([&] { return line && line->HasFocus(); }, 10s);
            PumpEvents(500ms);
            // ShownAmpersands gives the ampersands that are shown as text, and the list must be
            // empty.
            ampersands = ShownAmpersands(dialog);
            for (wxWindow* child : dialog->GetChildren())
                if (child->IsKindOf(wxCLASSINFO(wxStaticText)))
                    label = ShownText(child);
            SaveWindowScreenshot(dialog,
                                 std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" / "HtmlPaneLinkDialog.png");
            static_cast<wxTextCtrl*>(line)->SetValue("http://example.org/ds");
            Click(dialog, wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("CreateLink", true));
    EXPECT_TRUE(shown);
    EXPECT_EQ(label, "URL(U):");
    EXPECT_TRUE(ampersands.empty()) << ampersands.front();
    EXPECT_EQ(Body(), "<p id=\"p\"><a href=\"http://example.org/ds\">去课程简介</a></p>");
}

// A block goes in between paragraphs: the paragraph and the formatting at the caret are split
// around it (a half left empty goes), so that the page reads back as it was drawn; what is no block
// stays in the line.
TEST_F(HtmlPane, ABlockGoesInBetweenParagraphsOutOfTheLinesFormatting)
{
    const std::string line = "<p id=\"t\"><b><font color=\"#ff0000\" size=\"6\">红色标题</font></b></p>";
    const std::string table = "<table border=\"1\"><tbody><tr><td>&nbsp;</td></tr></tbody></table>";
    struct Case {
        const char* what;
        std::string body;
        int caret;  // in the first text of #t
        std::string html;
        std::string expected;
    };
    // At caret 2 the line is split. 红色 stays in #t with its b and font tags, the table follows,
    // and 标题 goes into a new paragraph with the same tags. At offset 0 or 4 the empty half is
    // dropped, so the table goes only before or after the line.
    const Case cases[] = {
        {"at the end of the line", line + "<p>下一行</p>", 4, table, line + table + "<p>下一行</p>"},
        {"inside the line", line, 2, table,
         "<p id=\"t\"><b><font color=\"#ff0000\" size=\"6\">红色</font></b></p>" + table +
             "<p><b><font color=\"#ff0000\" size=\"6\">标题</font></b></p>"},
        {"at its start", line, 0, table, table + line},
        {"formatting without a paragraph", "<b id=\"t\">粗体文字</b>", 2, "<p>段落</p>",
         "<b id=\"t\">粗体</b><p>段落</p><b>文字</b>"},
        {"a paragraph in a cell", "<table><tbody><tr><td><p id=\"t\">格中</p></td></tr></tbody></table>", 1, table,
         "<table><tbody><tr><td><p id=\"t\">格</p>" + table + "<p>中</p></td></tr></tbody></table>"},
        {"no block", line, 2, "<b>插入</b>",
         "<p id=\"t\"><b><font color=\"#ff0000\" size=\"6\">红色<b>插入</b>标题</font></b></p>"},
    };
    for (const Case& c : cases) {
        // Each case loads a fresh page, so one insertion does not carry into the next.
        LoadForEditing(c.body);
        Caret("#t", c.caret);
        ASSERT_TRUE(m_pane.InsertBrowserText(c.html)) << c.what;
        EXPECT_EQ(Body(), c.expected) << c.what;
    }

    // A picture selected in the line is replaced by the table outside the line.
    LoadForEditing("<p id=\"t\"><font color=\"#ff0000\">红<img id=\"i\" src=\"i.png\">色</font></p>");
    // SelectElement selects the picture as one object, which the table then replaces.
    ASSERT_TRUE(m_pane.SelectElement("#i"));
    ASSERT_TRUE(m_pane.InsertBrowserText(table));
    EXPECT_EQ(Body(),
              "<p id=\"t\"><font color=\"#ff0000\">红</font></p>" + table + "<p><font color=\"#ff0000\">色</font></p>");
}

TEST_F(HtmlPane, InsertBrowserTextAtCaretOverControlAndAtTheEnd)
{
    LoadForEditing("<p id=\"p\">abcd</p><img id=\"old\" src=\"old.png\"><p>z</p>");
    Caret("#p", 2);
    EXPECT_TRUE(m_pane.InsertBrowserText("<b>插入</b>"));
    EXPECT_EQ(Eval("return document.getElementById('p').innerHTML;"), "ab<b>插入</b>cd");

    // A click on the picture selects it whole; the HTML replaces it.
    EXPECT_EQ(Eval("document.getElementById('old').dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));"
                   "return 'clicked';"),
              "clicked");
    EXPECT_TRUE(m_pane.HasSelection());
    EXPECT_TRUE(m_pane.InsertBrowserText("<img id=\"new\" src=\"new.png\">"));
    EXPECT_EQ(Eval("return String(!!document.getElementById('new') && !document.getElementById('old'));"), "true");

    // With no selection at all, the HTML goes at the end of the body.
    Eval("getSelection().removeAllRanges(); return '';");
    EXPECT_TRUE(m_pane.InsertBrowserText("<hr id=\"end\">"));
    EXPECT_EQ(Eval("return document.body.lastElementChild.id;"), "end");
}

TEST_F(HtmlPane, AClickOnAPictureSelectsItWhole)
{
    LoadForEditing("<p id=\"p\">text</p><img id=\"i\" src=\"i.png\" width=\"120\" height=\"80\" "
                   "style=\"border: 1px solid black\">");
    // The pause lets the picture be laid out before its box is measured.
    PumpEvents(300ms);
    CScriptValue box;
    ASSERT_TRUE(
        m_pane.CallScript("const r = document.getElementById('i').getBoundingClientRect();"
                          "return [String(Math.round(r.left + r.width / 2)), String(Math.round(r.top + r.height / 2))];",
                          {}, &box));
    ASSERT_EQ(box.items.size(), 2u);
    const wxPoint inside = m_pane.GetWebView()->ClientToScreen(
        wxPoint(std::stoi(box.items[0].text), std::stoi(box.items[1].text)));
    wxUIActionSimulator mouse;
    mouse.MouseMove(inside);
    mouse.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return m_pane.HasSelection(); }, 5s));
    // A picture selected as an object is not a text range.
    EXPECT_FALSE(m_pane.HasSelectTextRange());
    std::string html;
    ASSERT_TRUE(m_pane.GetSelectedHtml(&html));
    // rfind with position 0 tests that the selected HTML starts with the image tag.
    EXPECT_EQ(html.rfind("<img id=\"i\"", 0), 0u) << html;
}

TEST_F(HtmlPane, SelectionKinds)
{
    LoadForEditing("<p id=\"p\">abc<b>de</b></p><img id=\"i\" src=\"i.png\" alt=\"pic\">");
    Caret("#p", 1);
    // A collapsed caret counts as a text range but not as a selection, and its text is empty.
    EXPECT_FALSE(m_pane.HasSelection());
    EXPECT_TRUE(m_pane.HasSelectTextRange());
    std::string text = "unchanged", html;
    ASSERT_TRUE(m_pane.GetSelectedText(&text));
    EXPECT_EQ(text, "");

    // The range runs from after a into the bold element, ending after its d.
    Eval("const p = document.getElementById('p'); const r = document.createRange();"
         "r.setStart(p.firstChild, 1); r.setEnd(p.lastChild.firstChild, 1);"
         "getSelection().removeAllRanges(); getSelection().addRange(r); return '';");
    EXPECT_TRUE(m_pane.HasSelection());
    ASSERT_TRUE(m_pane.GetSelectedText(&text));
    EXPECT_EQ(text, "bcd");
    ASSERT_TRUE(m_pane.GetSelectedHtml(&html));
    // The selected HTML keeps the b element that the range ends in.
    EXPECT_EQ(html, "bc<b>d</b>");

    ASSERT_TRUE(m_pane.SelectElement("#i"));
    EXPECT_TRUE(m_pane.HasSelection());
    EXPECT_FALSE(m_pane.HasSelectTextRange());
    ASSERT_TRUE(m_pane.GetSelectedHtml(&html));
    EXPECT_EQ(html, "<img id=\"i\" src=\"i.png\" alt=\"pic\">");
    ASSERT_TRUE(m_pane.GetSelectedText(&text));
    EXPECT_EQ(text, "");

    // Moving the caret elsewhere ends the object selection.
    Caret("#p", 2);
    EXPECT_TRUE(m_pane.HasSelectTextRange());
}

// The selection is put back after the asking however the asking ends: with an answer, or with
// an exception out of its dialog. The asking collapses it, as a dialog's text box does.
TEST_F(HtmlPane, TheSelectionComesBackAfterAskingEvenWhenTheDialogThrows)
{
    LoadForEditing("<p id=\"p\">abcdef</p>");
    for (const bool throws : {false, true}) {
        Caret("#p", 1, 4);
        // The asking collapses the selection, as a dialog's text box would, and then either throws
        // or answers false.
        const auto ask = [&] {
            Eval("getSelection().collapseToEnd(); return '';");
            if (throws)
                throw std::runtime_error("the dialog failed");
            return false;
        };
        if (throws)
            EXPECT_THROW(m_pane.AskKeepingSelection(ask), std::runtime_error);
        else
            EXPECT_FALSE(m_pane.AskKeepingSelection(ask));
        std::string text;
        ASSERT_TRUE(m_pane.GetSelectedText(&text));
        // Offsets 1 to 4 of abcdef give bcd, both after an answer and after an exception.
        EXPECT_EQ(text, "bcd") << (throws ? "after the exception" : "after the answer");
    }
}

TEST_F(HtmlPane, TableOfTheSelectionIsTheInnermost)
{
    LoadForEditing("<table id=\"outer\" border=\"1\"><tr><td>"
                   "<table id=\"inner\" width=\"200\" bgcolor=\"#ffffff\" bordercolor=\"red\" border=\"2\" "
                   "cellspacing=\"3\" cellpadding=\"4\"><tr><td id=\"c\">x</td><td>y</td></tr></table>"
                   "</td></tr></table><p id=\"out\">none</p>");
    Caret("#out", 1);
    EXPECT_FALSE(m_pane.HasSelectTable());
    int rows = -1, cols = -1;
    std::string w = "u", bg = "u", bc = "u", b = "u", cs = "u", cp = "u";
    // Outside any table, the call fails and leaves every out value untouched.
    EXPECT_FALSE(m_pane.GetSelectedTableInfo(&rows, &cols, &w, &bg, &bc, &b, &cs, &cp));
    EXPECT_EQ(rows, -1);
    EXPECT_EQ(w, "u");

    // A caret in a cell of the inner table picks that table, not the one around it.
    Caret("#c", 0);
    EXPECT_TRUE(m_pane.HasSelectTable());
    ASSERT_TRUE(m_pane.GetSelectedTableInfo(&rows, &cols, &w, &bg, &bc, &b, &cs, &cp));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ((std::vector<std::string>{w, bg, bc, b, cs, cp}),
              (std::vector<std::string>{"200", "#ffffff", "red", "2", "3", "4"}));

    // The last value read back checks that the outer table kept its one row.
    ASSERT_TRUE(m_pane.EditSelectedTable(2, 3, "300", "#eeeeee", "blue", "1", "0", "5"));
    EXPECT_EQ(Eval("const t = document.getElementById('inner');"
                   "return [t.rows.length, t.rows[0].cells.length, t.rows[1].cells.length, t.style.width,"
                   "t.getAttribute('bgcolor'), t.getAttribute('bordercolor'), t.getAttribute('border'),"
                   "t.getAttribute('cellspacing'), t.getAttribute('cellpadding'),"
                   "document.getElementById('outer').rows.length].join('|');"),
              "2|3|3|300px|#eeeeee|blue|1|0|5|1");
    // The width goes into the style; the attribute still answers.
    ASSERT_TRUE(m_pane.GetSelectedTableInfo(&rows, &cols, &w, &bg, &bc, &b, &cs, &cp));
    // The width goes into the style as 300px, while the width attribute still answers 200.
    EXPECT_EQ(w, "200");
}

TEST_F(HtmlPane, TableGrowsShrinksToNothingAndGrowsAgain)
{
    LoadForEditing("<table id=\"t\"><tr bgcolor=\"#111111\"><td>a</td></tr>"
                   "<tr bgcolor=\"#222222\"><td>b</td><td>c</td><td>d</td></tr></table>");
    // The table selected as an object counts too. The column count, 3, comes from its longest row.
    ASSERT_TRUE(m_pane.SelectElement("#t"));
    int rows = 0, cols = 0;
    ASSERT_TRUE(m_pane.GetSelectedTableInfo(&rows, &cols, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);

    // New rows copy the last row's colour and take the column count from before the column change;
    // a new column goes to every row, so the rows keep their differences.
    ASSERT_TRUE(m_pane.EditSelectedTable(3, 4, "", "", "", "", "", ""));
    EXPECT_EQ(Eval("const t = document.getElementById('t');"
                   "return Array.from(t.rows, r => r.cells.length + ':' + r.getAttribute('bgcolor')).join(' ');"),
              "2:#111111 4:#222222 4:#222222");
    // New cells hold a non-breaking space.
    EXPECT_EQ(Eval("return document.getElementById('t').rows[2].cells[0].innerHTML;"), "&nbsp;");

    ASSERT_TRUE(m_pane.EditSelectedTable(0, 4, "", "", "", "", "", ""));
    EXPECT_EQ(Eval("return String(document.getElementById('t').rows.length);"), "0");
    // A table emptied to no rows can grow again, and the percentage width goes into the style.
    ASSERT_TRUE(m_pane.EditSelectedTable(2, 2, "50%", "", "", "", "", ""));
    EXPECT_EQ(Eval("const t = document.getElementById('t');"
                   "return Array.from(t.rows, r => String(r.cells.length)).join(' ') + '|' + t.style.width;"),
              "2 2|50%");

    // A negative row count is refused.
    EXPECT_FALSE(m_pane.EditSelectedTable(-1, 2, "", "", "", "", "", ""));
}

TEST_F(HtmlPane, PicturesEmbedsAndAnchorsAreListed)
{
    std::vector<std::string> list{"kept"};
    Load("<p>no pictures</p>");
    // A page with no pictures leaves the list as it was, so later calls start from a cleared list.
    ASSERT_TRUE(m_pane.GetAllImageSrc(list));
    EXPECT_EQ(list, std::vector<std::string>{"kept"});

    Load("<img src=\"a.png\"><img src=\"sub/b.jpg\"><embed src=\"m.swf\">"
         "<a name=\"top\"></a><a id=\"innerfile\" href=\"doc.doc\">f</a><a href=\"plain.htm\">p</a>");
    list.clear();
    ASSERT_TRUE(m_pane.GetAllImageSrc(list));
    // Relative sources come back resolved against the page's folder as file URLs.
    EXPECT_EQ(list, (std::vector<std::string>{FileUrl(m_folder / "a.png"), FileUrl(m_folder / "sub/b.jpg")}));
    list.clear();
    ASSERT_TRUE(m_pane.GetAllEmbededSrc(list));
    EXPECT_EQ(list, std::vector<std::string>{FileUrl(m_folder / "m.swf")});
    list.clear();
    ASSERT_TRUE(m_pane.GetAllAnchorName(list));
    EXPECT_EQ(list, std::vector<std::string>{"top"});
    list.clear();
    ASSERT_TRUE(m_pane.GetAllAnchorHref(list));
    // Only the a element with a name counts as an anchor name, and of the two links only the one
    // to doc.doc is listed.
    EXPECT_EQ(list, std::vector<std::string>{FileUrl(m_folder / "doc.doc")});
}

TEST_F(HtmlPane, MediaPlayersOfBothKindsAreListedAndRewritten)
{
    // The first two objects have a URL or SRC parameter and are listed. The third has no parameter
    // and the fourth has another class id, and neither is listed.
    Load("<object classid=\"clsid:6BF52A52-394A-11D3-B153-00C04F79FAA6\"><param name=\"URL\" value=\"file:///C:/Course/A/v.wmv\"></object>"
         "<object classid=\"clsid:CFCDAA03-8BE4-11cf-B84B-0020AFBBCCFA\"><param name=\"SRC\" value=\"r.rm\"></object>"
         "<object classid=\"clsid:6BF52A52-394A-11D3-B153-00C04F79FAA6\"></object>"
         "<object classid=\"clsid:00000000-0000-0000-0000-000000000000\"><param name=\"url\" value=\"no.wmv\"></object>"
         "<embed src=\"file:///C:/Course/A/b/c.swf\"><embed src=\"http://host/x.swf\">");
    std::vector<std::string> list;
    ASSERT_TRUE(m_pane.GetAllMediaSrc(list));
    // Media sources come back as written, not resolved, unlike embeds.
    EXPECT_EQ(list, (std::vector<std::string>{"file:///C:/Course/A/v.wmv", "r.rm"}));

    ASSERT_TRUE(m_pane.ChangeMediaPlayerSrc("FILE:///c:/course/a", "res\\"));
    list.clear();
    ASSERT_TRUE(m_pane.GetAllMediaSrc(list));
    EXPECT_EQ(list, (std::vector<std::string>{"res//v.wmv", "r.rm"}));

    // The http embed stays as it was. The rewritten source is stored relative, as res/b/c.swf, and
    // listed resolved against the folder.
    ASSERT_TRUE(m_pane.ChangeEmbeddedSrc("file:///C:/course/a", "res"));
    list.clear();
    ASSERT_TRUE(m_pane.GetAllEmbededSrc(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], FileUrl(m_folder / "res/b/c.swf"));
    EXPECT_EQ(list[1], "http://host/x.swf");
    EXPECT_EQ(Eval("return document.embeds[0].getAttribute('src');"), "res/b/c.swf");
}

TEST_F(HtmlPane, SlideFrameAndItsLocation)
{
    Load("<p>no frames</p>");
    CFrameWindowRef frame;
    // Without frames, GetSlideFrame still succeeds, with an empty reference. GetWindowLocation on
    // that reference fails and leaves url untouched.
    ASSERT_TRUE(m_pane.GetSlideFrame(frame));
    EXPECT_FALSE(frame);
    std::string url = "unchanged";
    EXPECT_FALSE(m_pane.GetWindowLocation(frame, url));
    EXPECT_EQ(url, "unchanged");

    m_pane.SetFileAccessFromFiles(true);
    WriteFile(m_folder / "slide0001.htm", "<html><body>slide 1</body></html>");
    WriteFile(m_folder / "outline.htm", "<html><body>outline</body></html>");
    WriteFile(m_folder / "show.htm", "<html><frameset cols=\"20%,*\"><frame name=\"PPTOtl\" src=\"outline.htm\">"
                                     "<frame name=\"PPTSld\" src=\"slide0001.htm\"></frameset></html>");
    m_pane.NavigateAndWait(FileUrl(m_folder / "show.htm"));
    ASSERT_TRUE(m_pane.GetSlideFrame(frame));
    ASSERT_TRUE(frame);
    // Of the frameset's two frames, the one named PPTSld is taken as the slide frame.
    EXPECT_EQ(frame.GetName(), "PPTSld");
    ASSERT_TRUE(m_pane.GetWindowLocation(frame, url));
    EXPECT_EQ(url, FileUrl(m_folder / "slide0001.htm"));
}

TEST_F(HtmlPane, SaveAsWritesThePageThroughOurDialog)
{
    Load("<p>保存</p>");
    // SavePageTo writes the page straight to the path, without asking.
    ASSERT_TRUE(m_pane.SavePageTo(m_folder / "saved.htm"));
    const std::string saved = ReadFile(m_folder / "saved.htm");
    EXPECT_NE(saved.find("<p>保存</p>"), std::string::npos) << saved;

    int asked = 0;
    // The hook answers Cancel. SaveAs still returns true, the dialog was asked once, and no file
    // is written.
    CDialogHook cancel(wxID_OK, [&](wxDialog*) {
        ++asked;
        return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_TRUE(m_pane.SaveAs(SaveType::webPageComplete, (m_folder / "never.htm").c_str()));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "never.htm"));
}

TEST_F(HtmlPane, PagesDeclaringGb2312AreSavedInTheirOwnCode)
{
    // "课程" in CP936.
    WriteFile(m_folder / "gb.htm", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                                   "</head><body><p>\xBF\xCE\xB3\xCC</p></body></html>");
    m_pane.NavigateAndWait(FileUrl(m_folder / "gb.htm"));
    EXPECT_EQ(Body(), "<p>课程</p>");
    ASSERT_TRUE(m_pane.SavePageTo(m_folder / "gb-saved.htm"));
    // The saved file holds the CP936 bytes, not UTF-8, because the page declared gb2312.
    EXPECT_NE(ReadFile(m_folder / "gb-saved.htm").find("<p>\xBF\xCE\xB3\xCC</p>"), std::string::npos);

    // The same in a design pane, where the page's bytes come through our policy.
    m_pane.SetPageScripts(false);
    m_pane.NavigateAndWait(FileUrl(m_folder / "gb.htm"));
    ASSERT_TRUE(m_pane.SetBrowserDesignMode(true));
    // The design pane must also read the page as CP936.
    EXPECT_EQ(Body(), "<p>课程</p>");
}

TEST_F(HtmlPane, DesignModeWithChineseTextScreenshot)
{
    LoadForEditing("<h2>课程网站设计模式</h2><p id=\"p\">砚湖课程开发系统：栏目、页面与图片。中文显示测试。</p>"
                   "<table border=\"1\"><tr><td>第一行</td><td>第二列</td></tr></table>");
    Caret("#p", 0, 4);
    // Bold with no value applies to the four selected characters.
    ASSERT_TRUE(m_pane.ExecuteIHTMLDocumentCmd("bold"));
    // The pause lets the page draw the bold text before the screenshot.
    PumpEvents(1500ms);
    const auto png = std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" / "HtmlPaneDesignMode.png";
    ASSERT_TRUE(SaveWindowScreenshot(m_pane.GetWebView(), png));
    // A file over 1000 bytes shows that the screenshot is not an empty image.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}
