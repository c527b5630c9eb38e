/*
 * Tests the window-free logic behind the video preview: padding numbers and formatting media
 * times, mapping script command types to main or pointer commands, reading the recorder's outline
 * script, running stream commands as the play position advances or jumps back, loading a recording
 * folder, and placing the view's controls for a pane size. Each test builds its own
 * CVideoViewLogic or calls static functions, so no state passes between tests.
 */
#include "coursestudio/MediaTime.h"
#include "coursestudio/VideoViewLogic.h"

#include "foundation/Text.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Tamrovel::Asf::Marker;
using Tamrovel::Asf::ScriptCommand;

namespace {

TEST(MediaTimeTest, PadsAndFormatsAsTheTable)
{
    struct Pad {
        const char* pattern;
        long long n;
        const char* text;
    };
    // PadNumber keeps only the last digits that fit the pattern, so 123 under "00" gives "23", and
    // a negative number is padded as text, so -7 under "000" gives "0-7".
    for (const Pad& c : {Pad{"00", 0, "00"}, Pad{"00", 7, "07"}, Pad{"00", 42, "42"}, Pad{"00", 123, "23"},
                         Pad{"000", 5, "005"}, Pad{"000", 1234, "234"}, Pad{"00", -7, "-7"}, Pad{"000", -7, "0-7"}})
        EXPECT_EQ(PadNumber(c.pattern, c.n), c.text) << c.pattern << " " << c.n;

    struct Time {
        long long ms;
        bool millis;
        const char* text;
    };
    // Hours show modulo 100, so 100 h plus 61 s reads 00:01:01 and 123 h reads 23:00:00; negative
    // times read as zero.
    for (const Time& c :
         {Time{0, false, "00:00:00"}, Time{3723456, false, "01:02:03"}, Time{3723456, true, "01:02:03:456"},
          Time{59999, true, "00:00:59:999"}, Time{100LL * 3600000 + 61000, false, "00:01:01"},
          Time{123LL * 3600000, true, "23:00:00:000"}, Time{-1500, false, "00:00:00"}, Time{-1, true, "00:00:00:000"}})
        EXPECT_EQ(FormatMediaTime(c.ms, c.millis), c.text) << c.ms;
}

TEST(VideoViewLogicTest, ScriptCommandsByTypeIncludingTheLastPointerCommand)
{
    CVideoViewLogic logic;
    logic.Commands() = {"main0()", "main1()"};
    logic.PointerCommands() = {"ptr0()", "ptr1()", "ptr2()"};
    struct Case {
        const char* type;
        const char* script;
    };
    // Negative types pick main commands, -1 the first and -2 the second; other types index the
    // pointer commands; a type past either list, or too large for an int, gives an empty script.
    for (const Case& c : {Case{"-1", "main0()"}, Case{"-2", "main1()"}, Case{"-3", ""}, Case{"-100", ""},
                          Case{"0", "ptr0()"}, Case{"2", "ptr2()"}, Case{"3", ""}, Case{"99999999999", ""}})
        EXPECT_EQ(logic.RunScriptCommand(c.type), c.script) << c.type;
}

TEST(VideoViewLogicTest, OutlineUndoesTheScriptsEscapes)
{
    Tamrovel::Testing::CTempFolder temp;
    const std::string text = "var g_arrOutlineName = new Array();\r\n"
                             "g_arrOutlineName[ g_arrOutlineName.length ] = \"第一讲 \\\"栈\\\"\";\r\n"
                             "g_arrOutlineTime[ g_arrOutlineTime.length ] = \"12\";\r\n"
                             "g_arrOutlineName[ g_arrOutlineName.length ] = \"C:\\\\路径\\\\\";\r\n"
                             // What CP936 cannot hold, as the recorder escapes it; after a character
                             // whose second byte is a backslash.
                             "g_arrOutlineName[ g_arrOutlineName.length ] = \"含\\uD842\\uDFB7字 淺\\uD842\\uDFB7\";\r\n";
    // The outline is written in CP936, as the recorder writes it, so LoadOutline must decode that
    // before undoing the escapes.
    const fs::path path = temp.Write("Outline.js", Tamrovel::ToCp936(text));
    CVideoViewLogic logic;
    ASSERT_TRUE(logic.LoadOutline(path));
    EXPECT_EQ(logic.GetOutline(), (std::vector<std::string>{"第一讲 \"栈\"", "C:\\路径\\", "含𠮷字 淺𠮷"}));
    // A missing file fails and also clears the entries the earlier load read.
    EXPECT_FALSE(logic.LoadOutline(temp.Path() / "无.js"));
    EXPECT_TRUE(logic.GetOutline().empty());
}

TEST(VideoViewLogicTest, CommandsRunAsThePositionPassesAndOnceAfterASeek)
{
    CVideoViewLogic logic;
    // Times in 100 ns: 1 s, 2 s, 5 s.
    logic.SetStreamCommands({{50000000, "-2", ""}, {10000000, "-1", ""}, {20000000, "0", ""}},
                            {{0, "一"}, {40000000, "二"}});
    using Types = std::vector<std::string>;
    // Advance takes milliseconds while command times are in 100 ns, and returns the types whose
    // time lies after the previous position and at or before the new one, in time order whatever
    // order they were given in; 1000 ms reaches the 1 s command exactly.
    EXPECT_EQ(logic.Advance(500), Types{});
    EXPECT_EQ(logic.Advance(1000), Types{"-1"});
    EXPECT_EQ(logic.Advance(1100), Types{});
    EXPECT_EQ(logic.Advance(6000), (Types{"0", "-2"}));
    // Back to 2.5 s: the commands up to there run once more, then nothing until the next.
    EXPECT_EQ(logic.Advance(2500), (Types{"-1", "0"}));
    EXPECT_EQ(logic.Advance(2600), Types{});
    // The second marker's 40000000 becomes 4000 ms, an index past the markers gives -1, and
    // MarkerAt picks the last marker at or before the position.
    EXPECT_EQ(logic.GetMarkerTime(1), 4000);
    EXPECT_EQ(logic.GetMarkerTime(2), -1);
    EXPECT_EQ(logic.MarkerAt(3999), 0);
    EXPECT_EQ(logic.MarkerAt(4000), 1);
}

TEST(VideoViewLogicTest, MissingScriptStillFindsTheStream)
{
    Tamrovel::Testing::CTempFolder temp;
    // The stream is the folder plus Template.prj's FileName with ".asf"; with no script file the
    // load still finds the stream and the outline and leaves no commands to run.
    temp.Write("Template.prj", "[OutputStream]\r\nFileName=lecture\r\n");
    temp.Write("CourseInfo/Outline.js", "g_arrOutlineName[ g_arrOutlineName.length ] = \"a\";\n");
    CVideoViewLogic logic;
    const CVideoViewLogic::Loaded loaded = logic.Load(temp.Path());
    EXPECT_FALSE(loaded.bScriptRead);
    EXPECT_EQ(loaded.status, "载入脚本出错！");
    EXPECT_TRUE(loaded.bOutlineRead);
    EXPECT_EQ(loaded.stream, temp.Path() / "lecture.asf");
    EXPECT_EQ(logic.RunScriptCommand("-1"), "");

    fs::remove(temp.Path() / "Template.prj");
    // Without Template.prj no stream path is found.
    EXPECT_TRUE(logic.Load(temp.Path()).stream.empty());
}

}  // namespace

