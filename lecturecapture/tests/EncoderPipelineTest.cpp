// ctest-labels: asf
#include "foundation/AsfFile.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/GstEncoder.h"
#include "support/RecorderFixtures.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <optional>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path ShippedProfile()
{
    return fs::path(SUITE_PROGRAM_DIR) / "Standard.prx";
}

EncoderSetup TestSources(const fs::path& folder)
{
    EncoderSetup setup;
    setup.sVideoInput = "Device://videotestsrc";
    setup.sAudioInput = "Device://audiotestsrc";
    setup.outputFile = folder / "Original.asf";
    setup.profileFile = ShippedProfile();
    return setup;
}

// Everything the listener heard, in order; it is called from GStreamer's threads too.
struct StateLog {
    std::mutex mutex;
    std::vector<int> states;
    void Attach(IEncoder& encoder)
    {
        encoder.SetStateListener([this](int state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
        });
    }
    std::vector<int> Get()
    {
        std::lock_guard lock(mutex);
        return states;
    }
};

// What the end listener heard; a test waits for it.
struct EndLog {
    std::mutex mutex;
    std::condition_variable heard;
    std::vector<std::string> ends;
    void Attach(IEncoder& encoder)
    {
        encoder.SetEndListener([this](const std::string& error) {
            std::lock_guard lock(mutex);
            ends.push_back(error);
            heard.notify_all();
        });
    }
    // The first end, or none when nothing came within a limit far beyond the test's need.
    std::optional<std::string> Wait()
    {
        std::unique_lock lock(mutex);
        if (!heard.wait_for(lock, 30s, [this] { return !ends.empty(); }))
            return std::nullopt;
        return ends.front();
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return ends.size();
    }
};

// The GStreamer encoder with what its two listeners heard.
struct WatchedEncoder {
    CGstEncoder encoder;
    StateLog states;
    EndLog ends;
    WatchedEncoder()
    {
        states.Attach(encoder);
        ends.Attach(encoder);
    }
};

fs::path MakeClip(const fs::path& folder)
{
    std::string error;
    const fs::path clip = Testing::MakeClip(folder, error);
    EXPECT_FALSE(clip.empty()) << error;
    return clip;
}

struct Played {
    bool bEnded = false;
    double mediaSeconds = 0;  // end of the last decoded buffer
    std::string title;
    std::string error;
};

// The end of the last buffer decoded, over every stream.
struct MediaEnd {
    std::mutex mutex;
    GstClockTime end = 0;
};

// Each decoded stream goes to a fakesink of its own that notes where its media ends.
void SinkDecodedPad(GstElement* decoder, GstPad* pad, MediaEnd* media)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(GST_ELEMENT_PARENT(decoder)), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_pad_add_probe(
        sinkPad, GST_PAD_PROBE_TYPE_BUFFER,
        +[](GstPad*, GstPadProbeInfo* info, gpointer data) {
            auto* noted = static_cast<MediaEnd*>(data);
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            if (GST_BUFFER_PTS_IS_VALID(buffer)) {
                std::lock_guard lock(noted->mutex);
                const GstClockTime duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
                noted->end = std::max(noted->end, GST_BUFFER_PTS(buffer) + duration);
            }
            return GST_PAD_PROBE_OK;
        },
        media, nullptr);
    gst_object_unref(sinkPad);
}

