#pragma once
// The data packets of an ASF stream, all of one fixed size and read through the reader the file
// gives: their payloads put together into whole samples, the end of play the last samples show,
// the packet of a time, and the packets whose length field misstates the packet size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tamrovel::Asf {

// One whole media object (sample) of the data packets, put together from its payloads.
struct Sample {
    uint16_t stream = 0;
    uint32_t presentationTime = 0;  // milliseconds, preroll included, as the packets keep it
    bool keyFrame = false;
    std::string data;
};

class CAsfPackets {
public:
    // Fills `into` with `size` bytes at `offset` from the start of the first packet.
    using Reader = std::function<void(uint64_t offset, void* into, size_t size)>;
    // Throws: a damaged packet, named by its index and what is wrong.
    using Failure = std::function<void(const std::string& what)>;

    CAsfPackets(Reader read, uint32_t packetSize, uint64_t packetCount, Failure fail);

    // Calls back for every whole sample of the wanted streams, in packet order.
    void ReadSamples(const std::function<bool(uint16_t stream)>& wanted,
                     const std::function<void(const Sample&)>& onSample) const;
    // The latest sample time of each stream plus the gap to the one before it, the latest of
    // them (milliseconds, preroll included); 0 without packets.
    uint64_t MeasureEndMs() const;
    // The first packet that carries a sample of the time or later (the last packet when none
    // does); a packet that cannot be read counts as earlier.
    uint64_t FindPacketAt(uint32_t presentationMs) const;
    // Each packet whose length field is not the packet size (by its index), mended: the length
    // field gives the packet size and the padding fills the packet.
    std::vector<std::pair<uint64_t, std::string>> MendedPackets() const;

private:
    // Bytes read at once when packets are scanned: a dozen packets or so, in a buffer that stays in
    // the processor's cache (a larger one costs more than the reads it saves).
    static constexpr uint32_t kBlockBytes = 64u << 10;
    uint64_t PacketsPerBlock() const;
    // Visits the packets first to end (exclusive) in order, read in blocks of many packets.
    void ForEachPacket(uint64_t first, uint64_t end,
                       const std::function<void(uint64_t index, const uint8_t* packet)>& visit) const;

    Reader m_read;
    uint32_t m_packetSize;
    uint64_t m_packetCount;
    Failure m_fail;
};

}  // namespace Tamrovel::Asf
