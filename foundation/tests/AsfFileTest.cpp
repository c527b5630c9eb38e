// ctest-labels: asf
#include "foundation/AsfFile.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/tests/support/TempFolder.h"
#include "foundation/tests/support/KilledWriter.h"
#include "foundation/tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/resource.h>

using namespace Tamrovel;
using namespace Tamrovel::Asf;
using namespace Tamrovel::Testing::AsfFixtures;

namespace {

// Three samples on stream 1 at 3000, 3500 and 4000 ms. Later tests depend on these values: the
// 15000000 duration and the packet count of 3 follow from them, and so does the one sample per
// packet that the packet-layout test reads back.
HandStream ThreeSamples()
{
    HandStream s;
    s.samples = {{1, 3000, "first"}, {1, 3500, "second"}, {1, 4000, "third"}};
    return s;
}

// Builds a script command object: a GUID, then the command count and the type count, then the
// caller's bytes. The counts are written exactly as given, so a test can make them disagree with
// rest.
std::string ScriptCommandObject(uint16_t commands, uint16_t types, const std::string& rest)
{
    std::string b;
    PutGuid(b, "4B1ACBE3-100B-11D0-A39B-00A0C90348F6");
    Put16(b, commands);
    Put16(b, types);
    return Object(kScriptCommandGuid, b + rest);
}

// Builds a marker object: a GUID, the marker count and two zero 16-bit fields, then the caller's
// entries. The count is not checked against rest.
std::string MarkerObject(uint32_t count, const std::string& rest)
{
    std::string b;
    PutGuid(b, "4CFEDB20-75F6-11CF-9C0F-00A0C90349CB");
    Put32(b, count);
    Put16(b, 0);
    Put16(b, 0);
    return Object(kMarkerGuid, b + rest);
}

// Overwrites eight bytes at offset at with v, in the form Put64 writes, to corrupt a size or count
// field in place.
void Patch64(std::string& bytes, size_t at, uint64_t v)
{
    std::string t;
    Put64(t, v);
    bytes.replace(at, 8, t);
}

}  // namespace

TEST(AsfFile, CommandsAndMarkersRoundTripAndTheRestIsCopiedByteForByte)
{
    Testing::CTempFolder dir;
    const std::string original = ThreeSamples().Build();
    WriteBytes(dir / "in.asf", original);

    const std::vector<ScriptCommand> commands = {
        {5000000, "Script", "NavigateSlide('第二页')"}, {10000, "-1", "30"}, {12340000, "0", "345"}};
    const std::vector<Marker> markers = {{0, "第一页"}, {5000000, "Slide \"two\""}};
    {
        // The reader sits in its own scope, so it is destroyed before out.asf is opened again
        // below.
        CAsfFile file(dir / "in.asf");
        EXPECT_TRUE(file.GetScriptCommands().empty());
        EXPECT_TRUE(file.GetMarkers().empty());
        file.SetScriptCommands(commands);
        file.SetMarkers(markers);
        file.Save(dir / "out.asf");
    }
    CAsfFile back(dir / "out.asf");
    // Commands come back in time order.
    const std::vector<ScriptCommand> sorted = {commands[1], commands[0], commands[2]};
    // Commands at 10000, 5000000 and 12340000 come back in that order, not in the order they were
    // set.
    EXPECT_EQ(back.GetScriptCommands(), sorted);
    EXPECT_EQ(back.GetMarkers(), markers);
    EXPECT_EQ(back.GetFileProperties().fileSize, std::filesystem::file_size(dir / "out.asf"));

    const std::string written = ReadBytes(dir / "out.asf");
    // The comparison starts at each file's own header size, so only the data object and what
    // follows it are compared.
    EXPECT_EQ(written.substr(HeaderSize(written)), original.substr(HeaderSize(original)))
        << "data packets and index are copied unchanged";
    // The packets keep their place modulo 64 KiB (a padding object fills the header up), and a
    // later stamp replaces the padding rather than adding to it.
    EXPECT_EQ(HeaderSize(written) % 65536, HeaderSize(original) % 65536);
    // Saving an already stamped file with no changes must reproduce it byte for byte; this shows
    // that the padding written the first time is reused and not grown.
    CAsfFile(dir / "out.asf").Save(dir / "same.asf");
    EXPECT_EQ(ReadBytes(dir / "same.asf"), written);

    // Replacing them again drops the old objects instead of adding a second set.
    CAsfFile again(dir / "out.asf");
    // An empty command list must remove the command object altogether, not leave the earlier three
    // in place.
    again.SetScriptCommands({});
    again.SetMarkers({{0, "only"}});
    again.Save(dir / "again.asf");
    CAsfFile third(dir / "again.asf");
    EXPECT_TRUE(third.GetScriptCommands().empty());
    ASSERT_EQ(third.GetMarkers().size(), 1u);
    EXPECT_EQ(third.GetMarkers()[0].name, "only");
}

