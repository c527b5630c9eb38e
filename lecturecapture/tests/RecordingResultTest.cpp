// ctest-labels: asf
#include "foundation/AsfFile.h"
#include "foundation/PageText.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/RecordingResult.h"
#include "lecturecapture/RecordingScript.h"
#include "support/RecorderFixtures.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

namespace {

// The three tables a recording leaves: main script commands, pointer moves and slide markers.
struct Recording {
    CScriptTable main, pointer;
    CMarkerTable markers;
};

// Each command's last argument is the millisecond part of its time; the second marker holds a
// quote and a backslash so escaping can be checked.
Recording SampleTables()
{
    Recording r;
    r.markers.AddMarker("00:00:00:000", "1 开始");
    r.markers.AddMarker("00:00:02:345", "2 He said \"a\\b\"");
    r.main.AddScript("00:00:00:000", "Script", "SetScale(800, 600,0)");
    r.main.AddScript("00:00:00:000", "Script", "ShowMouse(true,0)");
    r.main.AddScript("00:00:00:030", "Script", "ChangePage(\"ppt/fullscreen.htm\",30)");
    r.main.AddScript("00:00:00:050", "Script", "SetMouseHotSpot(3, 4,50)");
    r.main.AddScript("00:00:02:345", "Script", "NavigateSlide('a,b.htm',345)");
    r.pointer.AddScript("00:00:01:002", "Script", "MoveMouse(120, 88,2)");
    r.pointer.AddScript("00:00:01:500", "Script", "MoveMouse(-1000, -1000,500)");
    return r;
}

// Makes the project folder and its CourseInfo subfolder before any result is written.
CProjectSetting ProjectIn(const fs::path& folder)
{
    CProjectSetting ps;
    ps.ProjectFolder = folder.string();
    ps.ProjectName = "p";
    ps.sOutputStreamFile = "0123456789abcdef0123456789abcdef";
    fs::create_directories(folder / "CourseInfo");
    return ps;
}

}  // namespace

TEST(RecorderResults, SplitsScriptTables)
{
    const Recording r = SampleTables();
    // Main entries are numbered -1, -2, ... and pointer entries 0, 1, ...; the time argument
    // leaves the command for the stream line. SetScale(800, 600,0) becomes "-1 0" in the stream
    // and "SetScale(800, 600);" in the list.
    const SplitScript main = SplitScriptTable(r.main.GetTable(), true);
    EXPECT_EQ(main.streamLines, "00:00:00:000 -1 0\r\n00:00:00:000 -2 0\r\n00:00:00:030 -3 30\r\n"
                                "00:00:00:050 -4 50\r\n00:00:02:345 -5 345\r\n");
    EXPECT_EQ(main.commandList, "SetScale(800, 600);ShowMouse(true);ChangePage(\"ppt/fullscreen.htm\");"
                                "SetMouseHotSpot(3, 4);NavigateSlide('a,b.htm');");
    // Lines that do not parse and empty lines are dropped without using up a number.
    const SplitScript pointer = SplitScriptTable(r.pointer.GetTable() + "garbage\r\n\r\n", false);
    EXPECT_EQ(pointer.streamLines, "00:00:01:002 0 2\r\n00:00:01:500 1 500\r\n");
    EXPECT_EQ(pointer.commandList, "MoveMouse(120, 88);MoveMouse(-1000, -1000);");
}