// Plays the file to its end as fast as it decodes (no clock) and notes where its media ends.
Played PlayToEnd(const fs::path& file)
{
    Played played;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(("filesrc location=\"" + file.string() + "\" ! decodebin name=d").c_str(),
                                            &error);
    if (!pipeline) {
        played.error = error ? error->message : "no pipeline";
        g_clear_error(&error);
        return played;
    }
    MediaEnd media;
    GstElement* decoder = gst_bin_get_by_name(GST_BIN(pipeline), "d");
    g_signal_connect(decoder, "pad-added", G_CALLBACK(SinkDecodedPad), &media);
    gst_object_unref(decoder);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    while (GstMessage* message = gst_bus_timed_pop_filtered(
               bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_TAG))) {
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_TAG) {
            GstTagList* tags = nullptr;
            gst_message_parse_tag(message, &tags);
            gchar* title = nullptr;
            if (gst_tag_list_get_string(tags, GST_TAG_TITLE, &title))
                played.title = title;
            g_free(title);
            gst_tag_list_unref(tags);
        } else if (type == GST_MESSAGE_ERROR) {
            gst_message_parse_error(message, &error, nullptr);
            played.error = error ? error->message : "error";
            g_clear_error(&error);
        }
        gst_message_unref(message);
        if (type == GST_MESSAGE_EOS)
            played.bEnded = true;
        if (type != GST_MESSAGE_TAG)
            break;
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    played.mediaSeconds = static_cast<double>(media.end) / GST_SECOND;
    return played;
}

TEST(EncoderPipelineTest, RecordsWithoutThePauseAndScriptTimesFallInsideTheStream)
{
    Testing::CTempFolder folder;
    auto encoder = CreateEncoder();
    StateLog log;
    log.Attach(*encoder);
    std::string error;
    ASSERT_TRUE(encoder->Setup(TestSources(folder.Path()), error)) << error;
    EXPECT_EQ(encoder->GetState(), esStopped);
    EXPECT_EQ(encoder->GetRunningTimeMs(), 0);

    // 5 s of wall time: 2 s recorded, 2 s paused, 1 s recorded. Script times are taken as the
    // project window takes them, right after a slide change.
    ASSERT_TRUE(encoder->Start());
    std::this_thread::sleep_for(1s);
    const int64_t firstGoNext = encoder->GetRunningTimeMs();
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(encoder->Pause());
    const int64_t atPause = encoder->GetRunningTimeMs();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(encoder->GetState(), esPaused);
    EXPECT_EQ(encoder->GetRunningTimeMs(), atPause) << "the running time stands still while paused";
    ASSERT_TRUE(encoder->Start());
    std::this_thread::sleep_for(500ms);
    const int64_t secondGoNext = encoder->GetRunningTimeMs();
    std::this_thread::sleep_for(500ms);
    const int64_t lastGoNext = encoder->GetRunningTimeMs();
    ASSERT_TRUE(encoder->Stop(10000)) << dynamic_cast<CGstEncoder&>(*encoder).GetLastError();
    EXPECT_EQ(encoder->GetState(), esStopped);

    const std::vector<int> expected{esStarting, esRunning, esPaused, esRunning, esStopping, esStopped};
    EXPECT_EQ(log.Get(), expected);

    const Played played = PlayToEnd(folder / "Original.asf");
    ASSERT_TRUE(played.bEnded) << played.error;
    std::printf("media %.3f s; script times %lld, %lld, %lld, %lld ms\n", played.mediaSeconds,
                static_cast<long long>(firstGoNext), static_cast<long long>(atPause),
                static_cast<long long>(secondGoNext), static_cast<long long>(lastGoNext));
    // About 3 s of media: the 2 s pause is left out (generous bounds, the machine may be busy).
    EXPECT_GT(played.mediaSeconds, 2.3);
    EXPECT_LT(played.mediaSeconds, 4.2);
    EXPECT_GT(lastGoNext, 2300) << "pause left out of the running time, not the recording";
    EXPECT_LT(lastGoNext, 4200);
    for (const int64_t at : {firstGoNext, atPause, secondGoNext, lastGoNext})
        EXPECT_LE(at / 1000.0, played.mediaSeconds) << "a script time at " << at << " ms lies past the stream";
    EXPECT_LT(firstGoNext, atPause);
    EXPECT_LT(atPause, secondGoNext);
    // The whole file decodes too with another reader.
    const auto probed = Testing::AsfFixtures::ProbeDuration(folder / "Original.asf");
    ASSERT_TRUE(probed.has_value());
    EXPECT_NEAR(*probed, played.mediaSeconds, 0.5);
}