TEST(AsfFile, SaveRemovesWhatKilledStampsLeftBesideTheOutput)
{
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", ThreeSamples().Build());
    ASSERT_TRUE(Testing::LeaveTempOfKilledWriter(dir / "out.asf", std::string(1000, 'p')));
    // A leftover of a different output in the same folder is made as well. The listing below
    // expects only in.asf and out.asf, so that leftover must be gone too.
    ASSERT_TRUE(Testing::LeaveTempOfKilledWriter(dir / "other.asf", std::string(1000, 'p')));
    CAsfFile(dir / "in.asf").Save(dir / "out.asf");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Sorting makes the comparison independent of the order the directory lists its entries.
    EXPECT_EQ(names, (std::vector<std::string>{"in.asf", "out.asf"}));
}

TEST(AsfFile, DamagedStreamsGiveAClearError)
{
    const std::string good = ThreeSamples().Build();
    const uint64_t header = HeaderSize(good);
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    };
    std::vector<Case> cases;
    // Each case pairs one corruption with a fragment that the CAsfFormatException message must
    // contain.
    cases.push_back({"empty file", "", "too short"});
    cases.push_back({"not ASF", std::string(100, 'x'), "does not begin"});
    cases.push_back({"cut inside the data", good.substr(0, header + 60), "does not fit"});
    {
        std::string b = good;
        // Offset 16 holds the header's 64-bit size, right after its GUID; setting it ten bytes
        // past the end of the file must be refused.
        Patch64(b, 16, good.size() + 10);
        cases.push_back({"header larger than the file", b, "does not fit the file"});
    }
    {
        std::string b = good;
        // Offset 30 is where the first object inside the header begins, the same place the insert
        // at 30 uses below. Its size is set to 1 MiB, which overruns the header.
        Patch64(b, 30 + 16, 1u << 20);
        cases.push_back({"header object larger than the header", b, "does not fit the header"});
    }
    {
        std::string b = good;
        // The object just after the header gets the whole file length as its size, so it ends past
        // the file.
        Patch64(b, header + 16, good.size());
        cases.push_back({"data object past the end", b, "does not fit the file"});
    }
    cases.push_back({"stray bytes after the index", good + "xyz", "stray bytes"});
    {
        HandStream s = ThreeSamples();
        // Three commands are declared, but no bytes follow for any of them.
        s.extraHeaderObjects = ScriptCommandObject(3, 0, "");
        cases.push_back({"command count past the object", s.Build(), "runs past the end"});
    }
    {
        HandStream s = ThreeSamples();
        std::string rest;
        // A type-name length of 7 units, for "Script" with its terminator.
        Put16(rest, 7);
        rest += Utf16("Script");
        Put32(rest, 1000);
        Put16(rest, 4);  // type 4 of 1
        Put16(rest, 2);
        rest += Utf16("x");
        s.extraHeaderObjects = ScriptCommandObject(1, 1, rest);
        cases.push_back({"command type outside the type list", s.Build(), "names type 4 of 1"});
    }
    {
        HandStream s = ThreeSamples();
        std::string rest;
        Put64(rest, 0);
        Put64(rest, 1000);
        Put16(rest, 12);
        Put32(rest, 0);
        Put32(rest, 0);
        Put32(rest, 0x7FFFFFFF);  // name length far past the object
        s.extraHeaderObjects = MarkerObject(1, rest);
        cases.push_back({"marker name past the object", s.Build(), "runs past the end"});
    }
    {
        HandStream s = ThreeSamples();
        // A million markers are claimed, with no entry bytes at all.
        s.extraHeaderObjects = MarkerObject(1000000, "");
        cases.push_back({"marker count past the object", s.Build(), "runs past the end"});
    }
    // Prerolls from 2^32 ms up to all ones; each must be refused with a message naming the
    // preroll.
    for (const uint64_t preroll : {0x100000000ull, 0xFFFFFFFFFFFFFFFFull, 1ull << 60}) {
        HandStream s = ThreeSamples();
        s.preroll = preroll;
        cases.push_back({"preroll past the command times", s.Build(), "preroll of"});
    }
    {
        HandStream s = ThreeSamples();
        std::string rest;
        Put64(rest, 0);
        // The presentation time is one 100-ns unit past 0xFFFFFFFF ms, so the marker lies beyond
        // any 32-bit millisecond send time.
        Put64(rest, 0xFFFFFFFFull * 10000 + 1);
        Put16(rest, 12 + 4);
        Put32(rest, 0xFFFFFFFF);
        Put32(rest, 0);
        Put32(rest, 2);
        rest += Utf16("m");
        s.extraHeaderObjects = MarkerObject(1, rest);
        cases.push_back({"marker time past the send times", s.Build(), "beyond the 32-bit send times"});
    }

    Testing::CTempFolder dir;
    // Every case is written to the same name, so the check that the message names bad.asf applies
    // to all of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "bad.asf", c.bytes);
        try {
            // Opening alone must throw; reaching the FAIL line means the damage went unnoticed.
            CAsfFile file(dir / "bad.asf");
            FAIL() << "a damaged stream was accepted";
        } catch (const CAsfFormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.asf"), std::string::npos) << "the message names the file";
        }
    }
}

