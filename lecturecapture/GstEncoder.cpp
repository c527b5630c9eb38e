#include "lecturecapture/GstEncoder.h"

#include "lecturecapture/CaptureDevices.h"
#include "lecturecapture/PreviewWindow.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

namespace {

constexpr const char* kDevicePrefix = "Device://";
constexpr int kPrepareTimeoutMs = 10000;
// Enough for the encoders to catch up with a short stall of the machine.
constexpr const char* kEncoderQueue = "queue max-size-buffers=0 max-size-bytes=0 max-size-time=3000000000";

// The first sink that can show the video in a window of ours and opens here (a sink for X needs
// a display, xvimagesink also its extension); nullptr when none does.
const char* FindOverlaySink()
{
    for (const char* name : {"xvimagesink", "ximagesink", "glimagesink"}) {
        GstElement* sink = gst_element_factory_make(name, nullptr);
        if (!sink)
            continue;
        gst_object_ref_sink(sink);
        const bool bOpens = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        if (bOpens)
            return name;
    }
    return nullptr;
}

// The pictures the video encoder takes.
std::string VideoCaps(const VideoProfile& v)
{
    return "video/x-raw,format=I420,width=" + std::to_string(v.width) + ",height=" + std::to_string(v.height) +
           ",framerate=" + std::to_string(v.frameRate) + "/1,pixel-aspect-ratio=1/1";
}

std::string VideoEncoder(const VideoProfile& v)
{
    return std::string(kEncoderQueue) + " ! avenc_wmv2 bitrate=" + std::to_string(v.bitRate);
}

// A branch of the tee "split" that shows the pictures in a window. It never holds the recording
// up: its queue drops old frames, and its gate stays shut, events too, until a window is given: a
// video sink that saw the stream's format would open a window of its own. So the end of the
// stream is awaited at the file sink. The window's size changes while pictures scaled to the old
// one are on their way: the size filter lets them pass, as a refusal would stop the camera.
std::string PreviewBranch(const std::string& previewSink)
{
    return " split. ! queue leaky=downstream max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! valve "
           "name=previewgate drop=true ! videoconvert ! videoscale ! capsfilter name=previewsize "
           "caps-change-mode=delayed ! " +
           previewSink + " name=previewsink sync=false async=false";
}

// The chain of a media file's video; previewSink empty: no preview branch at all.
std::string VideoChain(const VideoProfile& v, bool bPace, const std::string& previewSink)
{
    std::ostringstream d;
    if (bPace)
        d << "clocksync ! ";
    d << "videoconvert ! videoscale ! videorate ! " << VideoCaps(v) << " ! ";
    if (previewSink.empty())
        return d.str() + VideoEncoder(v);
    d << "tee name=split ! " << VideoEncoder(v) << PreviewBranch(previewSink);
    return d.str();
}

// A camera runs in a pipeline of its own that plays from the set-up to the end, since a live
// source gives no pictures while its pipeline is paused: the preview shows the camera before the
// recording and during a pause. Its pictures go to the recording through "frames".
std::string CameraChain(const VideoProfile& v, const std::string& previewSink)
{
    return "videoconvert ! videoscale ! videorate ! " + VideoCaps(v) +
           " ! tee name=split ! queue leaky=downstream max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! appsink "
           "name=frames sync=false async=false max-buffers=2 drop=true" +
           PreviewBranch(previewSink);
}

// The recording's side of a camera: the pictures stamped with the recording's running time as
// they arrive, which stands still while the recording is paused.
std::string CameraFeedChain(const VideoProfile& v)
{
    return "appsrc name=camera is-live=true format=time do-timestamp=true leaky-type=downstream max-buffers=" +
           std::to_string(std::max(v.frameRate, 1) * 3) + " caps=\"" + VideoCaps(v) + "\" ! videorate ! " +
           VideoCaps(v) + " ! " + VideoEncoder(v);
}

std::string AudioChain(const AudioProfile& a, bool bPace)
{
    std::ostringstream d;
    if (bPace)
        d << "clocksync ! ";
    d << "audioconvert ! audioresample ! audio/x-raw,format=F32LE,layout=interleaved,rate=" << a.sampleRate
      << ",channels=" << a.channels << " ! " << kEncoderQueue << " ! avenc_wmav2 bitrate=" << a.bitRate;
    return d.str();
}

bool IsDevice(const std::string& sInput)
{
    return sInput.rfind(kDevicePrefix, 0) == 0;
}

std::string QuoteForLaunch(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool LoadProfileFor(const EncoderSetup& setup, CEncoderProfile& profile, std::string& sError)
{
    if (!setup.bUseVideo && !setup.bUseAudio) {
        sError = "the recording has neither video nor sound";
        return false;
    }
    if (!profile.Load(setup.profileFile, sError))
        return false;
    if ((setup.bUseVideo && !profile.HasVideo()) || (setup.bUseAudio && !profile.HasAudio())) {
        sError = "the profile " + setup.profileFile.string() + " has no " +
                 (setup.bUseVideo && !profile.HasVideo() ? "[Video]" : "[Audio]");
        return false;
    }
    return true;
}

// One encoded stream on its way into the muxer.
struct MuxInput {
    GstSegment segment;
    // Told the start of each buffer in running time.
    std::function<void(GstClockTime)> onBuffer;
};

// avenc_wmv2 moves its segment and stamps 1000 hours late to leave room for negative decoding
// times, and asfmux writes the stamps as they come. So each stream reaches the muxer in running
// time on a segment from 0: both streams then start together at 0.
GstPadProbeReturn StampInRunningTime(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* input = static_cast<MuxInput*>(data);
    GstSegment* segment = &input->segment;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            gst_event_copy_segment(event, segment);
            GstSegment fromZero;
            gst_segment_init(&fromZero, GST_FORMAT_TIME);
            GstEvent* replacement = gst_event_new_segment(&fromZero);
            gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = replacement;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    const auto toRunning = [segment](GstClockTime stamp) {
        guint64 running = 0;
        if (!GST_CLOCK_TIME_IS_VALID(stamp) || segment->format != GST_FORMAT_TIME)
            return stamp;
        return gst_segment_to_running_time_full(segment, GST_FORMAT_TIME, stamp, &running) > 0 ? running : 0;
    };
    GST_BUFFER_PTS(buffer) = toRunning(GST_BUFFER_PTS(buffer));
    GST_BUFFER_DTS(buffer) = toRunning(GST_BUFFER_DTS(buffer));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    if (GST_BUFFER_PTS_IS_VALID(buffer))
        input->onBuffer(GST_BUFFER_PTS(buffer));
    return GST_PAD_PROBE_OK;
}

// The element of the bin with that name, borrowed: the bin holds it. nullptr when none.
GstElement* Borrow(GstElement* bin, const char* name)
{
    GstElement* element = bin ? gst_bin_get_by_name(GST_BIN(bin), name) : nullptr;
    if (element)
        gst_object_unref(element);
    return element;
}

void ClosePipeline(GstElement*& pipeline)
{
    if (!pipeline)
        return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

// Sets the pipeline's state and waits, at most the limit, until it is reached.
bool ChangeState(GstElement* pipeline, GstState state, int timeoutMs)
{
    const GstStateChangeReturn change = gst_element_set_state(pipeline, state);
    if (change == GST_STATE_CHANGE_ASYNC)
        return gst_element_get_state(pipeline, nullptr, nullptr, timeoutMs * GST_MSECOND) != GST_STATE_CHANGE_FAILURE &&
               GST_STATE(pipeline) == state;
    return change != GST_STATE_CHANGE_FAILURE;
}

}  // namespace

CGstEncoder::~CGstEncoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_listener = nullptr;
        m_endListener = nullptr;
    }
    Reset();
}

