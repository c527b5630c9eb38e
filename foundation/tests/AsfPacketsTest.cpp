// ctest-labels: asf
#include "foundation/AsfPackets.h"
#include "foundation/tests/support/AsfFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace Tamrovel::Asf;
using namespace Tamrovel::Testing::AsfFixtures;

namespace {

// Thrown by the failure callback given to the reader, so a test can catch reported damage by type
// and tell it apart from other exceptions.
struct DamagedPacket : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The packets of the stream laid end to end, as the data object holds them after its head.
std::string PacketBytes(const HandStream& stream)
{
    // Each sample gets one packet, so a packet's index is its sample's index, and the reader is
    // told the sample count as the packet count.
    std::string bytes;
    for (const HandSample& sample : stream.samples)
        bytes += stream.Packet(sample);
    return bytes;
}

// Packets read from memory; the reader's offsets count from the first packet.
CAsfPackets InMemory(const std::string& bytes, const HandStream& stream)
{
    // The read callback copies straight from bytes, which it holds by reference, so bytes must
    // outlive the reader; a read past the end fails the test and copies nothing.
    return CAsfPackets(
        [&bytes](uint64_t offset, void* into, size_t size) {
            ASSERT_LE(offset + size, bytes.size()) << "read past the last packet";
            std::memcpy(into, bytes.data() + offset, size);
        },
        stream.packetSize, stream.samples.size(), [](const std::string& what) { throw DamagedPacket(what); });
}

HandStream TwoStreams()
{
    HandStream s;
    // Packets 0 to 4 hold stream 1 at 3000, 3400 and 3800 ms and stream 2 at 3100 and 3900 ms.
    s.samples = {{1, 3000, "a1"}, {2, 3100, "s1"}, {1, 3400, "a2"}, {1, 3800, "a3"}, {2, 3900, "s2"}};
    return s;
}

}  // namespace

TEST(AsfPackets, SamplesTimesAndPacketsComeFromTheReaderAlone)
{
    const HandStream stream = TwoStreams();
    const std::string bytes = PacketBytes(stream);
    const CAsfPackets packets = InMemory(bytes, stream);

    std::vector<std::pair<uint16_t, std::string>> read;
    packets.ReadSamples([](uint16_t s) { return s == 1; },
                        [&](const Sample& sample) { read.emplace_back(sample.stream, sample.data); });
    EXPECT_EQ(read, (std::vector<std::pair<uint16_t, std::string>>{{1, "a1"}, {1, "a2"}, {1, "a3"}}));

    // Stream 2 ends latest: 3900 ms and the 800 ms since its sample before.
    EXPECT_EQ(packets.MeasureEndMs(), 4700u);

    const struct {
        uint32_t ms;
        uint64_t packet;
    } times[] = {{0, 0}, {3000, 0}, {3001, 1}, {3400, 2}, {3401, 3}, {3900, 4}, {5000, 4}};
    for (const auto& t : times)
        EXPECT_EQ(packets.FindPacketAt(t.ms), t.packet) << t.ms << " ms";
    EXPECT_TRUE(packets.MendedPackets().empty());
}

TEST(AsfPackets, ADamagedPacketFailsByItsIndexAfterTheSamplesBeforeIt)
{
    const HandStream stream = TwoStreams();
    std::string bytes = PacketBytes(stream);
    // Damages packet 2, the one holding a2.
    bytes[2 * stream.packetSize + 2] = char(0xFF);  // padding longer than the packet
    bytes[2 * stream.packetSize + 3] = char(0xFF);
    const CAsfPackets packets = InMemory(bytes, stream);

    std::vector<std::string> read;
    try {
        packets.ReadSamples([](uint16_t) { return true; }, [&](const Sample& sample) { read.push_back(sample.data); });
        FAIL() << "the damaged packet was read";
    } catch (const DamagedPacket& e) {
        // rfind from position 0 checks that the message starts with the packet index.
        EXPECT_EQ(std::string(e.what()).rfind("packet 2: ", 0), 0u) << e.what();
    }
    // The samples of packets 0 and 1 reach the callback before the damage is reported, so packets
    // are checked as they are read.
    EXPECT_EQ(read, (std::vector<std::string>{"a1", "s1"}));
    // Measuring the end reports the damage as well, while 3800 ms still maps to packet 3 at its
    // own index.
    EXPECT_THROW(packets.MeasureEndMs(), DamagedPacket);
    // Finding a time only skips it.
    EXPECT_EQ(packets.FindPacketAt(3800), 3u);
}