// asfmux leaves the content descriptions of a recording's display information out of the
// header's object count; the objects within the header's size are read, and saving writes their
// number.
TEST(AsfFile, AHeaderWhoseObjectCountDisagreesIsReadByItsSize)
{
    HandStream s = ThreeSamples();
    std::string description;
    // The five 16-bit text lengths; only the first and the fourth text are given below.
    for (const uint16_t length : {6, 0, 0, 12, 0})
        Put16(description, length);
    description += Utf16("T1") + Utf16("a\nb\r\nc");
    s.extraHeaderObjects = Object("75B22633-668E-11CF-A6D9-00AA0062CE6C", description) + MarkerObject(1, [] {
                               std::string m;
                               Put64(m, 0);
                               Put64(m, 30000000);
                               Put16(m, 12 + 4);
                               Put32(m, 3000);
                               Put32(m, 0);
                               Put32(m, 2);
                               return m + Utf16("m");
                           }());
    const std::string good = s.Build();
    Testing::CTempFolder dir;
    for (const uint32_t declared : {2u, 3u, 9u}) {
        SCOPED_TRACE(declared);
        std::string bytes = good;
        // Byte 24 is the low byte of the header's object count, after the 16-byte GUID and the
        // 8-byte size. Each declared value replaces the real count.
        bytes[24] = static_cast<char>(declared);
        WriteBytes(dir / "in.asf", bytes);
        CAsfFile file(dir / "in.asf");
        EXPECT_EQ(file.GetMarkers(), (std::vector<Marker>{{0, "m"}})) << "an object past the count is read";
        file.SetScriptCommands({{0, "-1", "30"}});
        file.Save(dir / "out.asf");
        const std::string saved = ReadBytes(dir / "out.asf");
        // Whatever count the input declared, the saved count must equal the six objects listed in
        // the message.
        EXPECT_EQ(static_cast<uint8_t>(saved[24]), 6u)
            << "file properties, stream, description, marker, commands, padding";
        EXPECT_NE(saved.find(Utf16("a\nb\r\nc")), std::string::npos) << "the description is kept";
        CAsfFile back(dir / "out.asf");
        EXPECT_EQ(back.GetScriptCommands().size(), 1u);
        EXPECT_EQ(back.GetMarkers().size(), 1u);
    }
}

TEST(AsfFile, ContentDescriptionIsReadReplacedAndLeftOutWhenEmpty)
{
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", ThreeSamples().Build());
    // Non-ASCII text, quotes and a CRLF line break check that all five fields come back unchanged.
    const ContentDescription shown{"第一讲 \"概述\"", "李明", "翠岭中学", "第一行\r\n第二行", "A"};
    {
        CAsfFile file(dir / "in.asf");
        EXPECT_EQ(file.GetContentDescription(), ContentDescription{});
        file.SetContentDescription(shown);
        file.Save(dir / "shown.asf");
    }
    {
        CAsfFile file(dir / "shown.asf");
        EXPECT_EQ(file.GetContentDescription(), shown);
        file.SetContentDescription({"新", "", "", "", ""});
        file.Save(dir / "again.asf");
    }
    const std::string again = ReadBytes(dir / "again.asf");
    EXPECT_EQ(CAsfFile(dir / "again.asf").GetContentDescription(), (ContentDescription{"新", "", "", "", ""}));
    EXPECT_EQ(static_cast<uint8_t>(again[24]), 4u) << "one content description in place of the old, one padding";
    CAsfFile cleared(dir / "again.asf");
    cleared.SetContentDescription({});
    cleared.Save(dir / "cleared.asf");
    // Clearing all five fields removes the object and leaves no padding change, giving back
    // exactly the original bytes.
    EXPECT_EQ(ReadBytes(dir / "cleared.asf"), ReadBytes(dir / "in.asf")) << "no content description is left";
    // A 40000-character field is refused when it is set. In UTF-16 it needs 80000 bytes, which
    // cannot fit a 16-bit length like the ones written above.
    EXPECT_THROW(cleared.SetContentDescription({std::string(40000, 'x'), "", "", "", ""}), CRunException);
}

