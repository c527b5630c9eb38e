/*
 * Checks the recorder's script and marker tables, the command text builders and CRecordingScript,
 * which fills the tables from the recording's calls. Each recording test starts through Running,
 * which sets up four slides and calls Begin, all against a FakeClock whose time the test moves by
 * hand. The tests then call the recording methods and compare the table text line by line through
 * Lines. Table times count from Begin, and each command carries the millisecond part of its time
 * as its last argument.
 */
#include "lecturecapture/RecorderScriptCommand.h"
#include "lecturecapture/RecordingScript.h"
#include "lecturecapture/ScriptTable.h"

#include <gtest/gtest.h>

using namespace Tamrovel::Recorder;

namespace {

struct FakeClock {
    // The start value never shows in the tables, since their times count from Begin.
    long long now = 1000000;
    std::function<long long()> Tick()
    {
        // The lambda holds this, so the clock must outlive any recording that calls it.
        return [this] { return now; };
    }
};

std::vector<std::string> Lines(const std::string& table)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last CRLF is dropped, and an empty table gives no lines.
    for (size_t end; (end = table.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(table.substr(start, end - start));
    return lines;
}

CRecordingScript Running(FakeClock& clock)
{
    CRecordingScript rec(clock.Tick());
    rec.SetSlides({"slide0001.htm", "slide0002.htm", "slide0003.htm", "slide0004.htm"},
                  {"1 开始", "2 Second", "3 Third", "4 End"});
    rec.SetState(esRunning);
    // Begin's arguments come back in the start entries as SetScale(800, 600) and
    // SetMouseHotSpot(3, 4).
    rec.Begin(800, 600, true, 3, 4);
    return rec;
}

}  // namespace

TEST(RecorderTables, ScriptAndMarkerTables)
{
    CScriptTable t;
    EXPECT_EQ(t.GetLastScript(), "");
    t.AddScript("00:00:01:000", "Script", "GoNext(\"a.htm\",0)");
    EXPECT_EQ(t.GetLastScript(), "00:00:01:000 Script GoNext(\"a.htm\",0)\r\n");
    t.AddScript("00:00:02:000", "Script", "X(1, 2,0)");
    EXPECT_EQ(t.GetLastScript(), "00:00:02:000 Script X(1, 2,0)\r\n");
    t.RemoveLastScript();
    EXPECT_EQ(t.GetTable(), "00:00:01:000 Script GoNext(\"a.htm\",0)\r\n");
    std::string time, type, command;
    // Fewer than three space-separated fields fail; the command keeps the rest of the line, its
    // CRLF included.
    EXPECT_FALSE(CScriptTable::ParseScript("a b", time, type, command));
    ASSERT_TRUE(CScriptTable::ParseScript("t Script MoveMouse(1, 2,3)\r\n", time, type, command));
    EXPECT_EQ(time, "t");
    EXPECT_EQ(type, "Script");
    EXPECT_EQ(command, "MoveMouse(1, 2,3)\r\n");

    CMarkerTable m;
    m.AddMarker("00:00:00:000", "1 Intro");
    m.AddMarker("00:00:01:000", "1 INTRO");
    m.AddMarker("00:00:02:000", "2 Two\r\nlines");
    // Only the first and third markers reach the table, and the line break inside the third name
    // is removed.
    EXPECT_EQ(m.GetTable(), "00:00:00:000 1 Intro\r\n00:00:02:000 2 Twolines\r\n");
    // The array ends with an empty string after the last marker.
    EXPECT_EQ(m.GetMarkerArray(), (std::vector<std::string>{"00:00:00:000 1 Intro", "00:00:02:000 2 Twolines", ""}));
}

TEST(RecorderTables, TimeArgumentTable)
{
    namespace C = RecorderScriptCommand;
    // Only the milliseconds below a whole second are appended: 62345 gives 345, and 1005 gives 5.
    EXPECT_EQ(C::AppendTimeArgument(C::ShowMouse(true), 62345), "ShowMouse(true,345)");
    EXPECT_EQ(C::AppendTimeArgument(C::MoveMouse(120, 88), 62345), "MoveMouse(120, 88,345)");
    // Empty parentheses take the time alone, and text with no parentheses is only trimmed.
    EXPECT_EQ(C::AppendTimeArgument("Nothing()", 7), "Nothing(7)");
    EXPECT_EQ(C::AppendTimeArgument("  raw text ", 7), "raw text");
    EXPECT_EQ(C::AppendTimeArgument(C::NavigateSlide("a,b.htm"), 1005), "NavigateSlide('a,b.htm',5)");
    // A page name from an edited pres.xml stays one script string.
    EXPECT_EQ(C::NavigateSlide("a'b\\c.htm"), "NavigateSlide('a\\'b\\\\c.htm')");
    EXPECT_EQ(C::GoNext("a\"b.htm"), "GoNext(\"a\\\"b.htm\")");
    EXPECT_EQ(C::ChangePage(), "ChangePage(\"ppt/fullscreen.htm\")");
    EXPECT_EQ(C::MoveMouse(-1000, -1000), "MoveMouse(-1000, -1000)");
}

TEST(RecorderTables, StartEntries)
{
    FakeClock clock;
    CRecordingScript rec = Running(clock);
    EXPECT_EQ(Lines(rec.MainTable().GetTable()),
              (std::vector<std::string>{"00:00:00:000 Script SetScale(800, 600,0)", "00:00:00:000 Script ShowMouse(true,0)",
                                        "00:00:00:030 Script ChangePage(\"ppt/fullscreen.htm\",30)",
                                        "00:00:00:050 Script SetMouseHotSpot(3, 4,50)"}));
    EXPECT_EQ(rec.MarkerTable().GetTable(), "00:00:00:000 1 开始\r\n");
}

TEST(RecorderTables, PointerThrottle)
{
    FakeClock clock;
    CRecordingScript rec = Running(clock);
    // Each step counts on from the last one, so the first move is 150 ms after Begin.
    clock.now += 150;
    EXPECT_TRUE(rec.AddMouseMoveScript(1, 1));
    clock.now += 30;
    EXPECT_FALSE(rec.AddMouseMoveScript(2, 2));  // 30 ms after the last pointer command
    clock.now += 30;
    EXPECT_TRUE(rec.AddMouseMoveScript(3, 3));  // 60 ms after it, 210 ms after the last main one
    clock.now += 500;
    EXPECT_EQ(rec.PPTGoNext(false), CRecordingScript::NextStep::GoNext);
    clock.now += 80;
    EXPECT_FALSE(rec.AddMouseMoveScript(4, 4));  // 80 ms after a GoNext
    clock.now += 20;
    EXPECT_TRUE(rec.AddMouseMoveScript(-1000, -1000));
    EXPECT_EQ(
        Lines(rec.PointerTable().GetTable()),
        (std::vector<std::string>{"00:00:00:150 Script MoveMouse(1, 1,150)", "00:00:00:210 Script MoveMouse(3, 3,210)",
                                  "00:00:00:810 Script MoveMouse(-1000, -1000,810)"}));
    // While paused no pointer move is added, however long ago the last one was.
    rec.SetState(esPaused);
    clock.now += 1000;
    EXPECT_FALSE(rec.AddMouseMoveScript(5, 5));
}

TEST(RecorderTables, GoNextThatChangesTheSlideBecomesNavigateSlide)
{
    FakeClock clock;
    CRecordingScript rec = Running(clock);
    clock.now += 2345;
    ASSERT_EQ(rec.PPTGoNext(false), CRecordingScript::NextStep::GoNext);
    EXPECT_EQ(Lines(rec.MainTable().GetTable()).back(), "00:00:02:345 Script GoNext(\"slide0001.htm\",345)");
    clock.now += 400;  // the page change is reported later
    // The URL matches slide0002.htm regardless of case, so the pending GoNext becomes a
    // NavigateSlide at its own time and a marker is added.
    EXPECT_EQ(rec.UpdateUrlState("file:///v/ppt/SLIDE0002.htm", "file:///v/ppt"), 1);
    EXPECT_EQ(Lines(rec.MainTable().GetTable()).back(), "00:00:02:345 Script NavigateSlide('slide0002.htm',345)");
    EXPECT_EQ(Lines(rec.MarkerTable().GetTable()).back(), "00:00:02:345 2 Second");
    EXPECT_EQ(rec.GetCurrentSlide(), 1);
    // An animation step on the same page stays a GoNext.
    clock.now += 1000;
    ASSERT_EQ(rec.PPTGoNext(true), CRecordingScript::NextStep::GoNext);
    EXPECT_EQ(Lines(rec.MainTable().GetTable()).back(), "00:00:03:745 Script GoNext(\"slide0002.htm\",745)");
    // A URL outside the show's folder gives -1.
    EXPECT_EQ(rec.UpdateUrlState("file:///elsewhere/x.htm", "file:///v/ppt"), -1);
}

TEST(RecorderTables, ChoosingSlidesAndTheEndOfTheShow)
{
    FakeClock clock;
    CRecordingScript rec = Running(clock);
    EXPECT_FALSE(rec.GotoSlide(0));  // the slide already shown
    EXPECT_EQ(Lines(rec.MainTable().GetTable()).size(), 4u);
    clock.now += 5000;
    ASSERT_TRUE(rec.GotoSlide(3));
    rec.OnPageChanged(3);
    EXPECT_EQ(Lines(rec.MainTable().GetTable()).back(), "00:00:05:000 Script NavigateSlide('slide0004.htm',0)");
    EXPECT_EQ(Lines(rec.MarkerTable().GetTable()),
              (std::vector<std::string>{"00:00:00:000 1 开始", "00:00:05:000 4 End"}));
    // A GoNext on the last slide asks to stop, and a second one then does nothing.
    EXPECT_EQ(rec.PPTGoNext(false), CRecordingScript::NextStep::AskStop);
    EXPECT_EQ(rec.PPTGoNext(false), CRecordingScript::NextStep::Nothing);

    // A page change while paused still turns a last GoNext into a NavigateSlide.
    CRecordingScript paused = Running(clock);
    clock.now += 1200;
    paused.PPTGoNext(false);
    paused.SetState(esPaused);
    paused.Pause();
    // 9000 ms pass while paused.
    clock.now += 9000;
    paused.OnPageChanged(1);
    EXPECT_EQ(Lines(paused.MainTable().GetTable()).back(), "00:00:01:200 Script NavigateSlide('slide0002.htm',200)");
    paused.Resume();
    paused.SetState(esRunning);
    // The paused 9000 ms are not counted, so the elapsed time stays at the 1200 ms reached before
    // pausing.
    EXPECT_EQ(paused.GetElapsedTime(), 1200);
}
