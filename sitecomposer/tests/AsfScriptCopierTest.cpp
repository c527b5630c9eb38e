// ctest-labels: asf
#include "coursestore/EncodedScriptReader.h"
#include "coursestore/EncodedScriptWriter.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/tests/support/TempFolder.h"
#include "sitecomposer/AsfScriptCopier.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Asf;
using namespace Tamrovel::Testing::AsfFixtures;

namespace {

// There are three main entries and two pointer entries. The cases below reach main entries through
// types "-1" to "-3" and pointer entries through "0" and "1".
const std::vector<std::string> kMain = {"SetScale(800, 600)", "ShowMouse(true)", "NavigateSlide('第二页')"};
const std::vector<std::string> kPointer = {"MoveMouse(120, 88)", "MoveMouse(-1000, -1000)"};

}  // namespace

// From the cases: a negative type -n picks main entry n-1, and a type i of zero or more picks
// pointer entry i. The command's leading digits add that many milliseconds at 10,000 ticks each,
// so "345" gives t + 3,450,000. A type outside both lists, or one that is not a number, yields no
// command.
TEST(AsfScriptCopier, MapsIndexesToListEntriesAndAddsTheMilliseconds)
{
    struct Case {
        ScriptCommand recorded;
        std::optional<ScriptCommand> expected;
    };
    // Seven seconds in 100-nanosecond ticks, the unit of every expected time here.
    const uint64_t t = 70000000;
    // "999x" shows that only the leading digits count, adding 9,990,000. " " has no digits and
    // adds nothing.
    const std::vector<Case> cases = {
        {{t, "-1", "345"}, ScriptCommand{t + 3450000, "Script", kMain[0]}},
        {{t, "0", "0"}, ScriptCommand{t, "Script", kPointer[0]}},
        {{t, "-2", "7"}, ScriptCommand{t + 70000, "Script", kMain[1]}},
        {{t, "1", " "}, ScriptCommand{t, "Script", kPointer[1]}},  // no digits: no milliseconds
        {{t, "-3", "999x"}, ScriptCommand{t + 9990000, "Script", kMain[2]}},
        {{t, "-4", "0"}, std::nullopt},
        {{t, "2", "0"}, std::nullopt},
        {{t, "Script", "0"}, std::nullopt},
        {{t, "", "0"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded.type + " " + c.recorded.command);
        EXPECT_EQ(CAsfScriptCopier::MapCommand(c.recorded, kMain, kPointer), c.expected);
    }
}

TEST(AsfScriptCopier, CopiesAStampedRecordingWithItsCommandsRebuilt)
{
    Testing::CTempFolder dir;
    // A real recording is stamped by the external stamping program with two markers and five
    // script commands, which gives the copier its input.
    ASSERT_TRUE(MakeRecording(dir / "Original.asf"));
    WriteBytes(dir / "script.txt", StampScriptFile({"00:00:00:000 第一页", "00:00:01:500 第二页"},
                                                   {"00:00:00:030 -1 30", "00:00:00:050 -2 50", "00:00:01:500 -3 500",
                                                    "00:00:02:345 0 345", "00:00:02:900 1 900"}));
    const ProgramResult stamped = RunProgram({AsfStampPath(), "-in", (dir / "Original.asf").string(), "-out",
                                              (dir / "Lecture.asf").string(), "-script", (dir / "script.txt").string()});
    ASSERT_EQ(stamped.exitCode, 0) << stamped.output;
    // The markers must pass through unchanged: 第二页 at 00:00:01:500 is 15,000,000 ticks.
    const std::vector<Marker> markers = {{0, "第一页"}, {15000000, "第二页"}};
    std::filesystem::create_directories(dir / "CourseInfo");
    // The lists are written encoded and read back, so Run gets them exactly as the reader yields
    // them.
    CEncodedScriptWriter::Write(CEncodedScriptReader::GetFilePath(dir.Path()), kMain, kPointer);
    std::vector<std::string> mainList, pointerList;
    CEncodedScriptReader::Read(dir.Path(), mainList, pointerList);

    CAsfScriptCopier copier;
    ASSERT_EQ(copier.Run((dir / "Lecture.asf").c_str(), (dir / "temp.asf").c_str(), mainList, pointerList), S_OK)
        << copier.GetErrorText();

    CAsfFile copy(dir / "temp.asf");
    // Each expected time matches its stamped line, so 00:00:02:345 becomes 23,450,000 ticks. The
    // types map to the entries as in the test above.
    const std::vector<ScriptCommand> expected = {{300000, "Script", kMain[0]},
                                                 {500000, "Script", kMain[1]},
                                                 {15000000, "Script", kMain[2]},
                                                 {23450000, "Script", kPointer[0]},
                                                 {29000000, "Script", kPointer[1]}};
    EXPECT_EQ(copy.GetScriptCommands(), expected);
    EXPECT_EQ(copy.GetMarkers(), markers);

    const std::string in = ReadBytes(dir / "Lecture.asf");
    const std::string out = ReadBytes(dir / "temp.asf");
    // Only the header may differ. Every byte after it must equal the input's.
    EXPECT_EQ(out.substr(HeaderSize(out)), in.substr(HeaderSize(in))) << "samples and index are copied unchanged";

    // The duration probe and a full GStreamer decode show the rewritten file still plays: 75 video
    // frames and about 3.48 s of audio.
    const auto duration = ProbeDuration(dir / "temp.asf");
    ASSERT_TRUE(duration);
    EXPECT_NEAR(*duration, 3.48, 0.1);
    const DecodeResult decoded = DecodeWithGStreamer(dir / "temp.asf");
    EXPECT_TRUE(decoded.ok) << decoded.output;
    EXPECT_EQ(decoded.videoFrames, 75u);
    EXPECT_NEAR(decoded.audioSeconds, 3.48, 0.06);
}

TEST(AsfScriptCopier, RecordingWithoutCommandsOrMarkersIsCopiedUnchanged)
{
    HandStream s;
    s.samples = {{1, 3000, "a"}, {1, 3040, "b"}};
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", s.Build());
    CAsfScriptCopier copier;
    ASSERT_EQ(copier.Run(dir / "in.asf", dir / "out.asf", kMain, kPointer), S_OK) << copier.GetErrorText();
    // With nothing to rewrite, the output must equal the input byte for byte.
    EXPECT_EQ(ReadBytes(dir / "out.asf"), ReadBytes(dir / "in.asf"));
}

TEST(AsfScriptCopier, CommandsOfAScriptStreamMoveIntoTheHeader)
{
    HandStream s;
    s.scriptStream = true;
    s.samples = {{1, 3000, "audio"},
                 {2, 3100, ScriptSample("-1", "345")},
                 {2, 3200, Utf16("05", false)},  // no NUL before the last character: command " "
                 {1, 3300, "audio"}};
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", s.Build());
    CAsfScriptCopier copier;
    ASSERT_EQ(copier.Run(dir / "in.asf", dir / "out.asf", kMain, kPointer), S_OK) << copier.GetErrorText();
    // Commands come out ordered by time, not by sample order. The expected times fit sample times
    // counted from 3000 ms: (3100 − 3000) + 345 ms gives 4,450,000, and the 3200 sample, which has
    // no digits, gives 2,000,000.
    CAsfFile copy(dir / "out.asf");
    EXPECT_EQ(copy.GetScriptCommands(),
              (std::vector<ScriptCommand>{{2000000, "Script", kPointer[0]}, {4450000, "Script", kMain[0]}}));
}

TEST(AsfScriptCopier, FailuresAreReportedAndLeaveNoOutput)
{
    Testing::CTempFolder dir;
    HandStream good;
    good.samples = {{1, 3000, "a"}, {1, 3040, "b"}};
    HandStream noDuration = good;
    // A play duration equal to the preroll in ticks is the case the copier must report as "no play
    // duration".
    noDuration.playDuration = noDuration.preroll * 10000;
    WriteBytes(dir / "noduration.asf", noDuration.Build());
    WriteBytes(dir / "damaged.asf", good.Build().substr(0, 100));
    {
        HandStream script = good;
        script.scriptStream = true;
        // This writes 65,536 script samples, one more than the 65,535 the error text names.
        for (int i = 0; i < 65536; ++i)
            script.samples.push_back({2, 3100, ScriptSample("0", "0")});
        WriteBytes(dir / "toomany.asf", script.Build());
    }
    {
        WriteBytes(dir / "good.asf", good.Build());
        CAsfFile file(dir / "good.asf");
        // Type "-9" would be main entry 8, which the three-entry kMain lacks, so the copy must
        // fail naming it.
        file.SetScriptCommands({{0, "-1", "0"}, {10000, "-9", "0"}});
        file.Save(dir / "outside.asf");
    }

    struct Case {
        const char* input;
        HRESULT expected;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"noduration.asf", E_INVALIDARG, "no play duration"},
        {"outside.asf", E_INVALIDARG, "names entry \"-9\", which is not in the command lists"},
        {"damaged.asf", E_INVALID_DATA, "Damaged ASF stream"},
        {"toomany.asf", E_INVALIDARG, "at most 65535"},
        {"missing.asf", E_FILE_NOT_FOUND, "missing.asf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        CAsfScriptCopier copier;
        EXPECT_EQ(copier.Run(dir / c.input, dir / "out.asf", kMain, kPointer), c.expected);
        EXPECT_NE(copier.GetErrorText().find(c.text), std::string::npos) << copier.GetErrorText();
        // Every failure, the missing input included, must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.asf"));
    }

    CAsfScriptCopier copier;
    // Null paths are refused with E_INVALIDARG.
    EXPECT_EQ(copier.Run(nullptr, (dir / "out.asf").c_str(), kMain, kPointer), E_INVALIDARG);
    EXPECT_EQ(copier.Run((dir / "good.asf").c_str(), nullptr, kMain, kPointer), E_INVALIDARG);
}
