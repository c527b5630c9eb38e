// ctest-labels: asf
#include "foundation/AsfFile.h"
#include "foundation/PageText.h"
#include "foundation/Text.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/tests/support/TempFolder.h"
#include "tools/asfstamp/StampScript.h"

#include <gtest/gtest.h>

#include <map>

using namespace Tamrovel;
using namespace Tamrovel::Asf;
using namespace Tamrovel::Testing::AsfFixtures;

namespace {

// The path of the built AsfStamp program, run by the program tests below.
const std::string kProgram = AsfStampPath();

}  // namespace

// Each bad text breaks one rule: a missing or extra part, a short field, a minute or second of 60,
// or a non-digit.
TEST(AsfStamp, TimeTexts)
{
    EXPECT_EQ(ParseTimeText("00:00:00:000"), 0u);
    EXPECT_EQ(ParseTimeText("01:02:03:045"), 3723045u);
    // Hours beyond two digits are allowed: 100 * 3600000 + 1 = 360000001.
    EXPECT_EQ(ParseTimeText("100:00:00:001"), 360000001u);
    for (const char* bad : {"", "1:02:03:045", "01:2:03:045", "01:02:03:45", "01:60:00:000", "01:02:60:000", "01:02:03",
                            "01:02:03:045:1", "0a:02:03:045", "01:02:03:04x"})
        EXPECT_FALSE(ParseTimeText(bad)) << bad;
}

// Markers keep their milliseconds, while commands are cut to whole seconds in 100-nanosecond
// units.
TEST(AsfStamp, ScriptFileGivesMarkersAndCommandsAtWholeSeconds)
{
    const StampScript script = ParseStampScript(
        StampScriptFile({"00:00:00:000 第一页", "00:00:01:500 Slide \"two\" with blanks"},
                        {"00:00:00:030 -1 30", "00:00:02:345 -2 345", "00:01:02:345 0 345"}));
    ASSERT_EQ(script.markers.size(), 2u);
    EXPECT_EQ(script.markers[0], (Marker{0, "第一页"}));
    EXPECT_EQ(script.markers[1], (Marker{15000000, "Slide \"two\" with blanks"}));
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[0], (ScriptCommand{0, "-1", "30"}));
    // 00:00:02:345 is cut to 2 s, giving 20000000; the "345" stays in the command text.
    EXPECT_EQ(script.commands[1], (ScriptCommand{20000000, "-2", "345"}));
    // 00:01:02:345 is cut to 62 s, giving 620000000.
    EXPECT_EQ(script.commands[2], (ScriptCommand{620000000, "0", "345"}));

    // Empty tables give an empty script rather than an error.
    const StampScript empty = ParseStampScript(StampScriptFile({}, {}));
    EXPECT_TRUE(empty.markers.empty());
    EXPECT_TRUE(empty.commands.empty());
}

// Behind the byte-order mark the script is UTF-8: a marker's name holds characters CP936 cannot.
TEST(AsfStamp, AScriptBehindTheUtf8MarkGivesMarkersOfAnyCharacter)
{
    // Lines end in CRLF and the last has no line end, as a recorder may write them.
    const std::string text = ";Markers\r\nstart_marker_table\r\n00:00:00:000 含𠮷字\r\n00:00:02:000 第二页\r\n"
                             "end_marker_table\r\n\r\n;Script Commands\r\nstart_script_table\r\n"
                             "00:00:00:030 -1 30\r\nend_script_table";
    const StampScript script = ParseStampScript(std::string(kUtf8Mark) + text);
    EXPECT_EQ(script.markers, (std::vector<Marker>{{0, "含𠮷字"}, {20000000, "第二页"}}));
    EXPECT_EQ(script.commands, (std::vector<ScriptCommand>{{0, "-1", "30"}}));
    // A line outside any table is refused, and the message quotes it decoded as UTF-8.
    try {
        ParseStampScript(std::string(kUtf8Mark) + "含𠮷字\r\n");
        ADD_FAILURE();
    } catch (const CRunException& e) {
        EXPECT_NE(std::string(e.what()).find("\"含𠮷字\""), std::string::npos) << e.what();
    }
}

