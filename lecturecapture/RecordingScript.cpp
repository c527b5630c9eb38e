/*
 * Records a lecture's timeline: commands go into the main or pointer script table and slide titles
 * into the marker table. Each entry is stamped with the elapsed time, which leaves out paused
 * spans. The injected tick clock drives both the elapsed time and the pointer throttle, and the
 * state that the window sets decides which entries are kept. Begin must run first to reset the
 * start tick and the tables. Page changes reported through UpdateUrlState rewrite a pending GoNext
 * into a NavigateSlide.
 */
#include "lecturecapture/RecordingScript.h"

#include "foundation/StringUtil.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/RecorderScriptCommand.h"

namespace Tamrovel::Recorder {

namespace Cmd = RecorderScriptCommand;

CRecordingScript::CRecordingScript(std::function<long long()> tick) : m_tick(std::move(tick)) {}

void CRecordingScript::SetSlides(std::vector<std::string> pages, std::vector<std::string> titles)
{
    m_pages = std::move(pages);
    m_titles = std::move(titles);
    // The current slide goes back to 0 so it always indexes the new list.
    m_currentSlide = 0;
}

void CRecordingScript::Begin(int width, int height, bool pointerShown, int hotX, int hotY)
{
    m_startTick = m_tick();
    m_pausedTotal = m_pauseStart = m_lastPointerTick = m_lastMainTick = 0;
    m_main.Clear();
    m_pointer.Clear();
    m_markers.Clear();
    m_endOfShowAsked = false;
    // Slide 0's marker at time 0 opens the marker table. SetScale and ShowMouse are forced, so
    // they are recorded whatever the state is.
    AddMarkerAt(0, TitleOf(0));
    AddSetScaleScript(width, height, true);
    RecordShowMouse(pointerShown, true);
    // These two go in at fixed times of 30 and 50 ms, not at the current elapsed time.
    AddScriptAt(30, Cmd::ChangePage());
    AddScriptAt(50, Cmd::SetMouseHotSpot(hotX, hotY));
}

void CRecordingScript::Pause()
{
    m_pauseStart = m_tick();
}

void CRecordingScript::Resume()
{
    // Adds only the span since the last Pause. For example, paused at tick 5000 and resumed at
    // 8000 adds 3000, so tick 9000 of a recording begun at 1000 is 5000 ms.
    m_pausedTotal += m_tick() - m_pauseStart;
}

long long CRecordingScript::GetElapsedTime() const
{
    return m_tick() - m_startTick - m_pausedTotal;
}

void CRecordingScript::AddStateScript(const std::string& command, bool force)
{
    if (m_state == esRunning || force)
        AddScriptAt(GetElapsedTime(), command);
}

void CRecordingScript::AddMarkerIfRunning(const std::string& name, bool force)
{
    if (m_state == esRunning || force)
        AddMarkerAt(GetElapsedTime(), name);
}

void CRecordingScript::AddScriptAt(long long t, const std::string& command)
{
    // The time is used twice: formatted as the line's time field, and modulo 1000 as the command's
    // last argument, which SplitScriptTable later splits off. The tick of this command feeds the
    // pointer throttle.
    m_main.AddScript(FormatTime(t, true), "Script", Cmd::AppendTimeArgument(command, t));
    m_lastMainTick = m_tick();
}

void CRecordingScript::AddMouseScriptAt(long long t, const std::string& command)
{
    // Pointer commands are recorded only while running, even when the caller gives an explicit
    // time.
    if (m_state != esRunning)
        return;
    m_pointer.AddScript(FormatTime(t, true), "Script", Cmd::AppendTimeArgument(command, t));
    m_lastPointerTick = m_tick();
}

void CRecordingScript::AddMarkerAt(long long t, const std::string& name)
{
    m_markers.AddMarker(FormatTime(t, true), name);
}

bool CRecordingScript::AddMouseMoveScript(int x, int y)
{
    const long long now = m_tick();
    // For example, with the last main command at tick 1000 and the last pointer command at 1040, a
    // move at 1080 is dropped (80 < 100) and one at 1100 is kept.
    if (now - m_lastMainTick < 100 || now - m_lastPointerTick < 50)
        return false;
    if (m_state != esRunning)
        return false;
    AddMouseScriptAt(GetElapsedTime(), Cmd::MoveMouse(x, y));
    return true;
}

void CRecordingScript::AddSetScaleScript(int w, int h, bool force)
{
    AddStateScript(Cmd::SetScale(w, h), force);
}

void CRecordingScript::RecordShowMouse(bool show, bool force)
{
    AddStateScript(Cmd::ShowMouse(show), force);
}

bool CRecordingScript::GotoSlide(int index)
{
    // The same slide, or an index outside the list, records nothing and returns false.
    if (index == m_currentSlide || index < 0 || static_cast<size_t>(index) >= m_pages.size())
        return false;
    // Both entries are unforced, so outside esRunning nothing is recorded, yet true still comes
    // back and the window shows the page. The current slide changes only later, in OnPageChanged.
    AddMarkerIfRunning(TitleOf(index), false);
    AddStateScript(Cmd::NavigateSlide(PageOf(index)), false);
    return true;
}

bool CRecordingScript::HasNextSlide() const
{
    // With an empty slide list this compares 0 < -1, which is false.
    return m_currentSlide < static_cast<int>(m_pages.size()) - 1;
}

CRecordingScript::NextStep CRecordingScript::PPTGoNext(bool hasInternalAnimation)
{
    if (HasNextSlide() || hasInternalAnimation) {
        AddStateScript(Cmd::GoNext(PageOf(m_currentSlide)), false);
        return NextStep::GoNext;
    }
    // AskStop is returned once per Begin; further calls at the end of the show return Nothing.
    if (InRecording() && !m_endOfShowAsked) {
        m_endOfShowAsked = true;
        return NextStep::AskStop;
    }
    return NextStep::Nothing;
}

int CRecordingScript::UpdateUrlState(const std::string& url, const std::string& slideFolderUrl)
{
    // url must begin with the folder URL and be longer. The one character after that prefix is
    // skipped, so folder F and url F/s2.htm look up s2.htm.
    if (!StartsWithNoCase(url, slideFolderUrl) || url.size() <= slideFolderUrl.size())
        return -1;
    const int index = FindInList(m_pages, url.substr(slideFolderUrl.size() + 1));
    // A negative lookup result is returned as it is, and the current slide stays unchanged.
    if (index >= 0)
        OnPageChanged(index);
    return index;
}

void CRecordingScript::OnPageChanged(int i)
{
    m_currentSlide = i;
    // The current slide follows navigation even outside recording; only the tables are left
    // untouched.
    if (!InRecording())
        return;
    std::string time, type, command;
    const std::string last = m_main.GetLastScript();
    std::string markerTime;
    if (CScriptTable::ParseScript(last, time, type, command)) {
        markerTime = time;
        if (command.rfind("GoNext(", 0) == 0) {
            // The last three characters of the GoNext line's time field are taken as milliseconds
            // and reused as the time argument of the NavigateSlide that replaces it.
            const long long ms = LeadingLong(time.size() >= 3 ? time.substr(time.size() - 3) : time);
            // The GoNext line is replaced at the same time field, so the table holds the page
            // actually reached rather than a relative step.
            m_main.RemoveLastScript();
            m_main.AddScript(time, type, Cmd::AppendTimeArgument(Cmd::NavigateSlide(PageOf(i)), ms));
            m_lastMainTick = m_tick();
        }
    } else {
        // When the last main line does not parse, as with an empty table, the marker takes the
        // current elapsed time.
        markerTime = FormatTime(GetElapsedTime(), true);
    }
    // AddMarker drops the marker when the previous one already has this title.
    m_markers.AddMarker(markerTime, TitleOf(i));
}

std::string CRecordingScript::TitleOf(int index) const
{
    // An index outside the list gives an empty text instead of failing.
    return index >= 0 && static_cast<size_t>(index) < m_titles.size() ? m_titles[static_cast<size_t>(index)] : "";
}

std::string CRecordingScript::PageOf(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_pages.size() ? m_pages[static_cast<size_t>(index)] : "";
}

}  // namespace Tamrovel::Recorder
