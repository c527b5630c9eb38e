#pragma once
// For the video preview's window tests: what its slide pane shows, and the preview held at a
// position until the pane has caught up with it.

#include "coursestudio/MediaEngine.h"
#include "coursestudio/windows/VideoView.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <chrono>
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

// Whether the lecture's slide show has loaded, its slide page and the slide's picture among it,
// with no slide change waiting for it (the slide page's own record): what it shows then stays
// until the next command.
inline bool SlideShowLoaded(CVideoView& view)
{
    CScriptValue value;
    return view.GetSlides().RunPageScript(
               "(function () { try {"
               " if (typeof g_pendingSlide == 'undefined' || g_pendingSlide !== null) return false;"
               " var show = document.getElementById('slides').contentWindow, pages = [document, show.document];"
               " for (var i = 0; i < show.frames.length; ++i) pages.push(show.frames[i].document);"
               " return pages.every(function (d) { return d.readyState == 'complete'; }); }"
               " catch (e) { return false; } })()",
               &value) &&
           value.IsTrue();
}

// Where the slide pane is, for a failure's message: the slide change waiting, and each page of the
// slide show with its loading state and picture.
inline std::string SlidePaneState(CVideoView& view)
{
    CScriptValue value;
    view.GetSlides().RunPageScript(
        "(function () { try {"
        " var out = 'waiting ' + (typeof g_pendingSlide == 'undefined' ? '-' : JSON.stringify(g_pendingSlide))"
        " + ', ' + document.readyState, show = document.getElementById('slides').contentWindow;"
        " out += '; show ' + show.location.pathname.split('/').pop() + ' ' + show.document.readyState;"
        " for (var i = 0; i < show.frames.length; ++i) {"
        " var d = show.frames[i].document, img = d.getElementsByTagName('img')[0];"
        " out += '; ' + show.frames[i].location.pathname.split('/').pop() + ' ' + d.readyState"
        " + (img ? ' picture ' + img.complete + ' ' + img.naturalWidth : ''); }"
        " return out; } catch (e) { return String(e); } })()",
        &value);
    return value.text;
}

// Pauses the preview as the teacher does once its stream is there, puts the play at the position
// (ms) and lets events flow until the slide pane has caught up with it: the commands due there
// have run and the slide show they load has loaded. The preview plays from the moment its stream
// is there and runs the commands as their times pass, however long the slide page takes to load:
// held, what the pane shows stays. False when the limit passed first.
inline bool HoldPreviewAt(CVideoView& view, long long position, std::chrono::milliseconds limit)
{
    using Tamrovel::Test::PumpUntil;
    CMediaPlayer& player = *view.GetPlayer();
    if (!PumpUntil([&] { return view.IsStreamLoaded(); }, limit))
        return false;
    Tamrovel::Test::Click(&view, CVideoView::IDC_PAUSE);
    player.Seek(position);
    return PumpUntil(
        [&] {
            const long long at = player.Tell();
            return player.GetState() == CMediaPlayer::State::paused && at == position &&
                   view.GetCommandsPosition() == at && SlideShowLoaded(view);
        },
        limit);
}