void CGstEncoder::SetEndListener(EndListener listener)
{
    std::lock_guard lock(m_mutex);
    m_endListener = std::move(listener);
}

void CGstEncoder::ReportEnd(const std::string& sError)
{
    EndListener listener;
    {
        std::lock_guard lock(m_mutex);
        // A stop asked for is no end by itself; a stream ends by itself only once it was started.
        const bool bStarted = m_request == Request::Run || m_request == Request::Pause;
        if (!m_bPrepared || m_bEndReported || m_request == Request::Stop || (sError.empty() && !bStarted))
            return;
        m_bEndReported = true;
        listener = m_endListener;
    }
    if (listener)
        listener(sError);
}

void CGstEncoder::SetStateListener(StateListener listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void CGstEncoder::Notify(int state)
{
    StateListener listener;
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
        listener = m_listener;
    }
    if (listener)
        listener(state);
}

int CGstEncoder::GetState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::string CGstEncoder::GetLastError() const
{
    std::lock_guard lock(m_mutex);
    return m_sError;
}

uint64_t CGstEncoder::GetPreviewFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_previewFrames;
}

void CGstEncoder::Reset()
{
    if (m_pipeline || m_camera) {
        // What the closing streams report is no end of a recording: the window would drop
        // the encoder it sets up next.
        std::lock_guard lock(m_mutex);
        m_request = Request::None;
        m_bPrepared = false;
    }
    // The camera first: its pictures go into the recording's pipeline.
    ClosePipeline(m_camera);
    ClosePipeline(m_pipeline);
    m_cameraFeed = nullptr;
    m_previewSink = nullptr;
    m_previewGate = nullptr;
    m_previewSize = nullptr;
    m_bOverlayPreview = false;
    m_fileInputs.clear();
    m_finalRunningMs = 0;
    {
        std::lock_guard lock(m_mutex);
        m_muxedUpTo = 0;
        m_bDraining = false;
        m_bEnded = false;
        m_bPrepared = false;
        m_bEndReported = false;
        m_sError.clear();
        m_windowHandle = 0;
        m_previewFrames = 0;
    }
    if (GetState() != esStopped)
        Notify(esStopped);
}

