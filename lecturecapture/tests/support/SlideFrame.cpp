/*
 * Runs the expression in the browser page with w bound to the PPTSld frame's window, and returns
 * its text, "" when the script could not run, or the caught error.
 */
#include "SlideFrame.h"

#include "htmlpane/WebBrowser2.h"

namespace Tamrovel::Testing {

std::string SlideFrameValue(CWebBrowser2& browser, const std::string& expression)
{
    CScriptValue value;
    if (!browser.RunPageScript("(() => { try { const w = window.frames['PPTSld']; return String(" + expression +
                                   "); } catch (e) { return 'error: ' + e; } })()",
                               &value))
        return "";
    return value.text;
}

}  // namespace Tamrovel::Testing
