#pragma once
// The recorder's encoding profile (Standard.prx of the program folder): the size, frame rate and
// bit rate of the recorded video and the sample rate, channels and bit rate of its sound. The
// file is INI text with a [Video] and an [Audio] section; a profile may hold only one of them.

#include <filesystem>
#include <string>

namespace Tamrovel::Recorder {

struct VideoProfile {
    int width = 0;
    int height = 0;
    int frameRate = 0;  // frames per second
    int bitRate = 0;    // bits per second
};

struct AudioProfile {
    int sampleRate = 0;  // Hz
    int channels = 0;
    int bitRate = 0;  // bits per second
};

class CEncoderProfile {
public:
    // Reads the file; false with the reason when it is missing, holds neither section, or a
    // section lacks a key or has a value out of range. The profile is unchanged on failure.
    bool Load(const std::filesystem::path& file, std::string& sError);

    bool HasVideo() const { return m_bHasVideo; }
    bool HasAudio() const { return m_bHasAudio; }
    const VideoProfile& Video() const { return m_video; }
    const AudioProfile& Audio() const { return m_audio; }

private:
    bool m_bHasVideo = false;
    bool m_bHasAudio = false;
    VideoProfile m_video;
    AudioProfile m_audio;
};

}  // namespace Tamrovel::Recorder