bool CGstEncoder::Setup(const EncoderSetup& setup, std::string& sError)
{
    Reset();
    GError* initError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &initError)) {
        sError = std::string("GStreamer cannot start: ") + (initError ? initError->message : "");
        g_clear_error(&initError);
        return false;
    }
    CEncoderProfile profile;
    if (!LoadProfileFor(setup, profile, sError))
        return false;

    m_pipeline = NewPipeline("recorder");

    GstElement* mux = gst_element_factory_make("asfmux", "mux");
    GstElement* sink = gst_element_factory_make("filesink", "out");
    if (!mux || !sink) {
        sError = "the GStreamer elements asfmux and filesink are missing";
        if (mux)
            gst_object_unref(gst_object_ref_sink(mux));
        if (sink)
            gst_object_unref(gst_object_ref_sink(sink));
        Reset();
        return false;
    }
    g_object_set(sink, "location", setup.outputFile.c_str(), nullptr);
    GstPad* written = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        written, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer self) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
                auto* encoder = static_cast<CGstEncoder*>(self);
                {
                    std::lock_guard lock(encoder->m_mutex);
                    encoder->m_bEnded = true;
                }
                encoder->m_changed.notify_all();
                encoder->ReportEnd("");
            }
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(written);
    gst_bin_add_many(GST_BIN(m_pipeline), mux, sink, nullptr);
    gst_element_link(mux, sink);

    const char* overlaySink = FindOverlaySink();
    m_bOverlayPreview = setup.bUseVideo && overlaySink;
    const std::string previewSink = overlaySink ? overlaySink : "fakesink";
    bool bOk = true;
    if (setup.bUseVideo)
        bOk = IsDevice(setup.sVideoInput) ? AddCamera(profile.Video(), setup.sVideoInput, previewSink, mux, sError)
                                          : AddChain(true, VideoChain(profile.Video(), m_bPaceFileInputs, previewSink),
                                                     setup.sVideoInput, mux, sError);
    if (bOk && setup.bUseAudio)
        bOk = AddChain(false, AudioChain(profile.Audio(), m_bPaceFileInputs), setup.sAudioInput, mux, sError);
    if (bOk && setup.bUseVideo) {
        GstElement* previewBin = m_camera ? m_camera : m_pipeline;
        m_previewSink = Borrow(previewBin, "previewsink");
        m_previewGate = Borrow(previewBin, "previewgate");
        if (overlaySink && std::string_view(overlaySink) == "ximagesink")
            m_previewSize = Borrow(previewBin, "previewsize");
        GstPad* shown = gst_element_get_static_pad(m_previewSink, "sink");
        gst_pad_add_probe(
            shown, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer self) {
                auto* encoder = static_cast<CGstEncoder*>(self);
                std::lock_guard lock(encoder->m_mutex);
                ++encoder->m_previewFrames;
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(shown);
    }
    if (!bOk || !WaitForPrepared(sError)) {
        Reset();
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_bPrepared = true;
    return true;
}

bool CGstEncoder::AddChain(bool bVideo, const std::string& description, const std::string& sInput, GstElement* mux,
                           std::string& sError)
{
    GError* error = nullptr;
    GstElement* chain = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!chain) {
        sError = std::string("the ") + (bVideo ? "video" : "audio") +
                 " chain cannot be built: " + (error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    gst_bin_add(GST_BIN(m_pipeline), chain);
    if (!LinkToMuxer(chain, mux)) {
        sError = "the encoder's elements cannot be linked";
        return false;
    }
    return AddInput(bVideo, sInput, chain, sError);
}

bool CGstEncoder::LinkToMuxer(GstElement* chain, GstElement* mux)
{
    GstPad* out = gst_element_get_static_pad(chain, "src");
    if (!out)
        return false;
    auto* input = new MuxInput;
    gst_segment_init(&input->segment, GST_FORMAT_TIME);
    input->onBuffer = [this](GstClockTime start) { NoteMuxed(start); };
    gst_pad_add_probe(
        out, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        StampInRunningTime, input, +[](gpointer data) { delete static_cast<MuxInput*>(data); });
    gst_object_unref(out);
    return gst_element_link(chain, mux);
}

void CGstEncoder::NoteMuxed(uint64_t start)
{
    bool bDraining = false;
    {
        std::lock_guard lock(m_mutex);
        m_muxedUpTo = std::max(m_muxedUpTo, start);
        bDraining = m_bDraining;
    }
    if (bDraining)
        m_changed.notify_all();
}

bool CGstEncoder::AddCamera(const VideoProfile& video, const std::string& sInput, const std::string& previewSink,
                            GstElement* mux, std::string& sError)
{
    GError* error = nullptr;
    GstElement* feed = gst_parse_bin_from_description(CameraFeedChain(video).c_str(), TRUE, &error);
    GstElement* capture = feed ? gst_parse_bin_from_description(CameraChain(video, previewSink).c_str(), TRUE, &error)
                               : nullptr;
    if (!feed || !capture) {
        sError = std::string("the video chain cannot be built: ") + (error ? error->message : "");
        g_clear_error(&error);
        if (feed)
            gst_object_unref(gst_object_ref_sink(feed));
        return false;
    }
    gst_bin_add(GST_BIN(m_pipeline), feed);
    m_camera = NewPipeline("camera");
    gst_bin_add(GST_BIN(m_camera), capture);
    if (!LinkToMuxer(feed, mux)) {
        sError = "the encoder's elements cannot be linked";
        return false;
    }
    m_cameraFeed = Borrow(feed, "camera");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* frames, gpointer self) {
        static_cast<CGstEncoder*>(self)->OnCameraFrame(GST_ELEMENT(frames));
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(Borrow(capture, "frames")), &callbacks, this, nullptr);

    GstElement* source = CreateCaptureSource(CaptureKind::Video,
                                             sInput.substr(std::char_traits<char>::length(kDevicePrefix)), sError);
    if (!source)
        return false;
    gst_bin_add(GST_BIN(m_camera), source);
    if (!gst_element_link(source, capture)) {
        sError = "the video device \"" + sInput + "\" gives nothing the encoder can take";
        return false;
    }
    return true;
}

void CGstEncoder::OnCameraFrame(GstElement* frames)
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(frames));
    if (!sample)
        return;
    bool bRecording = false;
    {
        std::lock_guard lock(m_mutex);
        bRecording = m_request == Request::Run || m_bDraining;
    }
    // Pictures held back while the feed is not yet playing would all get the same stamp.
    GstState feedState = GST_STATE_NULL;
    bRecording = bRecording && gst_element_get_state(m_cameraFeed, &feedState, nullptr, 0) != GST_STATE_CHANGE_FAILURE &&
                 feedState == GST_STATE_PLAYING;
    GstBuffer* picture = gst_sample_get_buffer(sample);
    if (bRecording && picture) {
        // The recording stamps the picture with its own running time.
        GstBuffer* copy = gst_buffer_copy(picture);
        GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(copy) = GST_CLOCK_TIME_NONE;
        gst_app_src_push_buffer(GST_APP_SRC(m_cameraFeed), copy);
    }
    gst_sample_unref(sample);
}