// A microphone that hands each piece of sound over well after it was captured, as a device with a
// long latency does: at any moment, what was recorded last is still on its way. Its pieces are
// whole frames of the sound encoder, so that no padding of the last frame lengthens the stream.
constexpr const char* kLaggingMicrophone = "Lagging Microphone";
constexpr const char* kLaggingMicrophoneSource =
    "audiotestsrc is-live=true samplesperbuffer=4096 ! audio/x-raw,rate=44100 ! identity sync=true "
    "ts-offset=200000000";

// A GObject type's instance or class that adds nothing to its parent's.
template <class Parent>
struct Derived {
    Parent parent;
};

using LaggingMicrophone = Derived<GstDevice>;
using LaggingMicrophoneClass = Derived<GstDeviceClass>;
G_DEFINE_TYPE(LaggingMicrophone, lagging_microphone, GST_TYPE_DEVICE)
void lagging_microphone_init(LaggingMicrophone*) {}
void lagging_microphone_class_init(LaggingMicrophoneClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = [](GstDevice*, const gchar*) {
        return gst_parse_bin_from_description(kLaggingMicrophoneSource, TRUE, nullptr);
    };
}

using LaggingMicrophoneProvider = Derived<GstDeviceProvider>;
using LaggingMicrophoneProviderClass = Derived<GstDeviceProviderClass>;
G_DEFINE_TYPE(LaggingMicrophoneProvider, lagging_microphone_provider, GST_TYPE_DEVICE_PROVIDER)
void lagging_microphone_provider_init(LaggingMicrophoneProvider*) {}
void lagging_microphone_provider_class_init(LaggingMicrophoneProviderClass* klass)
{
    gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), kLaggingMicrophone, "Audio/Source",
                                                  "A microphone of the tests", "tests");
    GST_DEVICE_PROVIDER_CLASS(klass)->probe = [](GstDeviceProvider*) {
        GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
        gpointer device = g_object_new(lagging_microphone_get_type(), "display-name", kLaggingMicrophone,
                                       "device-class", "Audio/Source", "caps", caps, nullptr);
        gst_caps_unref(caps);
        return g_list_append(nullptr, device);
    };
}

// The recorder finds the lagging microphone among the system's devices.
void InstallLaggingMicrophone()
{
    static const bool bInstalled = gst_init_check(nullptr, nullptr, nullptr) &&
                                   gst_device_provider_register(nullptr, "laggingmicrophone", GST_RANK_PRIMARY,
                                                                lagging_microphone_provider_get_type());
    ASSERT_TRUE(bInstalled);
}

// A slide changed in the very moment the teacher stops gets the running time of that moment; the
// stream holds it, whichever sources record, however late their recording reaches the encoder,
// and whether the stop comes from a pause.
TEST(EncoderPipelineTest, TheRunningTimeTakenAtTheStopFallsInsideTheStream)
{
    struct Case {
        const char* what;
        bool bVideo;
        bool bAudio;
        bool bFromPause;
        const char* audioInput;
    } cases[] = {
        {"video and sound", true, true, false, "Device://audiotestsrc"},
        {"sound only", false, true, false, "Device://audiotestsrc"},
        {"video only", true, false, false, "Device://audiotestsrc"},
        {"video and sound, from the pause", true, true, true, "Device://audiotestsrc"},
        {"late sound only", false, true, false, "Device://Lagging Microphone"},
    };
    InstallLaggingMicrophone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::CTempFolder folder;
        EncoderSetup setup = TestSources(folder.Path());
        setup.bUseVideo = c.bVideo;
        setup.bUseAudio = c.bAudio;
        setup.sAudioInput = c.audioInput;
        CGstEncoder encoder;
        std::string error;
        ASSERT_TRUE(encoder.Setup(setup, error)) << error;
        ASSERT_TRUE(encoder.Start());
        std::this_thread::sleep_for(700ms);
        if (c.bFromPause) {
            ASSERT_TRUE(encoder.Pause());
        }
        const int64_t atStop = encoder.GetRunningTimeMs();
        ASSERT_TRUE(encoder.Stop(10000)) << encoder.GetLastError();
        const int64_t afterStop = encoder.GetRunningTimeMs();

        const Played played = PlayToEnd(folder / "Original.asf");
        ASSERT_TRUE(played.bEnded) << played.error;
        EXPECT_GT(atStop, 300);
        EXPECT_LE(atStop / 1000.0, played.mediaSeconds) << "a slide changed as the recording stopped lies past it";
        EXPECT_GE(afterStop, atStop) << "the running time after the stop is that of the stop";
        EXPECT_LE(afterStop / 1000.0, played.mediaSeconds);
    }
}

