#include "foundation/AsfPackets.h"

#include "foundation/AsfBytes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace Tamrovel::Asf {

namespace {

using namespace Bytes;

struct Payload {
    uint16_t stream = 0;
    bool keyFrame = false;
    uint32_t objectNumber = 0;
    uint32_t offset = 0;      // within the media object
    uint32_t objectSize = 0;  // 0 when the payload does not say
    bool hasTime = false;
    uint32_t time = 0;  // milliseconds, preroll included
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

class CPacketError : public std::exception {
public:
    explicit CPacketError(std::string what) : m_what(std::move(what)) {}
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

class CPacketCursor {
public:
    CPacketCursor(const uint8_t* data, uint32_t end) : m_data(data), m_end(end) {}

    const uint8_t* Take(uint32_t n)
    {
        if (n > m_end - m_pos)
            throw CPacketError("a field runs past the end of the packet");
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    uint32_t Field(unsigned type)
    {
        switch (type & 3) {
        case 0:
            return 0;
        case 1:
            return *Take(1);
        case 2:
            return Get16(Take(2));
        default:
            return Get32(Take(4));
        }
    }
    uint32_t Pos() const { return m_pos; }
    void Shrink(uint32_t end)
    {
        if (end < m_pos)
            throw CPacketError("the padding does not fit the packet");
        m_end = end;
    }
    uint32_t End() const { return m_end; }

private:
    const uint8_t* m_data;
    uint32_t m_end;
    uint32_t m_pos = 0;
};

// The fields before a packet's payloads.
struct PacketHead {
    uint32_t flagsAt = 0;  // the length type flags, after any error correction data
    uint8_t lengthFlags = 0;
    uint8_t propertyFlags = 0;
    bool hasLength = false;
    uint32_t length = 0;
    uint32_t sequence = 0;
    uint32_t padding = 0;
};

// Error correction flags and data, two flag bytes, three fields of up to four bytes, send time
// and duration.
constexpr uint32_t kMaxPacketHead = 1 + 15 + 2 + 3 * 4 + 6;

unsigned FieldType(uint8_t lengthFlags, unsigned shift)
{
    return (lengthFlags >> shift) & 3;
}

uint32_t FieldWidth(unsigned type)
{
    return type == 3 ? 4 : type;
}

uint64_t FieldMax(unsigned type)
{
    return type == 0 ? 0 : (uint64_t(1) << (8 * FieldWidth(type))) - 1;
}

PacketHead ReadPacketHead(CPacketCursor& c)
{
    PacketHead h;
    h.lengthFlags = *c.Take(1);
    if (h.lengthFlags & 0x80) {
        if (h.lengthFlags & 0x60)
            throw CPacketError("unsupported error correction data");
        c.Take(h.lengthFlags & 0x0F);
        h.flagsAt = c.Pos();
        h.lengthFlags = *c.Take(1);
    }
    h.propertyFlags = *c.Take(1);
    h.hasLength = FieldType(h.lengthFlags, 5) != 0;
    h.length = c.Field(h.lengthFlags >> 5);
    h.sequence = c.Field(h.lengthFlags >> 1);
    h.padding = c.Field(h.lengthFlags >> 3);
    c.Take(6);  // send time and duration
    return h;
}

// A packet of a fixed-size stream that declares a length of its own, mended: the length field
// gives the packet size and the padding fills the packet after the bytes used. asfmux ends a
// stream with a packet whose length is the bytes used and whose padding is the rest, which
// ffmpeg refuses once the padding outgrows that length. nullopt when the packet is right, or
// too damaged to tell what it holds.
std::optional<std::string> MendedPacket(const uint8_t* packet, uint32_t packetSize)
{
    CPacketCursor c(packet, packetSize);
    PacketHead h;
    try {
        h = ReadPacketHead(c);
    } catch (const CPacketError&) {
        return std::nullopt;
    }
    if (!h.hasLength || h.length == packetSize || h.length == 0 || h.length > packetSize)
        return std::nullopt;
    // The padding either fills the packet after the declared length or ends it, as the reader takes it.
    uint32_t used = h.length;
    if (h.length + h.padding != packetSize) {
        if (h.padding > h.length)
            return std::nullopt;
        used -= h.padding;
    }
    const uint32_t headEnd = c.Pos();
    if (used < headEnd)
        return std::nullopt;
    unsigned lengthType = FieldType(h.lengthFlags, 5);
    while (FieldMax(lengthType) < packetSize)
        ++lengthType;
    const unsigned sequenceType = FieldType(h.lengthFlags, 1);
    for (unsigned paddingType = FieldType(h.lengthFlags, 3); paddingType <= 3; ++paddingType) {
        const uint64_t head = h.flagsAt + 2 + FieldWidth(lengthType) + FieldWidth(sequenceType) +
                              FieldWidth(paddingType) + 6;
        const uint64_t filled = head + (used - headEnd);
        if (filled > packetSize)
            return std::nullopt;
        const uint64_t padding = packetSize - filled;
        if (padding > FieldMax(paddingType))
            continue;
        std::string out(reinterpret_cast<const char*>(packet), h.flagsAt);
        out += static_cast<char>((h.lengthFlags & 0x87) | (lengthType << 5) | (paddingType << 3));
        out += static_cast<char>(h.propertyFlags);
        const auto put = [&out](unsigned type, uint64_t value) {
            for (uint32_t i = 0; i < FieldWidth(type); ++i)
                out += static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        put(lengthType, packetSize);
        put(sequenceType, h.sequence);
        put(paddingType, padding);
        out.append(reinterpret_cast<const char*>(packet) + headEnd - 6, 6 + (used - headEnd));
        out.append(padding, '\0');
        return out;
    }
    return std::nullopt;
}

// Splits one packet into its payloads; a compressed payload gives one payload per sample it holds.
template <typename F>
void ParsePacket(const uint8_t* packet, uint32_t packetSize, F&& onPayload)
{
    CPacketCursor c(packet, packetSize);
    const PacketHead h = ReadPacketHead(c);
    uint32_t end = h.hasLength ? h.length : packetSize;
    if (end > packetSize || end == 0)
        throw CPacketError("the packet length does not fit the packet size");
    // Padding either fills the packet after a shorter declared length or ends the declared length.
    if (end + h.padding != packetSize) {
        if (h.padding > end)
            throw CPacketError("the padding does not fit the packet");
        end -= h.padding;
    }
    c.Shrink(end);

    const bool multiple = h.lengthFlags & 1;
    uint32_t count = 1;
    unsigned lengthType = 0;
    if (multiple) {
        const uint8_t payloadFlags = *c.Take(1);
        count = payloadFlags & 0x3F;
        lengthType = payloadFlags >> 6;
        if (lengthType == 0)
            throw CPacketError("payloads without lengths");
    }
    for (uint32_t i = 0; i < count; ++i) {
        Payload p;
        const uint8_t streamByte = *c.Take(1);
        p.stream = streamByte & 0x7F;
        p.keyFrame = streamByte & 0x80;
        p.objectNumber = c.Field(h.propertyFlags >> 4);
        p.offset = c.Field(h.propertyFlags >> 2);
        const uint32_t replicated = c.Field(h.propertyFlags);
        const uint8_t* rep = c.Take(replicated);
        uint32_t length = multiple ? c.Field(lengthType) : c.End() - c.Pos();
        const uint8_t* data = c.Take(length);
        if (replicated == 1) {
            // Compressed: the offset field is the time, each sub-payload a whole sample.
            const uint32_t delta = rep[0];
            uint64_t time = p.offset;
            uint32_t pos = 0;
            while (pos < length) {
                const uint32_t size = data[pos];
                if (size > length - pos - 1)
                    throw CPacketError("a compressed payload runs past its end");
                if (time > 0xFFFFFFFFu)
                    throw CPacketError("the times of a compressed payload run past the 32-bit times");
                Payload sub = p;
                sub.offset = 0;
                sub.objectSize = size;
                sub.hasTime = true;
                sub.time = static_cast<uint32_t>(time);
                sub.data = data + pos + 1;
                sub.length = size;
                onPayload(sub);
                pos += 1 + size;
                time += delta;
                ++p.objectNumber;
            }
            continue;
        }
        if (replicated >= 8) {
            p.objectSize = Get32(rep);
            p.time = Get32(rep + 4);
            p.hasTime = true;
        }
        p.data = data;
        p.length = length;
        onPayload(p);
    }
}

}  // namespace

CAsfPackets::CAsfPackets(Reader read, uint32_t packetSize, uint64_t packetCount, Failure fail)
    : m_read(std::move(read)),
      m_packetSize(packetSize),
      m_packetCount(packetCount),
      m_fail(std::move(fail))
{
}

uint64_t CAsfPackets::PacketsPerBlock() const
{
    return std::max<uint64_t>(1, kBlockBytes / std::max<uint32_t>(m_packetSize, 1));
}

void CAsfPackets::ForEachPacket(uint64_t first, uint64_t end,
                                const std::function<void(uint64_t index, const uint8_t* packet)>& visit) const
{
    // Blocks of many packets per read: one read per packet costs a stamp more than copying the
    // whole stream does.
    const uint64_t perBlock = PacketsPerBlock();
    std::vector<uint8_t> block;
    for (uint64_t index = first; index < end; index += perBlock) {
        const uint64_t n = std::min(perBlock, end - index);
        block.resize(n * m_packetSize);
        m_read(index * m_packetSize, block.data(), block.size());
        for (uint64_t k = 0; k < n; ++k)
            visit(index + k, block.data() + k * m_packetSize);
    }
}

void CAsfPackets::ReadSamples(const std::function<bool(uint16_t)>& wanted,
                              const std::function<void(const Sample&)>& onSample) const
{
    struct Pending {
        uint32_t objectNumber = 0;
        uint32_t objectSize = 0;
        Sample sample;
        bool active = false;
    };
    std::map<uint16_t, Pending> pending;
    ForEachPacket(0, m_packetCount, [&](uint64_t index, const uint8_t* packet) {
        try {
            ParsePacket(packet, m_packetSize, [&](const Payload& p) {
                if (!wanted(p.stream))
                    return;
                Pending& s = pending[p.stream];
                if (p.offset == 0) {
                    s.active = true;
                    s.objectNumber = p.objectNumber;
                    s.objectSize = p.objectSize;
                    s.sample = Sample{p.stream, p.time, p.keyFrame, {}};
                } else if (!s.active || s.objectNumber != p.objectNumber || s.sample.data.size() != p.offset) {
                    s.active = false;  // a piece of a sample whose start was lost
                    return;
                }
                s.sample.data.append(reinterpret_cast<const char*>(p.data), p.length);
                if (s.objectSize == 0 || s.sample.data.size() >= s.objectSize) {
                    s.active = false;
                    onSample(s.sample);
                }
            });
        } catch (const CPacketError& e) {
            m_fail("packet " + std::to_string(index) + ": " + e.what());
        }
    });
}

uint64_t CAsfPackets::MeasureEndMs() const
{
    // The last samples of each stream lie in the last packets; the gap between a stream's two
    // latest sample times stands for the length of its last sample.
    // Without packets nothing is measured; the packet size may then be anything the header says.
    if (m_packetCount == 0)
        return 0;
    std::map<uint16_t, std::set<uint32_t>> times;
    constexpr uint64_t kAtLeast = 256;
    const uint64_t perBlock = PacketsPerBlock();
    std::vector<uint8_t> block;
    uint64_t scanned = 0;
    bool enough = false;
    for (uint64_t end = m_packetCount; end > 0 && !(scanned >= kAtLeast && enough);) {
        const uint64_t first = end > perBlock ? end - perBlock : 0;
        block.resize((end - first) * m_packetSize);
        m_read(first * m_packetSize, block.data(), block.size());
        for (uint64_t index = end; index-- > first;) {
            try {
                ParsePacket(block.data() + (index - first) * m_packetSize, m_packetSize, [&](const Payload& p) {
                    if (p.hasTime && p.offset == 0) {
                        auto& set = times[p.stream];
                        set.insert(p.time);
                        if (set.size() > 2)
                            set.erase(set.begin());
                    }
                });
            } catch (const CPacketError& e) {
                m_fail("packet " + std::to_string(index) + ": " + e.what());
            }
            ++scanned;
            enough = !times.empty() &&
                     std::all_of(times.begin(), times.end(), [](const auto& t) { return t.second.size() >= 2; });
            if (scanned >= kAtLeast && enough)
                break;
        }
        end = first;
    }
    uint64_t endMs = 0;
    for (const auto& [stream, set] : times) {
        const uint32_t last = *set.rbegin();
        const uint32_t gap = set.size() >= 2 ? last - *set.begin() : 0;
        endMs = std::max<uint64_t>(endMs, static_cast<uint64_t>(last) + gap);
    }
    return endMs;
}

std::vector<std::pair<uint64_t, std::string>> CAsfPackets::MendedPackets() const
{
    std::vector<std::pair<uint64_t, std::string>> mended;
    const uint32_t headSize = std::min(kMaxPacketHead, m_packetSize);
    ForEachPacket(0, m_packetCount, [&](uint64_t index, const uint8_t* packet) {
        CPacketCursor c(packet, headSize);
        try {
            const PacketHead h = ReadPacketHead(c);
            if (!h.hasLength || h.length == m_packetSize)
                return;
        } catch (const CPacketError&) {
            return;
        }
        if (std::optional<std::string> bytes = MendedPacket(packet, m_packetSize))
            mended.emplace_back(index, std::move(*bytes));
    });
    return mended;
}

uint64_t CAsfPackets::FindPacketAt(uint32_t presentationMs) const
{
    // Presentation times grow along the packets: the marker points at the first packet that
    // carries a sample of its time or later. A packet that cannot be read counts as earlier.
    if (m_packetCount == 0)
        return 0;
    std::vector<uint8_t> packet(m_packetSize);
    auto reaches = [&](uint64_t index) {
        m_read(index * m_packetSize, packet.data(), m_packetSize);
        bool reached = false;
        try {
            ParsePacket(packet.data(), m_packetSize, [&](const Payload& p) {
                if (p.hasTime && p.time >= presentationMs)
                    reached = true;
            });
        } catch (const CPacketError&) {
        }
        return reached;
    };
    uint64_t lo = 0, hi = m_packetCount;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (reaches(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return std::min(lo, m_packetCount - 1);
}

}  // namespace Tamrovel::Asf