GstElement* CGstEncoder::NewPipeline(const char* name)
{
    GstElement* pipeline = gst_pipeline_new(name);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus* from, GstMessage* message, gpointer self) {
            return static_cast<GstBusSyncReply>(BusSyncHandler(from, message, self));
        },
        this, nullptr);
    gst_object_unref(bus);
    return pipeline;
}

bool CGstEncoder::AddInput(bool bVideo, const std::string& sInput, GstElement* chain, std::string& sError)
{
    const char* kind = bVideo ? "video" : "audio";
    if (sInput.empty()) {
        sError = std::string("no ") + kind + " input is set";
        return false;
    }
    if (IsDevice(sInput)) {
        GstElement* source = CreateCaptureSource(bVideo ? CaptureKind::Video : CaptureKind::Audio,
                                                 sInput.substr(std::char_traits<char>::length(kDevicePrefix)), sError);
        if (!source)
            return false;
        gst_bin_add(GST_BIN(m_pipeline), source);
        if (!gst_element_link(source, chain)) {
            sError = std::string("the ") + kind + " device \"" + sInput + "\" gives nothing the encoder can take";
            return false;
        }
        return true;
    }
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(sInput), ec)) {
        sError = std::string("the ") + kind + " input file " + sInput + " does not exist";
        return false;
    }
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    if (!source || !decoder) {
        sError = "the GStreamer elements filesrc and decodebin are missing";
        return false;
    }
    g_object_set(source, "location", sInput.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), source, decoder, nullptr);
    gst_element_link(source, decoder);
    auto input = std::make_unique<FileInput>();
    input->owner = this;
    input->bVideo = bVideo;
    input->chain = chain;
    g_signal_connect(decoder, "pad-added",
                     G_CALLBACK(+[](GstElement*, GstPad* pad, FileInput* in) { in->owner->OnDecodedPad(*in, pad); }),
                     input.get());
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(+[](GstElement*, FileInput* in) {
                         {
                             std::lock_guard lock(in->owner->m_mutex);
                             in->bDone = true;
                         }
                         in->owner->m_changed.notify_all();
                     }),
                     input.get());
    m_fileInputs.push_back(std::move(input));
    return true;
}