TEST(AsfFile, CommandsAndMarkersBeforeTheFilePropertiesCountFromThePreroll)
{
    std::string command;
    Put16(command, 7);
    command += Utf16("Script");
    Put32(command, 3000 + 1500);  // 1.5 s after the preroll of 3000 ms
    Put16(command, 0);
    Put16(command, 2);
    command += Utf16("x");
    std::string marker;
    Put64(marker, 0);
    // Presentation time in 100-ns units: 5000 ms, which is 2000 ms after the preroll.
    Put64(marker, (3000 + 2000) * 10000ull);
    Put16(marker, 12 + 4);
    Put32(marker, 5000);
    Put32(marker, 0);
    Put32(marker, 2);
    marker += Utf16("m");
    const std::string objects = ScriptCommandObject(1, 1, command) + MarkerObject(1, marker);
    HandStream s = ThreeSamples();
    s.extraHeaderObjects = objects;
    std::string bytes = s.Build();
    // The same header with the two objects first, before the file properties.
    const size_t at = bytes.find(objects);
    ASSERT_NE(at, std::string::npos);
    bytes.erase(at, objects.size());
    // Offset 30 lies just past the header's own fields, so the two objects become the first ones
    // inside the header.
    bytes.insert(30, objects);

    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", bytes);
    CAsfFile file(dir / "in.asf");
    // Times are stored minus the preroll, in 100-ns units: 4500 − 3000 = 1500 ms gives 15000000,
    // and 5000 − 3000 = 2000 ms gives 20000000. Because the file properties come after these
    // objects, this checks that the preroll still applies when it is read later.
    EXPECT_EQ(file.GetScriptCommands(), (std::vector<ScriptCommand>{{15000000, "Script", "x"}}));
    EXPECT_EQ(file.GetMarkers(), (std::vector<Marker>{{20000000, "m"}}));
}

TEST(AsfFile, DamagedPacketIsReportedWhenSamplesAreRead)
{
    HandStream s = ThreeSamples();
    std::string bytes = s.Build();
    // Packets start 50 bytes into the data object.
    const uint64_t firstPacket = HeaderSize(bytes) + 50;
    bytes[firstPacket + 2] = char(0xFF);  // padding longer than the packet
    bytes[firstPacket + 3] = char(0xFF);
    Testing::CTempFolder dir;
    WriteBytes(dir / "bad.asf", bytes);
    CAsfFile file(dir / "bad.asf");
    // Opening succeeded above; the bad padding is reported only once the samples are read.
    EXPECT_THROW(file.ReadSamples([](uint16_t) { return true; }, [](const Sample&) {}), CAsfFormatException);
}

TEST(AsfFile, ReadsSamplesAndScriptStreamTexts)
{
    HandStream s;
    s.scriptStream = true;
    s.samples = {{1, 3000, "audio"},
                 {2, 3100, ScriptSample("-1", "345")},
                 {2, 3200, Utf16("NoNul", false) + Utf16("x", false)},
                 {2, 3300, ""}};
    Testing::CTempFolder dir;
    WriteBytes(dir / "s.asf", s.Build());
    CAsfFile file(dir / "s.asf");
    EXPECT_TRUE(file.HasScriptStream());
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<uint32_t> times;
    // Only stream 2 is selected, so the audio sample at 3000 ms never reaches the callback.
    file.ReadSamples([](uint16_t stream) { return stream == 2; },
                     [&](const Sample& sample) {
                         times.push_back(sample.presentationTime);
                         if (auto t = ParseScriptSample(sample.data))
                             texts.push_back(*t);
                     });
    // The empty sample at 3300 ms is still delivered, even though it yields no command text.
    EXPECT_EQ(times, (std::vector<uint32_t>{3100, 3200, 3300}));
    ASSERT_EQ(texts.size(), 2u) << "an empty sample gives no command";
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"-1", "345"}));
    EXPECT_EQ(texts[1].second, " ") << "without a NUL before the last character the command is a blank";
}