namespace {

TEST(VideoViewLogicTest, ButtonsWidenWithThePaneWithinItsRange)
{
    struct Case {
        int cx;
        int width;
        int firstX;
    };
    // m = cx - ((cx - 252) >> 1); the first button starts at m - 2w - 25.
    for (const Case& c : {Case{600, 57, 426 - 114 - 25}, Case{372, 0, 312 - 25}, Case{371, 80, 312 - 160 - 25},
                          Case{691, 79, 472 - 158 - 25}, Case{692, 80, 472 - 160 - 25}, Case{1000, 80, 626 - 160 - 25}}) {
        // For cx 600, m = 600 - (348 >> 1) = 426, the width is 57, and the first button starts at
        // 426 - 114 - 25 = 287; from 692 the width holds at 80.
        const CVideoViewLogic::Layout layout = CVideoViewLogic::PlaceControls(c.cx, 500);
        EXPECT_EQ(layout.buttons[0], (CVideoViewLogic::Rect{c.firstX, 460, c.width, 30})) << c.cx;
        EXPECT_EQ(layout.buttons[3].x - layout.buttons[2].x, c.width + 10) << c.cx;
    }
    const CVideoViewLogic::Layout layout = CVideoViewLogic::PlaceControls(800, 500);
    // For an 800 by 500 pane the slides start at x 242, past the 222-wide outline and a 10-pixel
    // gap.
    EXPECT_EQ(layout.outline, (CVideoViewLogic::Rect{10, 232, 222, 258}));
    EXPECT_EQ(layout.slides, (CVideoViewLogic::Rect{242, 10, 548, 430}));
}

}  // namespace