void CGstEncoder::OnDecodedPad(FileInput& input, GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const gchar* media = gst_caps_get_size(caps) ? gst_structure_get_name(gst_caps_get_structure(caps, 0)) : "";
    const bool bWanted = g_str_has_prefix(media, input.bVideo ? "video/" : "audio/");
    gst_caps_unref(caps);
    std::lock_guard lock(m_mutex);
    // The first stream of the wanted kind is recorded; the others stay unlinked, which decodebin allows.
    if (!bWanted || input.bLinked)
        return;
    GstPad* target = gst_element_get_static_pad(input.chain, "sink");
    input.bLinked = gst_pad_link(pad, target) == GST_PAD_LINK_OK;
    gst_object_unref(target);
}

bool CGstEncoder::WaitFor(int timeoutMs, const std::function<bool()>& done)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done() || !m_sError.empty(); }) &&
           m_sError.empty();
}

// Opens the inputs and the output (READY to PAUSED) and, for file inputs, waits until their
// streams are found, so that a missing device, a bad file or an unwritable output fail here. A
// camera starts playing, for the preview.
bool CGstEncoder::WaitForPrepared(std::string& sError)
{
    bool bOk = ChangeState(m_pipeline, GST_STATE_PAUSED, kPrepareTimeoutMs);
    if (bOk && m_camera)
        bOk = ChangeState(m_camera, GST_STATE_PLAYING, kPrepareTimeoutMs);
    if (bOk)
        bOk = WaitFor(kPrepareTimeoutMs, [this] {
            for (const auto& input : m_fileInputs)
                if (!input->bDone)
                    return false;
            return true;
        });
    std::lock_guard lock(m_mutex);
    for (const auto& input : m_fileInputs)
        if (bOk && !input->bLinked) {
            sError = std::string("the input file has no ") + (input->bVideo ? "video" : "sound");
            return false;
        }
    if (!bOk)
        sError = m_sError.empty() ? "the inputs or the output cannot be opened" : m_sError;
    return bOk;
}

