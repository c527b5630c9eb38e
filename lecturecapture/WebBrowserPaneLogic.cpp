/*
 * Connects the slide browser's frames to the project window. FrameReportScript is injected into
 * each frame and posts load, move, down, leave and key events to a named WebKit message handler,
 * as fields joined by kFieldSeparator. ParseFrameMessage splits them back into a FrameMessage.
 * CWebBrowserPaneLogic turns those events and its menu commands into IProjectWindow calls. It
 * keeps the menu flags from the last UpdateMenuState, the pointer flag that gates mouse recording,
 * and goto items indexed by slide.
 */
#include "lecturecapture/WebBrowserPaneLogic.h"

#include "lecturecapture/ControlPaneLogic.h"
#include "lecturecapture/ProjectSetting.h"

#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Tamrovel::Recorder {

namespace {

constexpr char kFieldSeparator = '\x1f';
constexpr const char* kSlideFrame = "PPTSld";
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kButtonLeft = 1;
constexpr int kButtonRight = 2;

// Splits at the separator into at most count fields; the last keeps the rest of the text.
std::vector<std::string> SplitFields(const std::string& text, size_t count)
{
    std::vector<std::string> fields;
    size_t start = 0;
    // With count 2, "move|PPTSld|1|10|20" (| standing for the separator) gives ["move",
    // "PPTSld|1|10|20"]; with count 5 it gives five fields. Text without a separator gives one
    // field, so callers check the size.
    while (fields.size() + 1 < count) {
        const size_t end = text.find(kFieldSeparator, start);
        if (end == std::string::npos)
            break;
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

int ToInt(const std::string& text)
{
    int value = 0;
    // A failed parse leaves 0, and parsing stops at the first non-digit: "12x" gives 12 and ""
    // gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// The __tamrovelPaneReports flag makes the script run once per window, and it does nothing when
// the handler is missing. The top window reports an empty frame name. Buttons map to 1 (left), 2
// (right) and 4 (middle), matching kButtonLeft and kButtonRight. A mouseout with no related target
// reports leave.
std::string FrameReportScript(const std::string& handlerName)
{
    // The frame's own scripts may replace the document's handlers; ours listen in the capture
    // phase on the document, so a page's handler cannot swallow them.
    return "(function () {\n"
           "  if (window.__tamrovelPaneReports) return;\n"
           "  window.__tamrovelPaneReports = true;\n"
           "  const handlers = window.webkit && window.webkit.messageHandlers;\n"
           "  const handler = handlers && handlers[\"" +
           CProjectSetting::EscapeJsString(handlerName) +
           "\"];\n"
           "  if (!handler) return;\n"
           "  const frameName = () => { try { return window === window.top ? '' : window.name; } catch (e) { return ''; } };\n"
           "  const post = (fields) => { try { handler.postMessage(fields.join('\\u001f')); } catch (e) {} };\n"
           "  const loaded = () => post(['load', frameName(), location.href]);\n"
           "  if (document.readyState === 'complete') loaded(); else window.addEventListener('load', loaded);\n"
           "  document.addEventListener('mousemove', (e) => post(['move', frameName(),\n"
           "    String(document.readyState).toLowerCase() === 'complete' ? '1' : '0',\n"
           "    Math.trunc(e.clientX), Math.trunc(e.clientY)]), true);\n"
           "  document.addEventListener('mousedown', (e) => {\n"
           "    const target = e.target;\n"
           "    const onLink = !!(target && target.closest && target.closest('a'));\n"
           "    const button = e.button === 0 ? 1 : e.button === 2 ? 2 : e.button === 1 ? 4 : 0;\n"
           "    post(['down', frameName(), button, onLink ? '1' : '0', Math.trunc(e.clientX), Math.trunc(e.clientY)]);\n"
           "  }, true);\n"
           "  document.addEventListener('mouseout', (e) => { if (!e.relatedTarget) post(['leave', frameName()]); }, true);\n"
           "  document.addEventListener('keydown', (e) => post(['key', frameName(), e.keyCode]), true);\n"
           "})();\n";
}

FrameMessage ParseFrameMessage(const std::string& message)
{
    FrameMessage parsed;
    // The two-field split reads only the kind; each kind then splits again with its own field
    // count, and a wrong count leaves parsed default-constructed.
    const std::vector<std::string> head = SplitFields(message, 2);
    if (head.size() < 2)
        return parsed;
    const std::string& kind = head[0];
    if (kind == "load") {
        const auto fields = SplitFields(message, 3);
        if (fields.size() == 3) {
            parsed.kind = FrameMessage::Kind::load;
            parsed.frame = fields[1];
            parsed.url = fields[2];
        }
    } else if (kind == "move") {
        const auto fields = SplitFields(message, 5);
        if (fields.size() == 5) {
            parsed.kind = FrameMessage::Kind::move;
            parsed.frame = fields[1];
            parsed.complete = fields[2] == "1";
            parsed.x = ToInt(fields[3]);
            parsed.y = ToInt(fields[4]);
        }
    } else if (kind == "down") {
        const auto fields = SplitFields(message, 6);
        if (fields.size() == 6) {
            parsed.kind = FrameMessage::Kind::down;
            parsed.frame = fields[1];
            parsed.button = ToInt(fields[2]);
            parsed.onLink = fields[3] == "1";
            parsed.x = ToInt(fields[4]);
            parsed.y = ToInt(fields[5]);
        }
    } else if (kind == "leave") {
        parsed.kind = FrameMessage::Kind::leave;
        // Index 1 exists because head has two fields, so the frame name is everything after the
        // kind.
        parsed.frame = SplitFields(message, 2)[1];
    } else if (kind == "key") {
        const auto fields = SplitFields(message, 3);
        if (fields.size() == 3) {
            parsed.kind = FrameMessage::Kind::key;
            parsed.frame = fields[1];
            parsed.keyCode = ToInt(fields[2]);
        }
    }
    return parsed;
}

std::string UrlForProject(const std::string& url)
{
    if (url.size() < 5 || !std::equal(url.begin(), url.begin() + 5, "file:", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
        return url;
    // A page's place (#...) or query is no part of its file.
    return FileUrlToPath(std::string_view(url).substr(0, url.find_first_of("?#")));
}

std::string FeruleCursorCss(const std::string& pictureDataUrl, int xHotspot, int yHotspot)
{
    // With hotspot 3, 5 this gives url("...") 3 5, auto !important; the !important and the body *
    // selector keep page styles from replacing the cursor.
    return "html, body, body * { cursor: url(\"" + pictureDataUrl + "\") " + std::to_string(xHotspot) + " " +
           std::to_string(yHotspot) + ", auto !important; }";
}

CWebBrowserPaneLogic::CWebBrowserPaneLogic()
{
    // Item 0 starts as "<无>", shown and unchecked.
    m_gotoItems.push_back({"<无>", true, false});
}

void CWebBrowserPaneLogic::UpdateMenuState(int state, bool pointerShown, bool fullScreen)
{
    m_bPointerShown = pointerShown;
    RecordingCommands commands;
    // For a state that RecordingCommandsFor rejects, the start, pause and stop flags keep their
    // previous values; the pointer and full-screen flags are always updated.
    if (RecordingCommandsFor(state, commands)) {
        m_menu.startShown = commands.startShown;
        m_menu.pauseShown = commands.pauseShown;
        m_menu.stopEnabled = commands.stopEnabled;
    }
    m_menu.hideFeruleShown = pointerShown;
    m_menu.showFeruleShown = !pointerShown;
    m_menu.startFullShown = !fullScreen;
}

void CWebBrowserPaneLogic::SetSlideList(const std::vector<std::string>& titles)
{
    // Items from 1 on are hidden, never removed, and titles then fill from index 0, so item 0 is
    // never hidden and an empty list keeps "<无>". The list only grows: 5 items followed by 2
    // titles leave items 2 to 4 hidden, with their captions and checks kept.
    for (size_t i = 1; i < m_gotoItems.size(); ++i)
        m_gotoItems[i].shown = false;
    if (m_gotoItems.size() < titles.size())
        m_gotoItems.resize(titles.size(), GotoItem{"", false, false});
    for (size_t i = 0; i < titles.size(); ++i) {
        m_gotoItems[i].caption = titles[i];
        m_gotoItems[i].shown = true;
    }
    m_nSlides = static_cast<int>(titles.size());
}

void CWebBrowserPaneLogic::UpdatePPTCaption(int slideIndex, const std::string& caption)
{
    // Out-of-range indexes are ignored, and a hidden item's caption can still be set.
    if (slideIndex >= 0 && static_cast<size_t>(slideIndex) < m_gotoItems.size())
        m_gotoItems[slideIndex].caption = caption;
}

void CWebBrowserPaneLogic::SetSelectedSlide(int slideIndex)
{
    // A negative index unchecks every item.
    for (size_t i = 0; i < m_gotoItems.size(); ++i)
        m_gotoItems[i].checked = slideIndex >= 0 && i == static_cast<size_t>(slideIndex);
}

void CWebBrowserPaneLogic::RunCommand(IProjectWindow& project, MenuCommand command)
{
    switch (command) {
    case MenuCommand::start:
        project.StartRecord();
        break;
    case MenuCommand::pause:
        project.PauseRecord();
        break;
    case MenuCommand::stop:
        // Full screen is left before stopping, and for startFullScreen it is entered before
        // starting.
        project.ShowFullScreen(false);
        project.StopRecord();
        break;
    case MenuCommand::startFullScreen:
        project.ShowFullScreen(true);
        project.StartRecord();
        break;
    case MenuCommand::next:
        project.PPTGoNext();
        break;
    case MenuCommand::hideFerule:
        project.ShowFerule(false, false);
        break;
    case MenuCommand::showFerule:
        project.ShowFerule(true, false);
        break;
    case MenuCommand::exitFullScreen:
        project.ShowFullScreen(false);
        break;
    }
}

void CWebBrowserPaneLogic::RunGoto(IProjectWindow& project, int slideIndex)
{
    // "<无>" stands for no slide: it goes nowhere.
    if (slideIndex >= 0 && slideIndex < m_nSlides)
        project.NavigateToSlide(slideIndex);
}

void CWebBrowserPaneLogic::RecordMouseMove(IProjectWindow& project, int x, int y)
{
    // Moves are recorded only when EncoderStatus() is 2 and the pointer is shown.
    if (project.EncoderStatus() == 2 && m_bPointerShown)
        project.AddMouseMoveScript(x, y);
}

// The casts keep the low 16 bits as a signed value: 70000 becomes 4464, and -1 stays -1.
void CWebBrowserPaneLogic::OnSlideMouseMove(IProjectWindow& project, bool documentComplete, int x, int y)
{
    if (!documentComplete)
        return;
    // The frame's event gives its client coordinates as 16-bit whole numbers.
    RecordMouseMove(project, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void CWebBrowserPaneLogic::OnMouseLeave(IProjectWindow& project)
{
    // Leaving sends the fixed point (-1000, -1000) through the same gate as a move.
    RecordMouseMove(project, -1000, -1000);
}

CWebBrowserPaneLogic::PressAction CWebBrowserPaneLogic::OnSlideMouseDown(IProjectWindow& project, int button, bool onLink)
{
    // A left press on a link is left to the page, and anywhere else it goes to the next slide. A
    // right press asks the caller for the menu; the middle button (4) and any other button do
    // nothing.
    if (button == kButtonLeft) {
        if (onLink)
            return PressAction::none;
        RunCommand(project, MenuCommand::next);
        return PressAction::next;
    }
    if (button == kButtonRight)
        return PressAction::menu;
    return PressAction::none;
}

bool CWebBrowserPaneLogic::OnKey(IProjectWindow& project, int keyCode)
{
    switch (keyCode) {
    case kKeyEscape:
        // Escape is consumed only while the last UpdateMenuState enabled stop; returning false
        // lets the key go on.
        if (!m_menu.stopEnabled)
            return false;
        RunCommand(project, MenuCommand::stop);
        return true;
    case kKeySpace:
    case kKeyEnter:
        RunCommand(project, MenuCommand::next);
        return true;
    default:
        return false;
    }
}

void CWebBrowserPaneLogic::OnResize(IProjectWindow* project, int browserWidth, int browserHeight)
{
    if (project != nullptr)
        project->AddSetScaleScript(browserWidth, browserHeight, false);
}

void CWebBrowserPaneLogic::OnNavigateComplete(IProjectWindow* project, const std::string& url)
{
    if (project != nullptr)
        project->UpdateUrlState(UrlForProject(url));
}

bool IsSlideFrame(const std::string& frame)
{
    // PPTSld is the slide frame's name in the frame.htm and fullscreen.htm written by the show
    // export.
    return frame == kSlideFrame;
}

}  // namespace Tamrovel::Recorder
