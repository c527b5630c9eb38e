#pragma once
// Our own reader and writer of Advanced Systems Format streams. Only the header objects that carry
// script commands, markers, the display texts and the file's sizes are rewritten; the data packets
// (but for a length field that misstates the packet size) and the indexes are copied byte for
// byte. Every object size read from a file is checked against the file.

#include "foundation/AsfPackets.h"
#include "foundation/Exception.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tamrovel::Asf {

// A damaged, hostile or unsupported stream. The text names the file and what is wrong.
class CAsfFormatException : public CRunException {
public:
    explicit CAsfFormatException(const std::string& message) : CRunException(message) {}
};

struct Guid {
    std::array<uint8_t, 16> bytes{};

    // "75B22630-668E-11CF-A6D9-00AA0062CE6C" in the usual text form (first three fields little-endian on disk).
    static Guid Parse(const char* text);
    static Guid FromBytes(const uint8_t* data);
    std::string ToString() const;
    bool operator==(const Guid&) const = default;
};

namespace Guids {
extern const Guid HeaderObject;
extern const Guid DataObject;
extern const Guid SimpleIndexObject;
extern const Guid IndexObject;
extern const Guid FilePropertiesObject;
extern const Guid StreamPropertiesObject;
extern const Guid HeaderExtensionObject;
extern const Guid ExtendedStreamPropertiesObject;
extern const Guid ScriptCommandObject;
extern const Guid MarkerObject;
extern const Guid ContentDescriptionObject;
extern const Guid ExtendedContentDescriptionObject;
extern const Guid ScriptCommandReserved;
extern const Guid MarkerReserved;
extern const Guid CommandMedia;  // stream type of a script stream
extern const Guid AudioMedia;
extern const Guid VideoMedia;
}  // namespace Guids

// Times below are in 100-nanosecond units from the start of play (the preroll is not counted);
// the file keeps them with the preroll added, as it does for the samples.
struct ScriptCommand {
    uint64_t time = 0;
    std::string type;     // UTF-8
    std::string command;  // UTF-8
    bool operator==(const ScriptCommand&) const = default;
};

struct Marker {
    uint64_t time = 0;
    std::string name;  // UTF-8
    bool operator==(const Marker&) const = default;
};

// The display information a player shows with the stream (UTF-8).
struct ContentDescription {
    std::string title;
    std::string author;
    std::string copyright;
    std::string description;
    std::string rating;
    bool operator==(const ContentDescription&) const = default;
};

// One named value of the extended content description. value holds the bytes as stored; a text
// (type kText) is UTF-16 with its terminating NUL.
struct ExtendedDescriptor {
    std::string name;  // UTF-8, without the terminating NUL
    uint16_t type = 0;
    std::string value;

    static constexpr uint16_t kText = 0;
    // The UTF-8 text of a text value; empty for other types.
    std::string Text() const;
};

struct FileProperties {
    Guid fileId;
    uint64_t fileSize = 0;
    uint64_t creationDate = 0;
    uint64_t packetCount = 0;
    uint64_t playDuration = 0;  // 100 ns, preroll included
    uint64_t sendDuration = 0;
    uint64_t preroll = 0;  // milliseconds
    uint32_t flags = 0;
    uint32_t minPacketSize = 0;
    uint32_t maxPacketSize = 0;
    uint32_t maxBitrate = 0;

    static constexpr uint32_t kBroadcast = 1;
    static constexpr uint32_t kSeekable = 2;
};

struct StreamInfo {
    uint16_t number = 0;
    Guid type;
};

// Texts of a script-stream sample: UTF-16 type, NUL, UTF-16 command. The last character is taken
// as a terminator; without a NUL before it the command is a single space. nullopt for an empty sample.
std::optional<std::pair<std::string, std::string>> ParseScriptSample(const std::string& data);

class CAsfFile {
public:
    // Reads and checks the layout of the file: every object size, the header objects, the packet
    // size. Throws CAsfFormatException for a damaged file and File::CFileException when it cannot be read.
    explicit CAsfFile(const std::filesystem::path& path);
    ~CAsfFile();
    CAsfFile(const CAsfFile&) = delete;
    CAsfFile& operator=(const CAsfFile&) = delete;

    const std::filesystem::path& GetPath() const { return m_path; }
    const FileProperties& GetFileProperties() const { return m_fileProperties; }
    const std::vector<StreamInfo>& GetStreams() const { return m_streams; }
    bool HasScriptStream() const;
    // Play time without the preroll as the header gives it (100 ns); 0 when the header gives none.
    uint64_t GetDuration() const;
    uint64_t GetPacketCount() const { return m_packetCount; }
    uint32_t GetPacketSize() const { return m_fileProperties.minPacketSize; }

