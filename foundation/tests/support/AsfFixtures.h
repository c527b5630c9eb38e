#pragma once
// Streams for the ASF tests: recordings made with GStreamer (WMV2 video and WMA2 sound in asfmux),
// small hand-built streams for damaged cases, and the outside tools that check a result (ffprobe,
// gst-launch). Header only, so the tests of several folders can share it.

#include "foundation/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Tamrovel::Testing::AsfFixtures {

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProgramResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs a program by its argument vector (found on PATH) and collects what it prints.
inline ProgramResult RunProgram(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ProgramResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A recording as the recorder's encoder leaves it: test pictures as WMV2 and a test tone as WMA2
// in asfmux. The video encoder stamps its samples 1000 hours late (it keeps room for negative
// decoding times) and asfmux does not take that off, so the tone is shifted the same way and the
// muxer's common start brings both back to 0. `live` makes asfmux write as for a live stream:
// no sizes, no play duration, no index.
inline bool MakeRecording(const std::filesystem::path& path, int frames = 75, bool live = false)
{
    const int audioBuffers = frames * 2;
    // A pipeline reads best as the command line it is.
    // clang-format off
    const ProgramResult r = RunProgram(
        {"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=" + std::to_string(frames), "!",
         "video/x-raw,width=320,height=240,framerate=25/1", "!", "avenc_wmv2", "!", "queue", "!", "asfmux",
         "name=m", std::string("streamable=") + (live ? "true" : "false"), "!", "filesink",
         "location=" + path.string(), "audiotestsrc", "timestamp-offset=3600000000000000",
         "num-buffers=" + std::to_string(audioBuffers), "!", "audio/x-raw,rate=44100,channels=2", "!", "audioconvert",
         "!", "avenc_wmav2", "!", "queue", "!", "m."});
    // clang-format on
    return r.exitCode == 0 && std::filesystem::exists(path);
}

// Format duration in seconds as ffprobe reads it; nullopt when ffprobe cannot read the stream.
inline std::optional<double> ProbeDuration(const std::filesystem::path& path)
{
    const ProgramResult r = RunProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                        "default=noprint_wrappers=1:nokey=1", path.string()});
    if (r.exitCode != 0)
        return std::nullopt;
    try {
        return std::stod(r.output);
    } catch (...) {
        return std::nullopt;
    }
}

// The stream's tags (the display information among them) as ffprobe reads them: JSON text, in
// which a line break is "\\r\\n". Empty when ffprobe cannot read the stream.
inline std::string ProbeTags(const std::filesystem::path& path)
{
    const ProgramResult r = RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "json", path.string()});
    return r.exitCode == 0 ? r.output : std::string();
}

// What ffmpeg, reading every packet of the stream and decoding its samples, says is wrong with
// it: empty for a sound stream.
inline std::string FfmpegErrors(const std::filesystem::path& path)
{
    const ProgramResult r = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-f", "null", "-"});
    return r.exitCode == 0 ? r.output : "exit " + std::to_string(r.exitCode) + ": " + r.output;
}

struct Chapter {
    double start = 0;
    std::string title;
};

// Markers as ffprobe reads them (chapters).
inline std::vector<Chapter> ProbeChapters(const std::filesystem::path& path)
{
    const ProgramResult r = RunProgram({"ffprobe", "-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title",
                                        "-of", "default=noprint_wrappers=1", path.string()});
    std::vector<Chapter> chapters;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("start_time=", 0) == 0)
            chapters.push_back({std::stod(line.substr(11)), {}});
        else if (line.rfind("TAG:title=", 0) == 0 && !chapters.empty())
            chapters.back().title = line.substr(10);
    }
    return chapters;
}

struct DecodeResult {
    bool ok = false;
    size_t videoFrames = 0;   // 320x240 pictures decoded
    double audioSeconds = 0;  // sound decoded, at 44100 Hz
    std::string output;
};