int CGstEncoder::BusSyncHandler(GstBus*, GstMessage* message, void* self)
{
    static_cast<CGstEncoder*>(self)->OnBusMessage(message);
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void CGstEncoder::OnBusMessage(GstMessage* message)
{
    int notifyState = 0;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        // The window is told what failed; the log keeps GStreamer's details too.
        const std::string sError = std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " +
                                   (error ? error->message : "error");
        {
            std::lock_guard lock(m_mutex);
            if (m_sError.empty())
                m_sError = sError + (debug ? std::string(" (") + debug + ")" : "");
        }
        g_clear_error(&error);
        g_free(debug);
        m_changed.notify_all();
        ReportEnd(sError);
        break;
    }
    case GST_MESSAGE_STATE_CHANGED: {
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline))
            break;
        GstState newState = GST_STATE_VOID_PENDING;
        gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
        std::lock_guard lock(m_mutex);
        if (newState == GST_STATE_PLAYING && m_request == Request::Run && m_state != esRunning)
            notifyState = esRunning;
        else if (newState == GST_STATE_PAUSED && m_request == Request::Pause && m_state != esPaused)
            notifyState = esPaused;
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        if (!gst_is_video_overlay_prepare_window_handle_message(message))
            break;
        std::lock_guard lock(m_mutex);
        if (m_windowHandle)
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message)), m_windowHandle);
        break;
    }
    default:
        break;
    }
    if (notifyState)
        Notify(notifyState);
}

bool CGstEncoder::Start()
{
    if (!m_pipeline)
        return false;
    int state = esStopped;
    {
        std::lock_guard lock(m_mutex);
        if (m_request == Request::Stop || m_request == Request::Run)
            return m_request == Request::Run;
        state = m_state;
        m_request = Request::Run;
    }
    if (state == esStopped)
        Notify(esStarting);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        std::lock_guard lock(m_mutex);
        m_request = Request::Pause;
        return false;
    }
    return true;
}

bool CGstEncoder::Pause()
{
    if (!m_pipeline)
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_request != Request::Run)
            return m_request == Request::Pause;
        m_request = Request::Pause;
    }
    return gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool CGstEncoder::Stop(int timeoutMs)
{
    if (!m_pipeline)
        return GetState() == esStopped;
    // The last running time handed out: from the stop on it stays this one.
    const int64_t atStop = GetRunningTimeMs();
    Request before = Request::None;
    {
        std::lock_guard lock(m_mutex);
        before = m_request;
        m_request = Request::Stop;
        m_bDraining = before == Request::Run || before == Request::Pause;
    }
    if (before == Request::None || before == Request::Stop) {
        // Never started: nothing was recorded; the prepared pipeline is only closed.
        m_finalRunningMs = 0;
        Reset();
        return before == Request::None;
    }
    m_finalRunningMs = atStop;
    Notify(esStopping);
    // Live sources deliver the end of the stream only while playing; the few milliseconds this
    // adds after a pause are negligible.
    if (before == Request::Pause)
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    // A script command stamped at the stop must fall inside the stream, where a player fires it,
    // but the sources' last pictures and sound are still on their way: the stream ends once
    // the muxer has what was recorded up to that time. A stalled source takes at most half the
    // stop's time, so that the end of the stream can still be written.
    const GstClockTime target = static_cast<GstClockTime>(atStop) * GST_MSECOND;
    WaitFor(timeoutMs / 2, [this, target] { return m_bEnded || m_muxedUpTo >= target; });
    {
        std::lock_guard lock(m_mutex);
        m_bDraining = false;
    }
    gst_element_send_event(m_pipeline, gst_event_new_eos());
    const bool bEnded = WaitFor(timeoutMs - timeoutMs / 2, [this] { return m_bEnded; });
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    Notify(esStopped);
    return bEnded;
}

