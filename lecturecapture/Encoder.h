#pragma once
// The recorder's encoder: one recording of sound and video into the project's raw stream.
// The project window drives it through this interface; the GStreamer pipeline stands behind
// CreateEncoder, and tests put a fake in its place.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Tamrovel::Recorder {

// The encoder's own state numbers, as the project window counts them.
enum EncoderState : int { esStarting = 1, esRunning = 2, esPaused = 3, esStopping = 4, esStopped = 5 };

struct EncoderSetup {
    bool bUseVideo = true;
    bool bUseAudio = true;
    // CProjectSetting::GetVideoDeviceName / GetAudioDeviceName: "Device://<name>" for a capture
    // device ("Device://Default_Video_Device" for the system's default), else a media file path.
    std::string sVideoInput;
    std::string sAudioInput;
    std::filesystem::path outputFile;   // Original.asf
    std::filesystem::path profileFile;  // Standard.prx of the program folder
    // The display information goes into the final stream when it is stamped (AsfStamp).
};

class IEncoder {
public:
    virtual ~IEncoder() = default;

    // Called with each new state; it may come from any thread, so a window queues it to itself.
    using StateListener = std::function<void(int state)>;
    virtual void SetStateListener(StateListener listener) = 0;
    // Called once when a prepared encoder ends by itself: with an empty text when a started
    // recording's inputs ran out (the stream is whole), else with what failed (a device gone, the
    // disk full). It may come from any thread; the state stays as it was until Stop or Reset.
    using EndListener = std::function<void(const std::string& sError)>;
    virtual void SetEndListener(EndListener /*listener*/) {}

    // Drops any prepared recording and returns to state 5.
    virtual void Reset() = 0;
    // Builds and prepares the recording; false with a reason (for the log) when a source, the
    // profile or the output cannot be set up.
    virtual bool Setup(const EncoderSetup& setup, std::string& sError) = 0;
    virtual bool Start() = 0;  // begins, or resumes after Pause
    virtual bool Pause() = 0;
    // Ends the stream once it holds the running time of the stop, the last one handed out, and
    // waits, at most timeoutMs, until it is written whole.
    virtual bool Stop(int timeoutMs) = 0;
    virtual int GetState() const = 0;

    // Milliseconds of media recorded so far, pauses left out: script times match the stream.
    virtual int64_t GetRunningTimeMs() const = 0;

    // Whether the prepared recording has video that can be shown in a window, and showing it
    // there (an X11 window id); false when there is no preview.
    virtual bool HasPreview() const = 0;
    virtual bool StartPreview(uintptr_t windowHandle) = 0;
    // The preview window's size as the window laid itself out, for encoders that scale the
    // pictures themselves; the window system may not have applied it yet when a preview starts.
    virtual void SetPreviewSize(int /*width*/, int /*height*/) {}
};

// The GStreamer encoder.
std::unique_ptr<IEncoder> CreateEncoder();

}  // namespace Tamrovel::Recorder