// Each case expects its text inside the exception message: a line number, the broken rule or the
// limit.
TEST(AsfStamp, BadScriptFilesAreRefusedNamingTheLine)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {StampScriptFile({"00:00:01:000"}, {}), "line 3"},
        {StampScriptFile({"1:00 name"}, {}), "hh:mm:ss:mmm"},
        {StampScriptFile({}, {"00:00:01:000 -1"}), "list index and milliseconds"},
        {StampScriptFile({}, {"00:00:01:000 x 10"}), "list index"},
        {StampScriptFile({}, {"00:00:01:000 -1 1x"}), "milliseconds"},
        {"start_script_table\r\n00:00:01:000 -1 10\r\n", "end_script_table is missing"},
        {"hello\r\n", "unexpected line"},
        {StampScriptFile({"1193:02:47:296 m"}, {}), "32-bit"},
        {StampScriptFile({}, {"999999999:00:00:000 -1 5"}), "32-bit"},
    };
    for (const Case& c : cases) {
        try {
            ParseStampScript(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CRunException& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(AsfStamp, MoreCommandsThanAStreamHoldsAreRefused)
{
    // The loop's <= writes one line more than kMaxCommands; the message carries the limit,
    // expected here to read 65535.
    std::string text = "start_script_table\r\n";
    for (size_t i = 0; i <= CAsfFile::kMaxCommands; ++i)
        text += "00:00:01:000 -1 5\r\n";
    text += "end_script_table\r\n";
    try {
        ParseStampScript(text);
        FAIL();
    } catch (const CRunException& e) {
        EXPECT_NE(std::string(e.what()).find("65535"), std::string::npos) << e.what();
    }
}

// The parameter picks how the raw recording is written: false as for a file, true as for a live
// stream.
class AsfStampProgram : public ::testing::TestWithParam<bool> {};

// Stamping a raw recording: asfmux written for a file, and written as for a live stream (no
// sizes, no play duration), which the stamped stream must carry right.
TEST_P(AsfStampProgram, StampsARecordingThatPlaysToTheEnd)
{
    Testing::CTempFolder dir;
    ASSERT_TRUE(MakeRecording(dir / "Original.asf", 75, GetParam()));
    WriteBytes(dir / "script.txt", StampScriptFile({"00:00:00:000 第一页", "00:00:01:500 第二页"},
                                                   {"00:00:00:030 -1 30", "00:00:00:050 -2 50", "00:00:01:500 -3 500",
                                                    "00:00:02:345 0 345"}));
    // The program runs as its own process, so its exit code and output are checked as a user would
    // see them.
    const ProgramResult r = RunProgram({kProgram, "-in", (dir / "Original.asf").string(), "-out",
                                        (dir / "final.asf").string(), "-script", (dir / "script.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    CAsfFile stamped(dir / "final.asf");
    // 00:00:01:500 is cut to 1 s, giving 10000000; both sub-second commands land at 0.
    const std::vector<ScriptCommand> expected = {
        {0, "-1", "30"}, {0, "-2", "50"}, {10000000, "-3", "500"}, {20000000, "0", "345"}};
    EXPECT_EQ(stamped.GetScriptCommands(), expected);
    EXPECT_EQ(stamped.GetMarkers(), (std::vector<Marker>{{0, "第一页"}, {15000000, "第二页"}}));
    // GetDuration is in 100-nanosecond units, so dividing by 1e7 gives seconds.
    EXPECT_NEAR(stamped.GetDuration() / 1e7, 3.48, 0.1);

    // The duration and decoding are checked by outside readers as well, not only by CAsfFile.
    const auto duration = ProbeDuration(dir / "final.asf");
    ASSERT_TRUE(duration);
    EXPECT_NEAR(*duration, 3.48, 0.1);
    EXPECT_EQ(FfmpegErrors(dir / "final.asf"), "");
    const DecodeResult decoded = DecodeWithGStreamer(dir / "final.asf");
    EXPECT_TRUE(decoded.ok) << decoded.output;
    EXPECT_EQ(decoded.videoFrames, 75u);
    EXPECT_NEAR(decoded.audioSeconds, 3.48, 0.06);
}

// Names the two instances File and Live after the parameter.
INSTANTIATE_TEST_SUITE_P(Recordings, AsfStampProgram, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Live" : "File"; });

// asfmux writes the tags of its input into content descriptions that its header's object count
// leaves out. The header is stamped as it is; the display information given replaces the
// stream's own in both descriptions, so every reader finds one title, author and description,
// and the final header counts its objects right.
TEST(AsfStamp, AnAsfmuxHeaderWithTagsIsStampedAndTheDisplayInformationReplacesItsOwn)
{
    Testing::CTempFolder dir;
    // gst-launch-1.0 builds an asfmux stream whose tags fill its content descriptions with old
    // texts.
    const ProgramResult made = RunProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=25", "!", "taginject",
                                           "tags=title=\"旧标题\",comment=\"旧说明\",artist=\"旧作者\"", "!",
                                           "videoconvert", "!", "avenc_wmv2", "!", "asfmux", "!", "filesink",
                                           "location=" + (dir / "Original.asf").string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    WriteBytes(dir / "script.txt", StampScriptFile({"00:00:00:000 第一页"}, {"00:00:00:030 -1 30"}));
    const auto headerCounts = [](const std::string& bytes) {
        const uint64_t size = HeaderSize(bytes);
        // In an ASF header the 16-byte GUID and 8-byte size are followed by the object count at
        // offset 24, and its child objects start at offset 30.
        const uint32_t declared = static_cast<uint8_t>(bytes[24]) | static_cast<uint8_t>(bytes[25]) << 8;
        return std::pair{declared, HandStream::CountObjects(bytes.substr(30, size - 30))};
    };

    // Without display information the stream keeps its own.
    const std::vector<std::string> stamp = {kProgram,
                                            "-in",
                                            (dir / "Original.asf").string(),
                                            "-out",
                                            (dir / "kept.asf").string(),
                                            "-script",
                                            (dir / "script.txt").string()};
    ProgramResult r = RunProgram(stamp);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // No display option was given, so the stream's own title survives.
    EXPECT_EQ(CAsfFile(dir / "kept.asf").GetContentDescription().title, "旧标题");
    auto [declared, held] = headerCounts(ReadBytes(dir / "kept.asf"));
    EXPECT_EQ(declared, held);

    std::vector<std::string> withDisplay = stamp;
    // Index 4 is the value after "-out", so this run writes a second output.
    withDisplay[4] = (dir / "final.asf").string();
    // The quoted rating checks that only paths lose surrounding quotes; display texts keep them,
    // and the description keeps its CRLF.
    for (const char* option :
         {"-title", "新标题", "-author", "李明", "-description", "第一行\r\n第二行", "-rating", "\"A\""})
        withDisplay.push_back(option);
    r = RunProgram(withDisplay);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const CAsfFile final(dir / "final.asf");
    EXPECT_EQ(final.GetContentDescription(), (ContentDescription{"新标题", "李明", "", "第一行\r\n第二行", "\"A\""}));
    std::map<std::string, std::string> extended;
    // emplace fails on a repeated name, so each extended descriptor name must appear exactly once.
    for (const ExtendedDescriptor& d : final.GetExtendedDescriptors())
        EXPECT_TRUE(extended.emplace(d.name, d.Text()).second) << d.name;
    EXPECT_EQ(extended,
              (std::map<std::string, std::string>{
                  {"Title", "新标题"}, {"Author", "李明"}, {"Description", "第一行\r\n第二行"}, {"Rating", "\"A\""}}));
    const std::string tags = ProbeTags(dir / "final.asf");
    // None of the old tags may remain, including the comment and artist that asfmux wrote.
    for (const char* old : {"旧标题", "旧说明", "旧作者"})
        EXPECT_EQ(tags.find(old), std::string::npos) << tags;
    EXPECT_NE(tags.find("\"新标题\""), std::string::npos) << tags;
    // ProbeTags shows the line break escaped as \r\n.
    EXPECT_NE(tags.find("第一行\\r\\n第二行"), std::string::npos) << tags;
    EXPECT_EQ(FfmpegErrors(dir / "final.asf"), "");
    EXPECT_EQ(final.GetMarkers().size(), 1u);
    std::tie(declared, held) = headerCounts(ReadBytes(dir / "final.asf"));
    EXPECT_EQ(declared, held);
    const auto duration = ProbeDuration(dir / "final.asf");
    ASSERT_TRUE(duration);
    EXPECT_NEAR(*duration, 1.0, 0.2);
}

// A failed or refused run must exit non-zero and write no output.
TEST(AsfStamp, FailureLeavesNoFinalStream)
{
    Testing::CTempFolder dir;
    WriteBytes(dir / "script.txt", StampScriptFile({}, {"00:00:00:030 -1 30"}));
    // 4096 bytes of 'x' are not an ASF stream, so reading the input fails with exit code 1.
    WriteBytes(dir / "Original.asf", std::string(4096, 'x'));
    ProgramResult r = RunProgram({kProgram, "-in", (dir / "Original.asf").string(), "-out",
                                  (dir / "final.asf").string(), "-script", (dir / "script.txt").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("does not begin with an ASF header"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "final.asf"));

    r = RunProgram({kProgram, "-in", (dir / "missing.asf").string(), "-out", (dir / "final.asf").string(), "-script",
                    (dir / "script.txt").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "final.asf"));

    // Without -out and -script the arguments are refused as usage errors with exit code 2.
    r = RunProgram({kProgram, "-in", (dir / "Original.asf").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("usage"), std::string::npos);

    // Nothing but the (missing) final stream is left behind in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // Only script.txt and Original.asf remain: no output and no leftover partial file.
    EXPECT_EQ(entries, 2u);
}