TEST(RecorderResults, WritesOutlineStampingScriptAndEncodedScriptByteForByte)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const CProjectSetting ps = ProjectIn(temp / "v");
    const Recording r = SampleTables();
    // A retry callback that always says no, so a failed stream is not tried again.
    const RecordingResultReport report = WriteRecordingResult(ps, r.main, r.pointer, r.markers,
                                                              [](const fs::path&) { return false; });
    EXPECT_TRUE(report.outlineWritten);
    EXPECT_TRUE(report.encodedScriptWritten);
    EXPECT_FALSE(report.streamWritten);  // there is no raw stream
    EXPECT_EQ(report.problems.size(), 1u);

    // The outline is CP936 text: one pair of JavaScript array appends per marker, with quotes and
    // backslashes escaped.
    EXPECT_EQ(File::ReadWholeFile(ps.GetOutputOutlineJsFile()),
              ToCp936("var g_arrOutlineTime = new Array();\r\nvar g_arrOutlineName = new Array();\r\n\r\n"
                      "g_arrOutlineTime[ g_arrOutlineTime.length ] = \"00:00:00:000\";\r\n"
                      "g_arrOutlineName[ g_arrOutlineName.length ] = \"1 开始\";\r\n\r\n"
                      "g_arrOutlineTime[ g_arrOutlineTime.length ] = \"00:00:02:345\";\r\n"
                      "g_arrOutlineName[ g_arrOutlineName.length ] = \"2 He said \\\"a\\\\b\\\"\";\r\n\r\n"));
    const std::string mainList = "SetScale(800, 600);ShowMouse(true);ChangePage(\"ppt/fullscreen.htm\");"
                                 "SetMouseHotSpot(3, 4);NavigateSlide('a,b.htm');";
    // In the encoded file the pointer commands keep only their argument lists.
    const std::string pointerList = "(120, 88);(-1000, -1000);";
    // The main list is 115 bytes, so the trailer is the byte 115 and then 0.
    const std::string trailer = {static_cast<char>(mainList.size()), 0};
    // The file holds the pointer list, then the main list, then the trailer.
    EXPECT_EQ(File::ReadWholeFile(ps.GetEncodedScriptFile()), pointerList + mainList + trailer);

    // Markers come first, then one script table with every main line ahead of the pointer lines,
    // whatever their times.
    EXPECT_EQ(StampScriptText(r.markers, SplitScriptTable(r.main.GetTable(), true).streamLines,
                              SplitScriptTable(r.pointer.GetTable(), false).streamLines),
              ";Markers\r\nstart_marker_table\r\n00:00:00:000 1 开始\r\n00:00:02:345 2 He said \"a\\b\"\r\n"
              "end_marker_table\r\n\r\n;Script Commands\r\nstart_script_table\r\n"
              "00:00:00:000 -1 0\r\n00:00:00:000 -2 0\r\n00:00:00:030 -3 30\r\n00:00:00:050 -4 50\r\n"
              "00:00:02:345 -5 345\r\n00:00:01:002 0 2\r\n00:00:01:500 1 500\r\nend_script_table");
    // The script is CP936 as long as that holds its text; else UTF-8 behind the byte-order mark.
    EXPECT_EQ(StampScriptBytes("00:00:00:000 1 开始\r\n"), ToCp936("00:00:00:000 1 开始\r\n"));
    EXPECT_EQ(StampScriptBytes("00:00:00:000 1 含𠮷字\r\n"), std::string(kUtf8Mark) + "00:00:00:000 1 含𠮷字\r\n");
    // AsfStamp comes from the program folder and gets the input, output and script paths; a
    // setting without display texts adds nothing more.
    EXPECT_EQ(AsfStampCommandLine("/v/Original.asf", "/v/x.asf", "/tmp/s", ps),
              (std::vector<std::string>{std::string(SUITE_PROGRAM_DIR) + "/AsfStamp", "-in", "/v/Original.asf", "-out",
                                        "/v/x.asf", "-script", "/tmp/s"}));
    // The display information goes along, each text that is given.
    CProjectSetting shown = ps;
    // Title, rating and description each add a flag followed by their text unchanged, quotes and
    // line breaks included.
    shown.Title = "第一讲 \"概述\"";
    shown.Rating = "A";
    shown.Description = "第一行\r\n第二行";
    EXPECT_EQ(AsfStampCommandLine("/v/Original.asf", "/v/x.asf", "/tmp/s", shown),
              (std::vector<std::string>{std::string(SUITE_PROGRAM_DIR) + "/AsfStamp", "-in", "/v/Original.asf", "-out",
                                        "/v/x.asf", "-script", "/tmp/s", "-title", "第一讲 \"概述\"", "-rating", "A",
                                        "-description", "第一行\r\n第二行"}));
}

TEST(RecorderResults, WithoutPointerMovesTheFileIsTheMainListAndTrailer)
{
    Testing::CTempFolder temp;
    WriteEncodedScript(temp / "s.esf", "ShowMouse(true);", "");
    // The size 18 is needed because the literal holds a NUL: 16 bytes of list, then 0x10 and 0.
    EXPECT_EQ(File::ReadWholeFile(temp / "s.esf"), std::string("ShowMouse(true);\x10\x00", 18));
}

TEST(RecorderResults, AnOverlongMainListLeavesTheOtherResults)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const CProjectSetting ps = ProjectIn(temp / "v");
    // An old encoded script that must survive the failed write.
    File::SaveTextFile(ps.GetEncodedScriptFile(), "old");
    Recording r = SampleTables();
    // 4000 commands of 31 bytes each make the main list over 124000 bytes, more than the two-byte
    // trailer can hold.
    for (int i = 0; i < 4000; ++i)
        r.main.AddScript("00:00:03:000", "Script", "NavigateSlide('slide0002.htm',0)");
    bool asked = false;
    const RecordingResultReport report = WriteRecordingResult(ps, r.main, r.pointer, r.markers, [&](const fs::path&) {
        asked = true;
        return false;
    });
    EXPECT_TRUE(report.outlineWritten);
    EXPECT_FALSE(report.encodedScriptWritten);
    EXPECT_EQ(File::ReadWholeFile(ps.GetEncodedScriptFile()), "old");
    ASSERT_GE(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("65535"), std::string::npos);
    // The retry callback is still called after the encoded script fails.
    EXPECT_TRUE(asked);
}