TEST(EncoderPipelineTest, RecordsAMediaFileAsVideoInputWithoutSoundAndStopsFromThePause)
{
    Testing::CTempFolder folder;
    const fs::path clip = MakeClip(folder.Path());

    EncoderSetup setup = TestSources(folder.Path());
    setup.bUseAudio = false;
    setup.sVideoInput = clip.string();
    auto encoder = CreateEncoder();
    std::string error;
    ASSERT_TRUE(encoder->Setup(setup, error)) << error;
    ASSERT_TRUE(encoder->Start());
    // The clip plays at its own speed; it lasts 2 s. The recording ends from the pause, as after
    // "停止录制".
    std::this_thread::sleep_for(1200ms);
    const int64_t goNext = encoder->GetRunningTimeMs();
    ASSERT_TRUE(encoder->Pause());
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(encoder->Stop(10000)) << dynamic_cast<CGstEncoder&>(*encoder).GetLastError();

    const Played played = PlayToEnd(folder / "Original.asf");
    ASSERT_TRUE(played.bEnded) << played.error;
    EXPECT_GT(played.mediaSeconds, 0.8);
    EXPECT_LE(goNext / 1000.0, played.mediaSeconds);
}

TEST(EncoderPipelineTest, FileInputsThatRunOutReportTheEndOnceAndTheStopClosesTheStream)
{
    Testing::CTempFolder folder;
    EncoderSetup setup = TestSources(folder.Path());
    setup.sVideoInput = MakeClip(folder.Path()).string();
    setup.sAudioInput = setup.sVideoInput;
    WatchedEncoder watched;
    auto& [encoder, states, ends] = watched;
    encoder.SetPaceFileInputs(false);
    std::string error;
    ASSERT_TRUE(encoder.Setup(setup, error)) << error;
    EXPECT_EQ(ends.Count(), 0u);
    ASSERT_TRUE(encoder.Start());

    EXPECT_EQ(ends.Wait(), std::optional<std::string>(""));
    // The state is the window's to end: it stays until the stop.
    EXPECT_EQ(encoder.GetState(), esRunning);
    ASSERT_TRUE(encoder.Stop(10000)) << encoder.GetLastError();
    EXPECT_EQ(states.Get(), (std::vector<int>{esStarting, esRunning, esStopping, esStopped}));
    EXPECT_EQ(ends.Count(), 1u);

    const Played played = PlayToEnd(folder / "Original.asf");
    ASSERT_TRUE(played.bEnded) << played.error;
    EXPECT_GT(played.mediaSeconds, 1.5);
}

TEST(EncoderPipelineTest, AnErrorWhileRecordingIsReportedAndTheStopEndsIt)
{
    // Every write to /dev/full fails as on a full disk; opening it succeeds, so the set-up does.
    Testing::CTempFolder folder;
    EncoderSetup setup = TestSources(folder.Path());
    setup.outputFile = "/dev/full";
    WatchedEncoder watched;
    auto& [encoder, states, ends] = watched;
    std::string error;
    ASSERT_TRUE(encoder.Setup(setup, error)) << error;
    ASSERT_TRUE(encoder.Start());

    const std::optional<std::string> reported = ends.Wait();
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(reported->rfind("out: ", 0), 0u) << *reported;
    EXPECT_FALSE(encoder.GetLastError().empty());
    EXPECT_FALSE(encoder.Stop(10000));
    EXPECT_EQ(encoder.GetState(), esStopped);
    EXPECT_EQ(states.Get().back(), esStopped);
    EXPECT_EQ(ends.Count(), 1u);
}

