/*
 * Reads the encoding profile INI into a CEncoderProfile. Which sections are present decides
 * whether video and audio are expected. ReadSection parses each listed key into its field with a
 * range check, and a last check demands even video sizes. The work is done on a local copy that is
 * assigned to *this only after every check, so a failed Load leaves the object as it was.
 */
#include "lecturecapture/EncoderProfile.h"

#include "foundation/IniFile.h"
#include "foundation/StringUtil.h"

#include <charconv>
#include <system_error>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

namespace {

// One key to read: its name, the field that receives it, and the inclusive range from low to high.
struct IntKey {
    const char* name;
    int* target;
    int low, high;
};

// Every key must be present and be a whole decimal number within its range; the encoders refuse
// sizes, rates and bit rates outside these.
bool ReadSection(const CIniFile& ini, const char* section, std::initializer_list<IntKey> keys, std::string& sError)
{
    for (const IntKey& key : keys) {
        if (!ini.HasKey(section, key.name)) {
            sError = std::string("[") + section + "] has no " + key.name;
            return false;
        }
        const std::string text = ini.GetIniValue(section, key.name);
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars accepts a leading minus but no plus or blanks. Trailing text, an overflow or
        // an empty value fails: for "30fps" the parse stops at 'f', so the value is refused.
        if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < key.low || value > key.high) {
            sError = std::string("[") + section + "] " + key.name + " \"" + text + "\" is not a number from " +
                     std::to_string(key.low) + " to " + std::to_string(key.high);
            return false;
        }
        *key.target = value;
    }
    return true;
}

bool HasSection(const CIniFile& ini, const char* section)
{
    // Section names compare ignoring case, so [video] counts as [Video].
    for (const std::string& name : ini.GetSectionNames())
        if (EqualsNoCase(name, section))
            return true;
    return false;
}

}  // namespace

bool CEncoderProfile::Load(const fs::path& file, std::string& sError)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        sError = "the profile " + file.string() + " is missing";
        return false;
    }
    const CIniFile ini(file);
    CEncoderProfile loaded;
    loaded.m_bHasVideo = HasSection(ini, "Video");
    loaded.m_bHasAudio = HasSection(ini, "Audio");
    // A file lacking both sections fails before any key is read.
    if (!loaded.m_bHasVideo && !loaded.m_bHasAudio) {
        sError = "the profile " + file.string() + " has neither [Video] nor [Audio]";
        return false;
    }
    std::string reason;
    VideoProfile& v = loaded.m_video;
    AudioProfile& a = loaded.m_audio;
    // Even sizes: the video is coded as I420, whose colour planes are half the size.
    if ((loaded.m_bHasVideo && !ReadSection(ini, "Video",
                                            {{"Width", &v.width, 16, 1920},
                                             {"Height", &v.height, 16, 1080},
                                             {"FrameRate", &v.frameRate, 1, 60},
                                             {"BitRate", &v.bitRate, 16000, 20000000}},
                                            reason)) ||
        (loaded.m_bHasAudio && !ReadSection(ini, "Audio",
                                            {{"SampleRate", &a.sampleRate, 8000, 48000},
                                             {"Channels", &a.channels, 1, 2},
                                             {"BitRate", &a.bitRate, 8000, 320000}},
                                            reason))) {
        sError = "the profile " + file.string() + ": " + reason;
        return false;
    }
    // An odd size such as Width 641 passes the range check but fails here.
    if (loaded.m_bHasVideo && (v.width % 2 || v.height % 2)) {
        sError = "the profile " + file.string() + ": the video width and height must be even";
        return false;
    }
    *this = loaded;
    return true;
}

}  // namespace Tamrovel::Recorder