TEST(RecorderResults, StampsATestStreamThroughAsfStamp)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const CProjectSetting ps = ProjectIn(temp / "v");
    // A real stream for AsfStamp to stamp.
    ASSERT_TRUE(Testing::AsfFixtures::MakeRecording(ps.GetPreviewStreamFile(), 100));

    // A short recording driven through the tables as the window drives them.
    long long now = 0;
    // The clock reads now, so each assignment below sets the time of the next entry.
    CRecordingScript rec([&] { return now; });
    // The second title holds a character CP936 cannot: the outline and the marker keep it.
    rec.SetSlides({"slide0001.htm", "slide0002.htm"}, {"1 开始", "2 第二张 含𠮷字"});
    rec.SetState(esRunning);
    rec.Begin(640, 480, true, 1, 2);
    now = 1500;
    rec.AddMouseMoveScript(120, 88);
    now = 2345;
    rec.PPTGoNext(false);
    rec.OnPageChanged(1);
    now = 3100;
    rec.RecordShowMouse(false, false);

    int asked = 0;
    const RecordingResultReport report = WriteRecordingResult(ps, rec.MainTable(), rec.PointerTable(),
                                                              rec.MarkerTable(), [&](const fs::path&) {
                                                                  ++asked;
                                                                  return false;
                                                              });
    ASSERT_TRUE(report.streamWritten) << (report.problems.empty() ? "" : report.problems[0]);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_FALSE(fs::exists(ps.GetPreviewStreamFile()));

    Asf::CAsfFile stamped(ps.GetOutputStreamFile());
    const auto& commands = stamped.GetScriptCommands();
    std::vector<std::pair<uint64_t, std::string>> got;
    for (const auto& c : commands)
        got.push_back({c.time / 10000000, c.type + " " + c.command});
    // Whole seconds; the list index as the type, the milliseconds as the command.
    EXPECT_EQ(got,
              (std::vector<std::pair<uint64_t, std::string>>{
                  {0, "-1 0"}, {0, "-2 0"}, {0, "-3 30"}, {0, "-4 50"}, {1, "0 500"}, {2, "-5 345"}, {3, "-6 100"}}));
    const auto& markers = stamped.GetMarkers();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].name, "1 开始");
    EXPECT_EQ(markers[1].name, "2 第二张 含𠮷字");
    // The second marker sits at the page change at 2345 ms.
    EXPECT_EQ(markers[1].time / 10000000, 2u);
    const std::string outline = File::ReadWholeFile(ps.GetOutputOutlineJsFile());
    // The character CP936 cannot hold goes into the CP936 outline as its UTF-16 surrogate pair
    // escape.
    EXPECT_NE(outline.find(ToCp936("= \"2 第二张 含\\uD842\\uDFB7字\";")), std::string::npos) << FromCp936(outline);
}

TEST(RecorderResults, CancelOnTheRetryQuestionGivesTheStreamUp)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const CProjectSetting ps = ProjectIn(temp / "v");
    // Not a stream, so stamping fails and the retry callback is asked.
    File::SaveTextFile(ps.GetPreviewStreamFile(), "not a stream");
    const Recording r = SampleTables();
    int asked = 0;
    const RecordingResultReport report = WriteRecordingResult(ps, r.main, r.pointer, r.markers, [&](const fs::path& p) {
        EXPECT_EQ(p, ps.GetOutputStreamFile());
        return ++asked < 2;  // OK once, then Cancel
    });
    // One retry after the first failure, then giving up; both asks named the output stream.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(report.streamWritten);
    // The raw stream is removed even after giving up, and no output stream is left behind.
    EXPECT_FALSE(fs::exists(ps.GetPreviewStreamFile()));
    EXPECT_FALSE(fs::exists(ps.GetOutputStreamFile()));
    EXPECT_TRUE(fs::exists(ps.GetEncodedScriptFile()));
    EXPECT_NE(AskRetryText(ps.GetOutputStreamFile()).find(ps.GetOutputStreamFile().string()), std::string::npos);
}

TEST(RecorderResults, WithoutAScriptFileTheRawStreamStays)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const CProjectSetting ps = ProjectIn(temp / "v");
    File::SaveTextFile(ps.GetPreviewStreamFile(), "raw");
    const Recording r = SampleTables();
    const std::string saved = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    // TMPDIR names a folder that does not exist, so no script file can be made there.
    setenv("TMPDIR", (temp / "no-such-folder").c_str(), 1);
    const RecordingResultReport report = WriteRecordingResult(ps, r.main, r.pointer, r.markers,
                                                              [](const fs::path&) { return false; });
    // TMPDIR is restored before any check, so a failing check cannot leave it changed for later
    // tests.
    if (saved.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_FALSE(report.streamWritten);
    EXPECT_TRUE(report.outlineWritten);
    EXPECT_TRUE(report.encodedScriptWritten);
    ASSERT_EQ(report.problems.size(), 1u);
    // The raw stream keeps its contents.
    EXPECT_EQ(File::ReadWholeFile(ps.GetPreviewStreamFile()), "raw");
}