bool CGstEncoder::WaitForEnd(int timeoutMs)
{
    return WaitFor(timeoutMs, [this] { return m_bEnded; });
}

int64_t CGstEncoder::GetRunningTimeMs() const
{
    if (!m_pipeline)
        return 0;
    Request request = Request::None;
    {
        std::lock_guard lock(m_mutex);
        request = m_request;
    }
    if (request == Request::None)
        return 0;
    if (request == Request::Stop)
        return m_finalRunningMs;
    GstClockTime running = gst_element_get_start_time(m_pipeline);
    // While playing the running time is the clock's time since the base time, which the pipeline
    // moves on by the length of each pause.
    if (request == Request::Run && GST_STATE(m_pipeline) == GST_STATE_PLAYING) {
        if (GstClock* clock = gst_element_get_clock(m_pipeline)) {
            const GstClockTime now = gst_clock_get_time(clock);
            const GstClockTime base = gst_element_get_base_time(m_pipeline);
            running = now > base ? now - base : 0;
            gst_object_unref(clock);
        }
    }
    return GST_CLOCK_TIME_IS_VALID(running) ? static_cast<int64_t>(running / GST_MSECOND) : 0;
}

bool CGstEncoder::HasPreview() const
{
    return m_pipeline && m_bOverlayPreview;
}

bool CGstEncoder::StartPreview(uintptr_t windowHandle)
{
    if (!HasPreview() || !windowHandle)
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_windowHandle = windowHandle;
    }
    if (GST_IS_VIDEO_OVERLAY(m_previewSink))
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_previewSink), windowHandle);
    // ximagesink draws the pictures at their own size: they are scaled to the window here, the
    // proportion kept with borders.
    int width = 0, height = 0;
    {
        std::lock_guard lock(m_mutex);
        width = m_previewWidth & ~1;  // I420's colour planes are half the size
        height = m_previewHeight & ~1;
    }
    const bool bSized = (width >= 2 && height >= 2) || GetWindowSize(windowHandle, width, height);
    if (m_previewSize && bSized) {
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        g_object_set(m_previewSize, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    g_object_set(m_previewGate, "drop", FALSE, nullptr);
    return true;
}

void CGstEncoder::SetPreviewSize(int width, int height)
{
    std::lock_guard lock(m_mutex);
    m_previewWidth = width;
    m_previewHeight = height;
}

std::string CGstEncoder::FileInputLaunchLine(const EncoderSetup& setup, std::string& sError)
{
    if ((setup.bUseVideo && IsDevice(setup.sVideoInput)) || (setup.bUseAudio && IsDevice(setup.sAudioInput))) {
        sError = "the inputs are not files";
        return {};
    }
    CEncoderProfile profile;
    if (!LoadProfileFor(setup, profile, sError))
        return {};
    std::ostringstream line;
    line << "asfmux name=mux ! filesink location=" << QuoteForLaunch(setup.outputFile.string());
    if (setup.bUseVideo)
        line << " filesrc location=" << QuoteForLaunch(setup.sVideoInput) << " ! decodebin ! "
             << VideoChain(profile.Video(), false, "") << " ! mux.";
    if (setup.bUseAudio)
        line << " filesrc location=" << QuoteForLaunch(setup.sAudioInput) << " ! decodebin ! "
             << AudioChain(profile.Audio(), false) << " ! mux.";
    return line.str();
}

std::unique_ptr<IEncoder> CreateEncoder()
{
    return std::make_unique<CGstEncoder>();
}

}  // namespace Tamrovel::Recorder
