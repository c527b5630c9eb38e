/*
 * Drives CEncoderProfile::Load over profile texts written to a temporary Standard.prx and checks
 * the result, the error text and which kinds of stream were read. Each ProfileCase row gives the
 * text, whether the file is written at all, and the outcome expected. A loaded video part must
 * give 320x240 at 15 frames and 300000 bit/s, and an audio part 22050 Hz, one channel and 32000
 * bit/s. Two further tests load the profile from the program folder and check that a failed reload
 * keeps the earlier values.
 */
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/EncoderProfile.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;

namespace {

// The values checked after a successful load; they use LF line ends.
constexpr const char* kVideo = "[Video]\nWidth=320\nHeight=240\nFrameRate=15\nBitRate=300000\n";
// Lower-case section name, CRLF line ends and spaces around '=': the AudioOnly and Both cases
// expect these to load.
constexpr const char* kAudio = "[audio]\r\nSampleRate = 22050\r\nChannels=1\r\nBitRate=32000\r\n";

struct ProfileCase {
    const char* name;
    std::string text;
    // When true, the path is passed without writing the file and text is ignored.
    bool bMissing;  // no file at all
    bool bLoads;
    bool bVideo, bAudio;
    // Checked with find, so an empty string only suits rows that load.
    const char* errorPart;  // a piece of the reason on failure
};

class EncoderProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(EncoderProfileTest, LoadsOrGivesTheReason)
{
    const ProfileCase& c = GetParam();
    Testing::CTempFolder folder;
    const auto file = c.bMissing ? folder / "Standard.prx" : folder.Write("Standard.prx", c.text);
    CEncoderProfile profile;
    std::string error;
    ASSERT_EQ(profile.Load(file, error), c.bLoads) << error;
    if (!c.bLoads) {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // A profile that was never loaded must show neither kind after a failure.
        EXPECT_FALSE(profile.HasVideo() || profile.HasAudio());
        return;
    }
    EXPECT_EQ(profile.HasVideo(), c.bVideo);
    EXPECT_EQ(profile.HasAudio(), c.bAudio);
    if (c.bVideo) {
        EXPECT_EQ(profile.Video().width, 320);
        EXPECT_EQ(profile.Video().height, 240);
        EXPECT_EQ(profile.Video().frameRate, 15);
        EXPECT_EQ(profile.Video().bitRate, 300000);
    }
    if (c.bAudio) {
        EXPECT_EQ(profile.Audio().sampleRate, 22050);
        EXPECT_EQ(profile.Audio().channels, 1);
        EXPECT_EQ(profile.Audio().bitRate, 32000);
    }
}

// The gtest name of each case is its name field. For example, KeyMissing lacks FrameRate, so the
// reason must name it; GoodVideoBadAudio fails as a whole on its zero SampleRate.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderProfileTest,
    ::testing::Values(ProfileCase{"Both", std::string("; comment\n") + kVideo + "\n" + kAudio, false, true, true, true, ""},
                      ProfileCase{"VideoOnly", kVideo, false, true, true, false, ""},
                      ProfileCase{"AudioOnly", kAudio, false, true, false, true, ""},
                      ProfileCase{"Missing", "", true, false, false, false, "missing"},
                      ProfileCase{"Empty", "", false, false, false, false, "neither"},
                      ProfileCase{"KeyMissing", "[Video]\nWidth=320\nHeight=240\nBitRate=300000\n", false, false, false,
                                  false, "FrameRate"},
                      ProfileCase{"NotANumber", "[Audio]\nSampleRate=44.1k\nChannels=2\nBitRate=64000\n", false, false,
                                  false, false, "SampleRate"},
                      ProfileCase{"OutOfRange", "[Audio]\nSampleRate=44100\nChannels=6\nBitRate=64000\n", false, false,
                                  false, false, "Channels"},
                      ProfileCase{"Negative", "[Video]\nWidth=-320\nHeight=240\nFrameRate=15\nBitRate=300000\n", false,
                                  false, false, false, "Width"},
                      ProfileCase{"OddSize", "[Video]\nWidth=321\nHeight=240\nFrameRate=15\nBitRate=300000\n", false,
                                  false, false, false, "even"},
                      ProfileCase{"GoodVideoBadAudio",
                                  std::string(kVideo) + "[Audio]\nSampleRate=0\nChannels=2\nBitRate=64000\n", false,
                                  false, false, false, "SampleRate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncoderProfileShipped, TheProgramFolderProfileLoadsBothKinds)
{
    CEncoderProfile profile;
    std::string error;
    // SUITE_PROGRAM_DIR is the program folder; its shipped profile must hold both kinds.
    ASSERT_TRUE(profile.Load(std::filesystem::path(SUITE_PROGRAM_DIR) / "Standard.prx", error)) << error;
    EXPECT_TRUE(profile.HasVideo());
    EXPECT_TRUE(profile.HasAudio());
}

TEST(EncoderProfileReload, AFailedLoadKeepsTheProfile)
{
    Testing::CTempFolder folder;
    CEncoderProfile profile;
    std::string error;
    ASSERT_TRUE(profile.Load(folder.Write("good.prx", kVideo), error));
    // The Width value is not a number; the earlier video values must survive this load.
    EXPECT_FALSE(profile.Load(folder.Write("bad.prx", "[Video]\nWidth=x\n"), error));
    EXPECT_TRUE(profile.HasVideo());
    EXPECT_EQ(profile.Video().width, 320);
}

}  // namespace
