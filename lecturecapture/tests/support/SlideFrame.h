#pragma once
// The window tests' look into the slide frame PPTSld of a slide show shown in a browser.

#include <string>

class CWebBrowser2;

namespace Tamrovel::Testing {

// The value of the expression as text, evaluated with w as the slide frame's window: "" when the
// script did not run, "error: ..." when it threw.
std::string SlideFrameValue(CWebBrowser2& browser, const std::string& expression);

}  // namespace Tamrovel::Testing
