#pragma once
// The recorder's encoder as a GStreamer pipeline: capture devices (or media files through
// decodebin) into WMV2 video and WMA2 sound, muxed by asfmux into the output file, with a preview
// branch that shows the video in a window once one is given.
//
// Pause and resume move the whole pipeline between PLAYING and PAUSED. Its running time stands
// still while paused, and the live sources stamp their buffers with it, so the stream and
// GetRunningTimeMs both leave the paused time out. File inputs are paced to the clock (clocksync),
// which makes them behave like live sources. A video device plays in a pipeline of its own from
// the set-up on, so that the preview shows it before the recording and while it is paused; its
// pictures enter the recording, stamped with the recording's running time, only while it runs.
//
// The state listener is called from the calling thread (1 starting, 4 stopping, 5 stopped) and
// from GStreamer's own threads (2 running, 3 paused): a window queues each call to itself. The end
// listener hears from GStreamer's threads when an error stops the stream or the file inputs run
// out; the state stays until the window calls Stop, since a pipeline cannot be closed from its own
// threads.

#include "lecturecapture/EncoderProfile.h"
#include "lecturecapture/Encoder.h"

#include <condition_variable>
#include <mutex>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;
typedef struct _GstPad GstPad;

namespace Tamrovel::Recorder {

class CGstEncoder final : public IEncoder {
public:
    CGstEncoder() = default;
    ~CGstEncoder() override;
    CGstEncoder(const CGstEncoder&) = delete;
    CGstEncoder& operator=(const CGstEncoder&) = delete;

    void SetStateListener(StateListener listener) override;
    void SetEndListener(EndListener listener) override;
    void Reset() override;
    bool Setup(const EncoderSetup& setup, std::string& sError) override;
    bool Start() override;
    bool Pause() override;
    bool Stop(int timeoutMs) override;
    int GetState() const override;
    int64_t GetRunningTimeMs() const override;
    bool HasPreview() const override;
    // The pictures fit the window's size at the time of the call: call it again after a resize.
    bool StartPreview(uintptr_t windowHandle) override;
    void SetPreviewSize(int width, int height) override;

    // File inputs play at their own speed (the default, like a camera) or, when false, as fast as
    // they can be encoded. Takes effect at the next Setup.
    void SetPaceFileInputs(bool bPace) { m_bPaceFileInputs = bPace; }
    // Waits, at most timeoutMs, until the stream has ended by itself (the file inputs ran out);
    // then Stop only closes it.
    bool WaitForEnd(int timeoutMs);
    // The first error GStreamer reported since Setup; empty when none.
    std::string GetLastError() const;
    // Pictures the preview window was given since Setup.
    uint64_t GetPreviewFrames() const;

    // The gst-launch-1.0 line of the pipeline Setup would build for file inputs that are not
    // paced, preview left out; empty with the reason when the setup is not one of file inputs.
    static std::string FileInputLaunchLine(const EncoderSetup& setup, std::string& sError);

private:
    enum class Request { None, Run, Pause, Stop };
    struct FileInput {
        CGstEncoder* owner = nullptr;
        bool bVideo = false;
        GstElement* chain = nullptr;  // the chain the decoder's pad of that kind feeds
        bool bLinked = false;
        bool bDone = false;  // every pad is out
    };

    // Builds an encoding chain from its gst-launch description, links it to the muxer and feeds it
    // from the input.
    bool AddChain(bool bVideo, const std::string& description, const std::string& sInput, GstElement* mux,
                  std::string& sError);
    // A video device: its own pipeline with the preview, and the recording's chain it feeds.
    bool AddCamera(const VideoProfile& video, const std::string& sInput, const std::string& previewSink,
                   GstElement* mux, std::string& sError);
    void OnCameraFrame(GstElement* frames);
    // Links a chain's encoded output to the muxer, its stamps in running time (NoteMuxed).
    bool LinkToMuxer(GstElement* chain, GstElement* mux);
    // A buffer starting at that running time went into the muxer.
    void NoteMuxed(uint64_t start);
    // A pipeline whose messages come to OnBusMessage.
    GstElement* NewPipeline(const char* name);
    bool AddInput(bool bVideo, const std::string& sInput, GstElement* chain, std::string& sError);
    bool WaitForPrepared(std::string& sError);
    void Notify(int state);
    // Tells the end listener, once per set-up: sError empty for the end of a started stream.
    void ReportEnd(const std::string& sError);
    void OnBusMessage(GstMessage* message);
    void OnDecodedPad(FileInput& input, GstPad* pad);
    bool WaitFor(int timeoutMs, const std::function<bool()>& done);
    static int BusSyncHandler(GstBus* bus, GstMessage* message, void* self);

    bool m_bPaceFileInputs = true;
    StateListener m_listener;
    EndListener m_endListener;
    GstElement* m_pipeline = nullptr;
    GstElement* m_camera = nullptr;      // the video device's own pipeline
    GstElement* m_cameraFeed = nullptr;  // where its pictures enter the recording
    GstElement* m_previewSink = nullptr;
    GstElement* m_previewGate = nullptr;
    GstElement* m_previewSize = nullptr;  // set for sinks that do not scale
    bool m_bOverlayPreview = false;
    std::vector<std::unique_ptr<FileInput>> m_fileInputs;
    int64_t m_finalRunningMs = 0;

    // Shared with GStreamer's threads.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_state = esStopped;
    Request m_request = Request::None;
    bool m_bEnded = false;
    uint64_t m_muxedUpTo = 0;     // the latest start of a buffer the muxer got, in running time
    bool m_bDraining = false;     // stopping: the sources' last pictures still go into the stream
    bool m_bPrepared = false;     // Setup succeeded; cleared by Reset
    bool m_bEndReported = false;  // the end listener was told
    std::string m_sError;
    uintptr_t m_windowHandle = 0;
    uint64_t m_previewFrames = 0;
    int m_previewWidth = 0;  // from SetPreviewSize; 0: asked of the window system
    int m_previewHeight = 0;
};

}  // namespace Tamrovel::Recorder