// Decodes the whole recording with GStreamer into raw pictures and sound beside it, and counts
// what came out.
inline DecodeResult DecodeWithGStreamer(const std::filesystem::path& path)
{
    const std::filesystem::path video = path.string() + ".yuv", audio = path.string() + ".pcm";
    const ProgramResult r = RunProgram({"gst-launch-1.0",
                                        "-q",
                                        "filesrc",
                                        "location=" + path.string(),
                                        "!",
                                        "decodebin",
                                        "name=d",
                                        "d.",
                                        "!",
                                        "videoconvert",
                                        "!",
                                        "video/x-raw,format=I420,width=320,height=240",
                                        "!",
                                        "queue",
                                        "!",
                                        "filesink",
                                        "location=" + video.string(),
                                        "d.",
                                        "!",
                                        "audioconvert",
                                        "!",
                                        "audioresample",
                                        "!",
                                        "audio/x-raw,format=S16LE,channels=2,rate=44100",
                                        "!",
                                        "queue",
                                        "!",
                                        "filesink",
                                        "location=" + audio.string()});
    DecodeResult result;
    result.ok = r.exitCode == 0;
    result.output = r.output;
    std::error_code ec;
    const auto videoBytes = std::filesystem::file_size(video, ec);
    if (!ec)
        result.videoFrames = videoBytes / (320 * 240 * 3 / 2);
    const auto audioBytes = std::filesystem::file_size(audio, ec);
    if (!ec)
        result.audioSeconds = static_cast<double>(audioBytes) / (44100 * 4);
    std::filesystem::remove(video, ec);
    std::filesystem::remove(audio, ec);
    return result;
}

// The script file the recorder hands to asfstamp: CP936 with CR LF.
inline std::string StampScriptFile(const std::vector<std::string>& markerLines,
                                   const std::vector<std::string>& scriptLines)
{
    std::string text = ";Markers\r\nstart_marker_table\r\n";
    for (const std::string& line : markerLines)
        text += line + "\r\n";
    text += "end_marker_table\r\n\r\n;Script Commands\r\nstart_script_table\r\n";
    for (const std::string& line : scriptLines)
        text += line + "\r\n";
    text += "end_script_table";
    return ToCp936(text);
}

inline std::string AsfStampPath()
{
    return std::string(SUITE_PROGRAM_DIR) + "/AsfStamp";
}

// Hand-built streams ----------------------------------------------------------------------------

inline void Put16(std::string& s, uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}
inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, uint16_t(v));
    Put16(s, uint16_t(v >> 16));
}
inline void Put64(std::string& s, uint64_t v)
{
    Put32(s, uint32_t(v));
    Put32(s, uint32_t(v >> 32));
}
inline void PutGuid(std::string& s, const char* text)
{
    unsigned a, b, c, d[8];
    std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                &d[6], &d[7]);
    Put32(s, a);
    Put16(s, uint16_t(b));
    Put16(s, uint16_t(c));
    for (unsigned x : d)
        s += char(x);
}
// The size the header object of a stream gives itself: where the data object begins.
inline uint64_t HeaderSize(const std::string& bytes)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[16 + i]);
    return v;
}

inline std::string Object(const char* guid, const std::string& body)
{
    std::string s;
    PutGuid(s, guid);
    Put64(s, 24 + body.size());
    return s + body;
}
inline std::string Utf16(const std::string& ascii, bool terminate = true)
{
    std::string s;
    for (char c : ascii)
        Put16(s, static_cast<unsigned char>(c));
    if (terminate)
        Put16(s, 0);
    return s;
}

constexpr const char* kHeaderGuid = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
constexpr const char* kDataGuid = "75B22636-668E-11CF-A6D9-00AA0062CE6C";
constexpr const char* kFilePropertiesGuid = "8CABDCA1-A947-11CF-8EE4-00C00C205365";
constexpr const char* kStreamPropertiesGuid = "B7DC0791-A9B7-11CF-8EE6-00C00C205365";
constexpr const char* kScriptCommandGuid = "1EFB1A30-0B62-11D0-A39B-00A0C90348F6";
constexpr const char* kMarkerGuid = "F487CD01-A951-11CF-8EE6-00C00C205365";
constexpr const char* kCommandMediaGuid = "59DACFC0-59E6-11D0-A3AC-00A0C90348F6";
constexpr const char* kAudioMediaGuid = "F8699E40-5B4D-11CF-A8FD-00805F5C442B";
constexpr const char* kSimpleIndexGuid = "33000890-E5B1-11CF-89F4-00A0C90349CB";

struct HandSample {
    uint8_t stream = 1;
    uint32_t timeMs = 0;  // preroll included
    std::string data;
};

// A small well-formed stream: stream 1 (audio kind, opaque bytes), optionally stream 2 of script
// commands, one sample per packet, a simple index after the data.
struct HandStream {
    uint32_t packetSize = 256;
    uint64_t preroll = 3000;
    uint64_t playDuration = 0;  // 100 ns; 0: from the samples
    bool scriptStream = false;
    // How the packets' length and padding fields are laid out (lengthFlags): by default no length
    // field and the padding after the bytes used.
    uint8_t lengthFlags = 0x10;
    std::vector<HandSample> samples;
    std::string extraHeaderObjects;

