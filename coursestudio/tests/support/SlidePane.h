#pragma once
// For the video preview's window tests: what its slide pane shows.

#include "coursestudio/windows/VideoView.h"

#include <string>

// The page the lecture's slide show shows in its frame "PPTSld" ("" when the slide pane cannot
// reach it).
inline std::string ShownSlidePage(CVideoView& view)
{
    CScriptValue value;
    if (!view.GetSlides().RunPageScript("(function () { try { var p = document.getElementById('slides')"
                                        ".contentWindow.frames['PPTSld'].location.pathname;"
                                        " return p.substring(p.lastIndexOf('/') + 1); } catch (e) { return ''; } })()",
                                        &value))
        return "";
    return value.text;
}
