#pragma once
// The two media flags of the authoring program, asked of GStreamer through the media engine module
// on first need: the player can play the course videos when ASF can be demuxed and WMV2 and WMA2
// decoded; videos can be recorded when the recorder program is there and WMV2, WMA2 and ASF can be
// written.

#include <filesystem>
#include <string>
#include <vector>

class CMediaEngine;

class CMediaCapabilities {
public:
    static const std::vector<std::string>& PlayerElements();
    static const std::vector<std::string>& EncoderElements();
    // The recorder program beside the authoring program.
    static constexpr const char* RecorderProgram = "LectureCapture";

    // The media engine, loaded with the first call, or nullptr when its module is missing.
    static CMediaEngine* Engine();
    // True when GStreamer starts and has every element named.
    static bool HasElements(const std::vector<std::string>& names);
    static bool HasPlayer() { return HasElements(PlayerElements()); }
    static bool HasEncoder(const std::filesystem::path& programFolder);
};