    std::string Packet(const HandSample& s) const
    {
        // The length field, when there is one, declares the bytes used and the padding fills the
        // rest; a BYTE length field instead counts a padding of a quarter of the rest in itself.
        const unsigned lengthType = (lengthFlags >> 5) & 3;
        const unsigned paddingType = (lengthFlags >> 3) & 3;
        const auto width = [](unsigned type) { return type == 3 ? 4u : type; };
        const size_t headerSize = 2 + width(lengthType) + width(paddingType) + 6 + 1 + 1 + 4 + 1 + 8;
        const uint32_t used = static_cast<uint32_t>(headerSize + s.data.size());
        const uint32_t padding = lengthType == 1 ? (packetSize - used) / 4 : packetSize - used;
        const uint32_t declared = lengthType == 1 ? used + padding : used;
        const auto put = [](std::string& p, unsigned type, uint32_t v) {
            for (unsigned i = 0; i < (type == 3 ? 4u : type); ++i)
                p += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        std::string p;
        p += char(lengthFlags);  // single payload
        p += char(0x5D);         // replicated data length BYTE, offset DWORD, object number BYTE, stream number BYTE
        put(p, lengthType, declared);
        put(p, paddingType, padding);
        Put32(p, s.timeMs);
        Put16(p, 0);
        p += char(0x80 | s.stream);
        p += char(0);
        Put32(p, 0);
        p += char(8);
        Put32(p, static_cast<uint32_t>(s.data.size()));
        Put32(p, s.timeMs);
        p += s.data;
        p.append(packetSize - p.size(), '\0');
        return p;
    }

    std::string StreamProperties(uint8_t number, const char* type) const
    {
        std::string b;
        PutGuid(b, type);
        PutGuid(b, "20FB5700-5B55-11CF-A8FD-00805F5C442B");  // no error correction
        Put64(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put16(b, number);
        Put32(b, 0);
        return Object(kStreamPropertiesGuid, b);
    }

    std::string Build() const
    {
        uint32_t lastMs = 0;
        for (const HandSample& s : samples)
            lastMs = std::max(lastMs, s.timeMs);
        std::string packets;
        for (const HandSample& s : samples)
            packets += Packet(s);
        std::string fp;
        PutGuid(fp, "11111111-2222-3333-4444-555555555555");
        Put64(fp, 0);  // file size, patched below
        Put64(fp, 0);
        Put64(fp, samples.size());
        Put64(fp, playDuration ? playDuration : uint64_t(lastMs + 100) * 10000);
        Put64(fp, playDuration ? playDuration : uint64_t(lastMs + 100) * 10000);
        Put64(fp, preroll);
        Put32(fp, 2);
        Put32(fp, packetSize);
        Put32(fp, packetSize);
        Put32(fp, 10000);
        std::string children = Object(kFilePropertiesGuid, fp) + StreamProperties(1, kAudioMediaGuid);
        uint32_t count = 2;
        if (scriptStream) {
            children += StreamProperties(2, kCommandMediaGuid);
            ++count;
        }
        if (!extraHeaderObjects.empty()) {
            children += extraHeaderObjects;
            count += CountObjects(extraHeaderObjects);
        }
        std::string header;
        PutGuid(header, kHeaderGuid);
        Put64(header, 30 + children.size());
        Put32(header, count);
        header += char(1);
        header += char(2);
        header += children;
        std::string data;
        PutGuid(data, kDataGuid);
        Put64(data, 50 + packets.size());
        PutGuid(data, "11111111-2222-3333-4444-555555555555");
        Put64(data, samples.size());
        Put16(data, 0x0101);
        std::string index;
        PutGuid(index, "11111111-2222-3333-4444-555555555555");
        Put64(index, 10000000);
        Put32(index, 1);
        Put32(index, 1);
        Put32(index, 0);
        Put16(index, 1);
        std::string file = header + data + packets + Object(kSimpleIndexGuid, index);
        std::string size;
        Put64(size, file.size());
        file.replace(30 + 24 + 16, 8, size);
        return file;
    }

    static uint32_t CountObjects(const std::string& objects)
    {
        uint32_t n = 0;
        for (size_t pos = 0; pos + 24 <= objects.size(); ++n) {
            uint64_t size = 0;
            for (int i = 7; i >= 0; --i)
                size = (size << 8) | static_cast<unsigned char>(objects[pos + 16 + i]);
            pos += size;
        }
        return n;
    }
};

// A script-stream sample: type, NUL, command, NUL in UTF-16.
inline std::string ScriptSample(const std::string& type, const std::string& command)
{
    return Utf16(type) + Utf16(command);
}

}  // namespace Tamrovel::Testing::AsfFixtures