// The display information, a description of two lines among it, goes into the final stream as
// AsfStamp writes it from a raw recording.
TEST(EncoderPipelineTest, DisplayInformationGoesThroughAsfStampIntoTheFinalStream)
{
    Testing::CTempFolder folder;
    const EncoderSetup setup = TestSources(folder.Path());
    auto encoder = CreateEncoder();
    std::string error;
    ASSERT_TRUE(encoder->Setup(setup, error)) << error;
    ASSERT_TRUE(encoder->Start());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(encoder->Stop(10000)) << dynamic_cast<CGstEncoder&>(*encoder).GetLastError();

    using namespace Testing::AsfFixtures;
    WriteBytes(folder / "script.txt", StampScriptFile({"00:00:00:000 第一页"}, {"00:00:00:030 -1 30"}));
    const ProgramResult stamped = RunProgram(
        {AsfStampPath(), "-in", (folder / "Original.asf").string(), "-out", (folder / "lecture.asf").string(),
         "-script", (folder / "script.txt").string(), "-title", "第一课", "-author", "李明", "-copyright", "翠岭中学",
         "-rating", "普通", "-description", "计算机网络的组成\r\n网络的分类"});
    ASSERT_EQ(stamped.exitCode, 0) << stamped.output;
    const Asf::CAsfFile final(folder / "lecture.asf");
    EXPECT_EQ(final.GetMarkers().size(), 1u);
    EXPECT_EQ(final.GetContentDescription(),
              (Asf::ContentDescription{"第一课", "李明", "翠岭中学", "计算机网络的组成\r\n网络的分类", "普通"}));
    // Other readers take it as it is (ffprobe shows no rating).
    const std::string tags = ProbeTags(folder / "lecture.asf");
    for (const char* text : {"\"第一课\"", "\"李明\"", "\"翠岭中学\"", "计算机网络的组成\\r\\n网络的分类"})
        EXPECT_NE(tags.find(text), std::string::npos) << text << " in " << tags;
    const Played played = PlayToEnd(folder / "lecture.asf");
    EXPECT_TRUE(played.bEnded) << played.error;
    EXPECT_EQ(played.title, "第一课");
}

TEST(EncoderPipelineTest, SetupFailsWithAReason)
{
    Testing::CTempFolder folder;
    struct Case {
        const char* what;
        void (*change)(EncoderSetup&, const fs::path&);
        const char* reasonPart;
    } cases[] = {
        {"missing file input", [](EncoderSetup& s, const fs::path& f) { s.sVideoInput = (f / "gone.avi").string(); },
         "does not exist"},
        {"missing profile", [](EncoderSetup& s, const fs::path& f) { s.profileFile = f / "Standard.prx"; }, "missing"},
        {"unknown device", [](EncoderSetup& s, const fs::path&) { s.sAudioInput = "Device://No Such Microphone"; },
         "No Such Microphone"},
        {"output folder missing",
         [](EncoderSetup& s, const fs::path& f) { s.outputFile = f / "gone" / "Original.asf"; }, ""},
        {"neither video nor sound",
         [](EncoderSetup& s, const fs::path&) {
             s.bUseVideo = false;
             s.bUseAudio = false;
         },
         "neither"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EncoderSetup setup = TestSources(folder.Path());
        c.change(setup, folder.Path());
        auto encoder = CreateEncoder();
        std::string error;
        EXPECT_FALSE(encoder->Setup(setup, error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
        EXPECT_FALSE(encoder->Start());
        EXPECT_EQ(encoder->GetState(), esStopped);
    }
}

}  // namespace