    const std::vector<ScriptCommand>& GetScriptCommands() const { return m_scriptCommands; }
    const std::vector<Marker>& GetMarkers() const { return m_markers; }
    // Empty texts when the header has no content description.
    const ContentDescription& GetContentDescription() const { return m_description; }
    // The named values of the extended content description, in file order.
    const std::vector<ExtendedDescriptor>& GetExtendedDescriptors() const { return m_extended; }

    // Calls back for every whole sample of the wanted streams, in file order. Throws for damaged packets.
    void ReadSamples(const std::function<bool(uint16_t stream)>& wanted,
                     const std::function<void(const Sample&)>& onSample) const;
    // Play time without the preroll measured from the last samples of each stream (100 ns).
    uint64_t MeasureDuration() const;

    // Changes made to the copy that Save writes. More commands than a header holds, or a time
    // later than kMaxTimeMs less the preroll, is refused with a CRunException.
    void SetScriptCommands(std::vector<ScriptCommand> commands);
    void SetMarkers(std::vector<Marker> markers);
    // Replaces the header's content description; all texts empty leaves none. An extended content
    // description loses the values that stand for the same five texts (players read either) and
    // carries the new texts instead. A text too long for the header is refused with a CRunException.
    void SetContentDescription(ContentDescription description);
    // Puts the measured play time into the header when the header's own is missing or wrong.
    void RepairDuration();

    // Writes the stream with the changed header objects; data packets and indexes are copied byte
    // for byte, except a packet whose length field does not give the fixed packet size (asfmux
    // ends a stream with one), which is written with the packet size and the padding that fills it. The file appears under its name only when complete (written beside it, then renamed).
    void Save(const std::filesystem::path& output) const;

    static constexpr size_t kMaxCommands = 0xFFFF;
    // Command times and marker send times are 32-bit milliseconds, preroll included: a preroll or
    // a time beyond this cannot be written and marks a damaged stream.
    static constexpr uint64_t kMaxTimeMs = 0xFFFFFFFF;

private:
    struct ObjectRange {
        Guid id;
        uint64_t offset = 0;
        uint64_t size = 0;
    };

    void ReadLayout();
    void ReadHeaderChildren(const uint8_t* data, uint64_t size);
    void ReadHeaderExtension(const uint8_t* data, uint64_t size);
    // Walks the objects from pos to size, each checked to fit before it is visited.
    void ForEachObject(const uint8_t* data, uint64_t size, uint64_t pos, const std::string& container,
                       const std::string& kind, const std::function<void(const Guid&, uint64_t, uint64_t)>& visit);
    void ReadStreamProperties(const uint8_t* data, uint64_t size);
    void ReadScriptCommands(const uint8_t* data, uint64_t size);
    void ReadMarkers(const uint8_t* data, uint64_t size);
    void ReadContentDescription(const uint8_t* data, uint64_t size);
    void ReadExtendedContentDescription(const uint8_t* data, uint64_t size);
    void ReadAt(uint64_t offset, void* into, size_t size) const;
    // The data packets, read from this file; a damaged one fails as the file does.
    CAsfPackets Packets() const;
    std::string BuildHeader() const;
    std::string BuildScriptCommandObject() const;
    std::string BuildMarkerObject() const;
    std::string BuildContentDescriptionObject() const;
    std::string BuildExtendedContentDescriptionObject() const;
    // The latest time from the start of play that a command or marker can have (100 ns).
    uint64_t LatestTime() const;
    [[noreturn]] void Fail(const std::string& what) const;

    std::filesystem::path m_path;
    int m_fd = -1;
    uint64_t m_fileSize = 0;
    std::vector<uint8_t> m_header;        // the whole Header Object as read
    std::vector<ObjectRange> m_children;  // header objects, offsets within m_header
    size_t m_filePropertiesIndex = 0;
    FileProperties m_fileProperties;
    std::vector<StreamInfo> m_streams;
    std::vector<ScriptCommand> m_scriptCommands;
    std::vector<Marker> m_markers;
    ContentDescription m_description;
    std::vector<ExtendedDescriptor> m_extended;
    bool m_hasExtended = false;
    bool m_commandsChanged = false;
    bool m_markersChanged = false;
    bool m_descriptionChanged = false;
    uint64_t m_dataOffset = 0;  // Data Object in the file
    uint64_t m_dataSize = 0;    // including its 50-byte head
    uint64_t m_packetCount = 0;
    bool m_dataSizeRepaired = false;  // Data Object size or packet count left open by a live writer
    bool m_durationRepaired = false;
    std::vector<ObjectRange> m_trailing;  // indexes and other objects after the data
};

}  // namespace Tamrovel::Asf