TEST(AsfFile, TooManyCommandsAreRefused)
{
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", ThreeSamples().Build());
    CAsfFile file(dir / "in.asf");
    // One more than kMaxCommands must throw with a message naming 65535. After dropping one, the
    // list fits and round-trips in full.
    std::vector<ScriptCommand> many(CAsfFile::kMaxCommands + 1, ScriptCommand{0, "-1", "0"});
    try {
        file.SetScriptCommands(many);
        FAIL();
    } catch (const CRunException& e) {
        EXPECT_NE(std::string(e.what()).find("65535"), std::string::npos) << e.what();
    }
    many.pop_back();
    file.SetScriptCommands(many);
    file.Save(dir / "out.asf");
    EXPECT_EQ(CAsfFile(dir / "out.asf").GetScriptCommands().size(), CAsfFile::kMaxCommands);
}

TEST(AsfFile, TimesUpToTheLimitAreKeptAndLaterOnesRefused)
{
    // The largest preroll leaves no time after the start of play.
    HandStream s = ThreeSamples();
    // kMaxTimeMs − 2 leaves 2 ms of play, so the latest allowed time is 2 ms, which is 20000 in
    // 100-ns units.
    s.preroll = CAsfFile::kMaxTimeMs - 2;
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", s.Build());
    CAsfFile file(dir / "in.asf");
    const uint64_t latest = 2 * 10000;
    // A command one millisecond later (10000 units) is refused; for a marker, even a single 100-ns
    // unit past the limit is refused.
    EXPECT_THROW(file.SetScriptCommands({{latest + 10000, "-1", "0"}}), CRunException);
    EXPECT_THROW(file.SetMarkers({{latest + 1, "late"}}), CRunException);
    file.SetScriptCommands({{latest, "-1", "0"}});
    file.SetMarkers({{latest, "last"}});
    file.Save(dir / "out.asf");
    CAsfFile back(dir / "out.asf");
    EXPECT_EQ(back.GetScriptCommands(), (std::vector<ScriptCommand>{{latest, "-1", "0"}}));
    EXPECT_EQ(back.GetMarkers(), (std::vector<Marker>{{latest, "last"}}));
}

TEST(AsfFile, CompressedPayloadWhoseTimesPassThe32BitsIsDamaged)
{
    HandStream s;
    s.samples = {{1, 3000, "first"}};
    std::string bytes = s.Build();
    // The packet's payload made a compressed one: time 0xFFFFFFF0, 0x20 ms apart, two samples of
    // five bytes, the second of which would lie past 32 bits.
    const size_t packet = HeaderSize(bytes) + 50;
    std::string time;
    Put32(time, 0xFFFFFFF0u);
    // The payload's time is set to 0xFFFFFFF0. Adding 0x20 puts the second sample at
    // 0x1_0000_0010, past 32 bits; the reader must report this instead of wrapping to 0x10.
    bytes.replace(packet + 12, 4, time);
    bytes[packet + 16] = 1;
    bytes[packet + 17] = 0x20;
    // Two sub-payloads, each a length byte of 5 and then five data bytes, replace twelve bytes of
    // the original payload.
    bytes.replace(packet + 18, 12,
                  std::string("\x05"
                              "aaaaa"
                              "\x05"
                              "bbbbb"));
    Testing::CTempFolder dir;
    WriteBytes(dir / "bad.asf", bytes);
    CAsfFile file(dir / "bad.asf");
    try {
        file.ReadSamples([](uint16_t) { return true; }, [](const Sample&) {});
        FAIL() << "the wrapped time was accepted";
    } catch (const CAsfFormatException& e) {
        EXPECT_NE(std::string(e.what()).find("32-bit"), std::string::npos) << e.what();
    }
}

TEST(AsfFile, WrongDurationIsRepairedFromTheSamples)
{
    HandStream s = ThreeSamples();
    // 999 hours in 100-ns units, far from the real length.
    s.playDuration = 999ull * 3600 * 10000000;
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", s.Build());
    CAsfFile file(dir / "in.asf");
    // Last sample at 4000 ms, 500 ms after the one before; the preroll of 3000 ms is not play time.
    EXPECT_EQ(file.MeasureDuration(), 15000000u);
    file.RepairDuration();
    file.Save(dir / "out.asf");
    EXPECT_EQ(CAsfFile(dir / "out.asf").GetDuration(), 15000000u);
}

TEST(AsfFile, UnknownPacketCountIsFilledIn)
{
    std::string bytes = ThreeSamples().Build();
    // header + 40 is the data object's packet count; it is set to zero here.
    Patch64(bytes, HeaderSize(bytes) + 40, 0);
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", bytes);
    CAsfFile file(dir / "in.asf");
    EXPECT_EQ(file.GetPacketCount(), 3u);
    file.Save(dir / "out.asf");
    const std::string out = ReadBytes(dir / "out.asf");
    // Save writes the count back, giving exactly the bytes the builder makes with the count filled
    // in.
    EXPECT_EQ(out, ThreeSamples().Build());
}

TEST(AsfFile, RecordingFromGStreamerKeepsPlayingAfterStamping)
{
    Testing::CTempFolder dir;
    ASSERT_TRUE(MakeRecording(dir / "rec.asf"));
    CAsfFile file(dir / "rec.asf");
    ASSERT_EQ(file.GetStreams().size(), 2u);
    const std::vector<ScriptCommand> commands = {{10000000, "-1", "30"}, {20000000, "0", "500"}};
    const std::vector<Marker> markers = {{0, "开始"}, {15000000, "Second"}};
    file.SetScriptCommands(commands);
    file.SetMarkers(markers);
    file.RepairDuration();
    file.Save(dir / "out.asf");

    CAsfFile back(dir / "out.asf");
    EXPECT_EQ(back.GetScriptCommands(), commands);
    EXPECT_EQ(back.GetMarkers(), markers);

    const auto duration = ProbeDuration(dir / "out.asf");
    ASSERT_TRUE(duration);
    // Duration as read by an outside probe, after RepairDuration and Save.
    EXPECT_NEAR(*duration, 3.48, 0.1);
    const auto chapters = ProbeChapters(dir / "out.asf");
    ASSERT_EQ(chapters.size(), 2u);
    // The marker at 15000000 units shows up as a chapter at 1.5 s, and the first keeps its title.
    EXPECT_NEAR(chapters[1].start, 1.5, 0.001);
    EXPECT_EQ(chapters[0].title, "开始");

    const DecodeResult decoded = DecodeWithGStreamer(dir / "out.asf");
    EXPECT_TRUE(decoded.ok) << decoded.output;
    // 75 frames and about 3.48 s of audio must still decode after stamping.
    EXPECT_EQ(decoded.videoFrames, 75u);
    EXPECT_NEAR(decoded.audioSeconds, 3.48, 0.06);
}

TEST(AsfFile, StreamWithoutPacketsTakesNoMemoryForItsPacketSize)
{
    if (Tamrovel::Testing::kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit the address space limit";
    HandStream s;
    s.packetSize = 0xFFFFFFF0u;  // what a hostile header may say when no packet follows
    s.playDuration = 20000000;
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", s.Build());
    const auto stampInLittleMemory = [&] {
        // EXPECT_EXIT runs this lambda in a child process, so the 256 MiB address-space cap
        // touches only the child. A buffer of the declared packet size, close to 4 GiB, could not
        // be allocated there.
        const rlimit limit{256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
        CAsfFile file(dir / "in.asf");
        file.SetMarkers({{0, "m"}});
        file.RepairDuration();
        file.Save(dir / "out.asf");
        // With no packets the measured duration is 0, so the child exits with 0; any other value,
        // or a crash, fails the test.
        return file.MeasureDuration() == 0 ? 0 : 1;
    };
    EXPECT_EXIT(std::exit(stampInLittleMemory()), ::testing::ExitedWithCode(0), "");
}

TEST(AsfFile, RandomDamageNeverReadsOutOfBounds)
{
    HandStream s;
    s.scriptStream = true;
    s.samples = {{1, 3000, "audio"}, {2, 3100, ScriptSample("-1", "345")}, {1, 3300, "audio"}};
    std::string rest;
    Put16(rest, 7);
    rest += Utf16("Script");
    Put32(rest, 4000);
    Put16(rest, 0);
    Put16(rest, 2);
    rest += Utf16("x");
    std::string marker;
    Put64(marker, 0);
    Put64(marker, 30000000);
    Put16(marker, 16);
    Put32(marker, 3000);
    Put32(marker, 0);
    Put32(marker, 2);
    marker += Utf16("m");
    s.extraHeaderObjects = ScriptCommandObject(1, 1, rest) + MarkerObject(1, marker);
    const std::string good = s.Build();

    Testing::CTempFolder dir;
    // A fixed seed makes the 400 rounds the same on every run.
    std::mt19937 random(8);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        // One to four random bytes are overwritten in each round, at random positions.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        WriteBytes(dir / "fuzz.asf", bytes);
        // Only CRunException is caught. Any other exception ends the run, and an out-of-bounds
        // access is left for the sanitizers to report.
        try {
            CAsfFile file(dir / "fuzz.asf");
            file.ReadSamples([](uint16_t) { return true; }, [](const Sample& sample) { ParseScriptSample(sample.data); });
            file.MeasureDuration();
            file.SetMarkers(file.GetMarkers());
            file.Save(dir / "out.asf");
        } catch (const CRunException&) {
        }
    }
}

// A packet whose length field declares the bytes it uses (asfmux ends a stream so) is written
// with the packet size as its length and the padding that fills it, whatever the widths of its
// fields; ffmpeg refuses the first form once the padding outgrows the declared length.
// (ffmpeg does not read hand-built streams; a recording checks what it says.)
TEST(AsfFile, PacketsDeclaringTheirOwnLengthAreWrittenWithThePacketSize)
{
    struct Case {
        const char* name;
        uint8_t lengthFlags;
    };
    // lengthFlags is the packet's first byte: bits 5–6 give the length width and bits 3–4 the
    // padding width (1 BYTE, 2 WORD, 3 DWORD). 0x50 gives 2 and 2, 0x78 gives 3 and 3, and 0x28
    // gives 1 and 1.
    const Case cases[] = {
        {"length and padding as WORDs, padding after the length", 0x50},
        {"length and padding as DWORDs", 0x78},
        {"length as a BYTE, padding counted in it", 0x28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::CTempFolder dir;
        HandStream stream = ThreeSamples();
        stream.lengthFlags = c.lengthFlags;
        WriteBytes(dir / "in.asf", stream.Build());
        CAsfFile in(dir / "in.asf");
        in.SetMarkers({{0, "开始"}});
        in.Save(dir / "out.asf");

        const CAsfFile out(dir / "out.asf");
        const std::string bytes = ReadBytes(dir / "out.asf");
        const uint64_t first = HeaderSize(bytes) + 50;
        ASSERT_EQ(out.GetPacketCount(), 3u);
        for (uint64_t k = 0; k < 3; ++k) {
            const auto* packet = reinterpret_cast<const uint8_t*>(bytes.data() + first + k * stream.packetSize);
            const unsigned lengthType = (packet[0] >> 5) & 3;
            // Even the BYTE-length input must come out with a WORD or DWORD length field.
            ASSERT_GE(lengthType, 2u) << "the packet size fits the length field";
            // The low two bytes, little-endian; comparing them with packetSize assumes the size
            // fits in 16 bits.
            const uint32_t length = packet[2] | packet[3] << 8;
            EXPECT_EQ(length, stream.packetSize);
            // The length field starts at offset 2, and the padding field comes right after it.
            const size_t paddingAt = 2 + (lengthType == 3 ? 4 : 2);
            const unsigned paddingType = (packet[0] >> 3) & 3;
            uint32_t padding = 0;
            // Padding types 1 and 2 mean that many bytes and 3 means four; 0 means no padding
            // field.
            for (unsigned i = 0; i < (paddingType == 3 ? 4u : paddingType); ++i)
                padding |= uint32_t(packet[paddingAt + i]) << (8 * i);
            // Fixed fields then lead to the single sample's data. For WORD fields, head = 4 + 2 +
            // 21 = 27, and the padding must fill packetSize − 27 − the sample size.
            const size_t head = paddingAt + (paddingType == 3 ? 4 : paddingType) + 6 + 1 + 1 + 4 + 1 + 8;
            EXPECT_EQ(padding, stream.packetSize - head - stream.samples[k].data.size());
        }
        std::vector<std::string> samples;
        out.ReadSamples([](uint16_t) { return true; }, [&](const Sample& s) { samples.push_back(s.data); });
        EXPECT_EQ(samples, (std::vector<std::string>{"first", "second", "third"}));
    }
}

TEST(AsfFile, TheLastPacketOfARecordingIsOneFfmpegReads)
{
    Testing::CTempFolder dir;
    ASSERT_TRUE(MakeRecording(dir / "rec.asf", 60));
    const std::string raw = ReadBytes(dir / "rec.asf");
    CAsfFile file(dir / "rec.asf");
    const uint32_t packetSize = file.GetPacketSize();
    const auto lengthOfLast = [&](const std::string& bytes) {
        // The last packet starts at the data start plus (count − 1) packet sizes.
        const uint64_t last = HeaderSize(bytes) + 50 + (file.GetPacketCount() - 1) * packetSize;
        // Masking the first byte with 0xE0 must give 0x40: a WORD length field and no
        // error-correction flag.
        EXPECT_EQ(static_cast<uint8_t>(bytes[last]) & 0xE0, 0x40) << "a WORD length, no error correction";
        return static_cast<uint8_t>(bytes[last + 2]) | static_cast<uint8_t>(bytes[last + 3]) << 8;
    };
    // The raw recording's last packet declares less than packetSize, so it exercises the rewrite.
    ASSERT_LT(lengthOfLast(raw), static_cast<int>(packetSize)) << "asfmux declares the bytes used";
    file.SetMarkers({{0, "开始"}});
    file.Save(dir / "out.asf");
    EXPECT_EQ(lengthOfLast(ReadBytes(dir / "out.asf")), static_cast<int>(packetSize));
    // ffmpeg must read the stamped file without reporting any error.
    EXPECT_EQ(FfmpegErrors(dir / "out.asf"), "");
}

TEST(AsfFile, PacketsOfThePacketSizeAreCopiedAsTheyAre)
{
    Testing::CTempFolder dir;
    HandStream stream = ThreeSamples();
    stream.lengthFlags = 0x50;
    std::string bytes = stream.Build();
    // Each packet's length field given the packet size, the padding after the bytes used.
    const uint64_t first = HeaderSize(bytes) + 50;
    for (uint64_t k = 0; k < 3; ++k) {
        // Writes packetSize into each WORD length field at offset 2, little-endian, so the input
        // already has the form that Save writes.
        bytes[first + k * stream.packetSize + 2] = static_cast<char>(stream.packetSize & 0xFF);
        bytes[first + k * stream.packetSize + 3] = static_cast<char>(stream.packetSize >> 8);
    }
    WriteBytes(dir / "in.asf", bytes);
    CAsfFile(dir / "in.asf").Save(dir / "out.asf");
    // There is nothing to stamp, so every byte, header included, must be copied unchanged.
    EXPECT_EQ(ReadBytes(dir / "out.asf"), bytes);
}

// The extended content description keeps what is not one of the five texts; the values that
// stand for them, under any of their names, give way to the new texts.
TEST(AsfFile, NewDisplayTextsReplaceTheirNamesakesInTheExtendedContentDescription)
{
    const auto descriptor = [](const std::string& name, uint16_t type, const std::string& value) {
        std::string d;
        // Name length in bytes: two per character plus two for the terminator.
        Put16(d, static_cast<uint16_t>(2 * name.size() + 2));
        d += Utf16(name);
        Put16(d, type);
        Put16(d, static_cast<uint16_t>(value.size()));
        return d + value;
    };
    std::string body;
    // Descriptor count 7, one for each descriptor added below.
    Put16(body, 7);
    body += descriptor("Title", 0, Utf16("Old title"));
    body += descriptor("WM/AlbumTitle", 0, Utf16("Album"));
    body += descriptor("comment", 0, Utf16("Old comment"));
    body += descriptor("WM/Author", 0, Utf16("Old author"));
    body += descriptor("Description", 0, Utf16("Old description"));
    std::string track;
    // Type 3 with a four-byte value: a non-text descriptor that must survive unchanged.
    Put32(track, 7);
    body += descriptor("WM/TrackNumber", 3, track);
    body += descriptor("WM/Rating", 0, Utf16("Old rating"));
    HandStream stream = ThreeSamples();
    stream.extraHeaderObjects = Object("D2D0A440-E307-11D2-97F0-00A0C95EA850", body);
    Testing::CTempFolder dir;
    WriteBytes(dir / "in.asf", stream.Build());
    {
        CAsfFile in(dir / "in.asf");
        ASSERT_EQ(in.GetExtendedDescriptors().size(), 7u);
        EXPECT_EQ(in.GetExtendedDescriptors()[0].Text(), "Old title");
        in.SetContentDescription({"新标题", "李明", "", "第一行\r\n第二行", ""});
        in.Save(dir / "out.asf");
    }
    const CAsfFile out(dir / "out.asf");
    EXPECT_EQ(out.GetContentDescription(), (ContentDescription{"新标题", "李明", "", "第一行\r\n第二行", ""}));
    std::vector<std::pair<std::string, std::string>> left;
    for (const ExtendedDescriptor& d : out.GetExtendedDescriptors())
        left.emplace_back(d.name, d.type == ExtendedDescriptor::kText ? d.Text() : d.value);
    // Title, comment, WM/Author, Description and WM/Rating give way as namesakes of the five
    // texts. The album and the track number stay, in their order, and the new non-empty texts
    // follow as Title, Author and Description; empty texts add nothing.
    EXPECT_EQ(left, (std::vector<std::pair<std::string, std::string>>{{"WM/AlbumTitle", "Album"},
                                                                      {"WM/TrackNumber", track},
                                                                      {"Title", "新标题"},
                                                                      {"Author", "李明"},
                                                                      {"Description", "第一行\r\n第二行"}}));
}
