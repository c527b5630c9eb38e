/*
 * Reads an ASF file's layout and lets callers replace its script commands, markers and content
 * description, or repair its duration, before Save writes a new file. The constructor opens the
 * file, and ReadLayout checks every object size against the file. It keeps the whole header in
 * memory but holds only the offset and size of the data object and of the trailing objects. Any
 * damage ends in Fail, which throws. The setters only store values and set a changed flag.
 * BuildHeader reads those flags to rebuild the header and pads it so the packets keep their old
 * place modulo 64 KiB. Save then copies the packets and trailing objects from the source, writing
 * mended packets over the copy.
 */
#include "foundation/AsfFile.h"

#include "foundation/AsfBytes.h"
#include "foundation/AtomicFile.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/WorkQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace Tamrovel::Asf {

namespace Guids {
// Guid::Parse turns each constant into the byte order found in the file, so a GUID read with
// Guid::FromBytes can be compared with these directly. A bad text throws while the program starts.
const Guid HeaderObject = Guid::Parse("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const Guid DataObject = Guid::Parse("75B22636-668E-11CF-A6D9-00AA0062CE6C");
const Guid SimpleIndexObject = Guid::Parse("33000890-E5B1-11CF-89F4-00A0C90349CB");
const Guid IndexObject = Guid::Parse("D6E229D3-35DA-11D1-9034-00A0C90349BE");
const Guid FilePropertiesObject = Guid::Parse("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const Guid StreamPropertiesObject = Guid::Parse("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
const Guid HeaderExtensionObject = Guid::Parse("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
const Guid ExtendedStreamPropertiesObject = Guid::Parse("14E6A5CB-C672-4332-8399-A96952065B5A");
const Guid ScriptCommandObject = Guid::Parse("1EFB1A30-0B62-11D0-A39B-00A0C90348F6");
const Guid MarkerObject = Guid::Parse("F487CD01-A951-11CF-8EE6-00C00C205365");
const Guid PaddingObject = Guid::Parse("1806D474-CADF-4509-A4BA-9AABCB96AAE8");
const Guid ContentDescriptionObject = Guid::Parse("75B22633-668E-11CF-A6D9-00AA0062CE6C");
const Guid ExtendedContentDescriptionObject = Guid::Parse("D2D0A440-E307-11D2-97F0-00A0C95EA850");
const Guid ScriptCommandReserved = Guid::Parse("4B1ACBE3-100B-11D0-A39B-00A0C90348F6");
const Guid MarkerReserved = Guid::Parse("4CFEDB20-75F6-11CF-9C0F-00A0C90349CB");
const Guid CommandMedia = Guid::Parse("59DACFC0-59E6-11D0-A3AC-00A0C90348F6");
const Guid AudioMedia = Guid::Parse("F8699E40-5B4D-11CF-A8FD-00805F5C442B");
const Guid VideoMedia = Guid::Parse("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B");
}  // namespace Guids

namespace {

using namespace Bytes;

// A 16-byte GUID followed by a 64-bit size, as MakeObject writes it and ForEachObject reads it.
constexpr uint64_t kObjectHead = 24;
// The object head plus a 32-bit child count and 2 more bytes, which BuildHeader copies unchanged
// from the old header.
constexpr uint64_t kHeaderHead = 30;
// The object head plus 16 bytes, the 64-bit packet count at offset 40, and 2 more bytes. Save
// copies these bytes from the source and patches only the size and count.
constexpr uint64_t kDataHead = 50;
// The 24-byte head plus an 80-byte body, whose last field ReadHeaderChildren reads at body offset
// 76.
constexpr uint64_t kFilePropertiesSize = 104;
// A header larger than this is not something a recorder writes; refusing it keeps a hostile size
// from making us allocate the file's whole length.
constexpr uint64_t kMaxHeaderSize = 64ull << 20;
// A stamped file's packets keep their place in the file modulo this: the page cache holds large
// files in blocks of up to this size, and a copy between equally placed blocks moves whole blocks
// and writes them out whole (a copy shifted by a few bytes costs about half as much again).
constexpr uint64_t kPacketAlignment = 64ull << 10;
// One millisecond in the 100 ns units that durations and marker times use.
constexpr uint64_t kMsTo100ns = 10000;

// Put16, Put32 and Put64 append little-endian values, each built from the next smaller one.
void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, static_cast<uint16_t>(v >> 16));
}
void Put64(std::string& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}
void PutGuid(std::string& out, const Guid& g)
{
    out.append(reinterpret_cast<const char*>(g.bytes.data()), 16);
}
// The size field counts the 24-byte head, so a 10-byte body gives an object of 34 bytes.
std::string MakeObject(const Guid& id, const std::string& body)
{
    std::string object;
    PutGuid(object, id);
    Put64(object, kObjectHead + body.size());
    return object + body;
}
// Set64 and Set32 patch a field already written in a built buffer, as BuildHeader and Save do for
// sizes and counts.
void Set64(std::string& out, size_t at, uint64_t v)
{
    std::string t;
    Put64(t, v);
    out.replace(at, 8, t);
}
void Set32(std::string& out, size_t at, uint32_t v)
{
    std::string t;
    Put32(t, v);
    out.replace(at, 4, t);
}

// Bounded reading of one object's body: running past the end is a damaged object, never a read
// outside the buffer.
class CCursor {
public:
    // Every cursor in this file is given a callback that ends in Fail, which throws. So Take never
    // returns after a failed check.
    CCursor(const uint8_t* data, uint64_t size, std::function<void(const std::string&)> fail)
        : m_data(data),
          m_size(size),
          m_fail(std::move(fail))
    {
    }

    const uint8_t* Take(uint64_t n, const char* what)
    {
        // Written as a subtraction, which cannot wrap because m_pos never passes m_size. n + m_pos
        // could wrap for a huge 64-bit length read from the file.
        if (n > m_size - m_pos)
            m_fail(std::string(what) + " runs past the end of its object");
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    uint16_t U16(const char* what) { return Get16(Take(2, what)); }
    uint32_t U32(const char* what) { return Get32(Take(4, what)); }
    uint64_t U64(const char* what) { return Get64(Take(8, what)); }
    uint64_t Left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    uint64_t m_size;
    uint64_t m_pos = 0;
    std::function<void(const std::string&)> m_fail;
};

// UTF-16LE characters to UTF-8, stopping at the first NUL; a lone surrogate becomes U+FFFD.
std::string FromUtf16(const uint8_t* data, size_t chars)
{
    std::string out;
    for (size_t i = 0; i < chars; ++i) {
        uint32_t c = Get16(data + 2 * i);
        if (c == 0)
            break;
        // A high surrogate followed by a low one combines. For example D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A high surrogate followed by anything else becomes
        // U+FFFD, and the next unit is then decoded on its own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars) {
            const uint32_t low = Get16(data + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// UTF-8 to UTF-16LE with a terminating NUL, as Windows Media writes its texts.
std::string ToUtf16(const std::string& text)
{
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    // Only the lead byte decides a sequence's length. A sequence cut off by the end of the text
    // turns each remaining byte into U+FFFD. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    for (size_t i = 0; i < n;) {
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        const unsigned char c = s[i];
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        }
        i += len;
        // Characters beyond the BMP become a surrogate pair. For 0x1F600, 0xF600 >> 10 = 0x3D
        // gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Put16(out, static_cast<uint16_t>(0xD800 + (cp >> 10)));
            Put16(out, static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            Put16(out, static_cast<uint16_t>(cp));
        }
    }
    // The terminating NUL is always written, so an empty text becomes 2 bytes and not 0.
    Put16(out, 0);
    return out;
}

size_t Utf16Chars(const std::string& utf16)
{
    // The count includes the terminating NUL that ToUtf16 appended.
    return utf16.size() / 2;
}

void WriteAll(int fd, const void* data, size_t size, const std::filesystem::path& path)
{
    const auto* p = static_cast<const char*>(data);
    // Loops over short writes and retries a write cut off by a signal. Any other error throws.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw File::CFileException("无法写入文件 %s ！", path.c_str());
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
}

// Copies a byte range of one file into another: in the kernel where it can, through a buffer otherwise.
void CopyRange(int in, const std::filesystem::path& inPath, uint64_t offset, uint64_t size, int out,
               const std::filesystem::path& outPath)
{
    // from is the position in the input. copy_file_range moves it forward itself, and the buffered
    // loop below moves it by hand, so the buffered loop picks up where the kernel copy stopped.
    // The output has no offset and is written at its current position, so both loops append.
    loff_t from = static_cast<loff_t>(offset);
    while (size > 0) {
        // Copies at most 32 MiB per call.
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, 32ull << 20));
        // The output position before this chunk, so sync_file_range starts writing exactly the
        // bytes just copied.
        const off_t written = ::lseek(out, 0, SEEK_CUR);
        const ssize_t n = ::copy_file_range(in, &from, out, nullptr, chunk, 0);
        if (n > 0) {
            size -= static_cast<uint64_t>(n);
            // Start writing the copied part to the disk now, so the flush before the rename
            // waits for less.
            ::sync_file_range(out, written, n, SYNC_FILE_RANGE_WRITE);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // When nothing more was copied, or the kernel cannot copy between these files, the
        // remaining bytes go through the buffer. In that loop an input that ends early throws.
        if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
            break;
        throw File::CFileException("无法写入文件 %s ！", outPath.c_str());
    }
    // At most 4 MiB, and empty when the kernel already copied everything, in which case the loop
    // below does not run.
    std::vector<char> buffer(std::min<uint64_t>(size, 4u << 20));
    while (size > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(size, buffer.size()));
        const ssize_t n = ::pread(in, buffer.data(), want, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw File::CFileException("无法读取文件 %s ！", inPath.c_str());
        WriteAll(out, buffer.data(), static_cast<size_t>(n), outPath);
        from += n;
        size -= static_cast<uint64_t>(n);
    }
}

// The size of the padding object that puts the packets of a header this size (unpadded) where
// they stood (dataOffset) modulo kPacketAlignment; 0 for none.
uint64_t HeaderPadding(uint64_t unpadded, uint64_t dataOffset)
{
    // For example, with dataOffset 70000 and an unpadded header of 5000 bytes: 70000 % 65536 =
    // 4464, and (4464 + 65536 - 5000) % 65536 = 65000. The padded header of 70000 bytes then lies
    // where the old one did, modulo the alignment.
    uint64_t padding = (dataOffset % kPacketAlignment + kPacketAlignment - unpadded % kPacketAlignment) %
                       kPacketAlignment;
    // A padding object cannot be smaller than its own 24-byte head, so a gap of 1 to 23 bytes
    // grows by a whole alignment. For example, a gap of 10 becomes 65546.
    if (padding != 0 && padding < kObjectHead)
        padding += kPacketAlignment;
    return padding;
}

}  // namespace

// The first three groups are stored little-endian and the last eight bytes in the order written,
// so a group 1234 is stored as the bytes 34 12. Anything but all 11 fields scanned throws
// CRunException.
Guid Guid::Parse(const char* text)
{
    unsigned a = 0, b = 0, c = 0, d[8] = {};
    if (std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                    &d[6], &d[7]) != 11)
        throw CRunException(std::string("Bad GUID text: ") + text);
    Guid g;
    for (int i = 0; i < 4; ++i)
        g.bytes[i] = static_cast<uint8_t>(a >> (8 * i));
    g.bytes[4] = static_cast<uint8_t>(b);
    g.bytes[5] = static_cast<uint8_t>(b >> 8);
    g.bytes[6] = static_cast<uint8_t>(c);
    g.bytes[7] = static_cast<uint8_t>(c >> 8);
    for (int i = 0; i < 8; ++i)
        g.bytes[8 + i] = static_cast<uint8_t>(d[i]);
    return g;
}

Guid Guid::FromBytes(const uint8_t* data)
{
    Guid g;
    std::copy(data, data + 16, g.bytes.begin());
    return g;
}

std::string Guid::ToString() const
{
    char text[40];
    // Reverses Parse: the first three groups are read back little-endian and printed as upper-case
    // hex.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Get32(bytes.data()),
                  Get16(bytes.data() + 4), Get16(bytes.data() + 6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
                  bytes[13], bytes[14], bytes[15]);
    return text;
}

std::optional<std::pair<std::string, std::string>> ParseScriptSample(const std::string& data)
{
    // The data is UTF-16LE text, and a trailing odd byte is ignored. Less than one whole unit
    // gives nullopt.
    const size_t chars = data.size() / 2;
    if (chars == 0)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    size_t nul = 0;
    // The last unit is never searched, so it counts as the end of the text whatever it holds.
    while (nul < chars - 1 && Get16(p + 2 * nul) != 0)
        ++nul;
    std::string type = FromUtf16(p, nul);
    // Without a NUL before the last unit the whole sample is the type, and the command becomes a
    // single space.
    if (nul >= chars - 1)
        return std::make_pair(type, std::string(" "));
    // For example, "URL\0x\0" has 6 units. The NUL is at 3, the type is "URL", and the command is
    // FromUtf16 of the 6 - 1 - 4 = 1 unit at unit 4, "x".
    return std::make_pair(type, FromUtf16(p + 2 * (nul + 1), chars - 1 - (nul + 1)));
}

CAsfFile::CAsfFile(const std::filesystem::path& path) : m_path(path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw File::CFileException("无法打开文件 %s ！", path.c_str());
    // A constructor that throws never runs the destructor, so the descriptor is closed here before
    // rethrowing.
    try {
        ReadLayout();
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

CAsfFile::~CAsfFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CAsfFile::Fail(const std::string& what) const
{
    // Always throws. Every format check in this file reports its damage through this method.
    throw CAsfFormatException("Damaged ASF stream " + m_path.string() + ": " + what);
}

void CAsfFile::ReadAt(uint64_t offset, void* into, size_t size) const
{
    size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's file position alone, so the packet scan in Save can read
        // while CopyRange copies from the same descriptor.
        const ssize_t n = ::pread(m_fd, static_cast<char*>(into) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw File::CFileException("无法读取文件 %s ！", m_path.c_str());
        // A file that ends before the asked size is treated as a damaged stream and not as an I/O
        // error.
        if (n == 0)
            Fail("the file ends early");
        done += static_cast<size_t>(n);
    }
}

CAsfPackets CAsfFile::Packets() const
{
    // The reader's offsets count from the first packet, just past the 50-byte data head, and it
    // reads through this object. So it must not outlive the CAsfFile.
    return CAsfPackets(
        [this](uint64_t offset, void* into, size_t size) { ReadAt(m_dataOffset + kDataHead + offset, into, size); },
        GetPacketSize(), m_packetCount, [this](const std::string& what) { Fail(what); });
}

void CAsfFile::ReadSamples(const std::function<bool(uint16_t)>& wanted,
                           const std::function<void(const Sample&)>& onSample) const
{
    Packets().ReadSamples(wanted, onSample);
}

uint64_t CAsfFile::MeasureDuration() const
{
    const uint64_t endMs = Packets().MeasureEndMs();
    const uint64_t preroll = m_fileProperties.preroll;
    // The end comes in ms and still includes the preroll. For example, an end of 5300 ms with a
    // preroll of 3000 gives 2300 ms, which is 23,000,000 units of 100 ns.
    return endMs > preroll ? (endMs - preroll) * kMsTo100ns : 0;
}

void CAsfFile::ReadLayout()
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw File::CFileException("无法读取文件 %s ！", m_path.c_str());
    m_fileSize = static_cast<uint64_t>(st.st_size);

    // Each size is checked against the file before anything is allocated or read for it.
    if (m_fileSize < kHeaderHead)
        Fail("the file is too short to hold a header");
    uint8_t head[kHeaderHead];
    ReadAt(0, head, sizeof head);
    if (Guid::FromBytes(head) != Guids::HeaderObject)
        Fail("the file does not begin with an ASF header");
    const uint64_t headerSize = Get64(head + 16);
    if (headerSize < kHeaderHead || headerSize > m_fileSize)
        Fail("the header's size " + std::to_string(headerSize) + " does not fit the file of " +
             std::to_string(m_fileSize) + " bytes");
    if (headerSize > kMaxHeaderSize)
        Fail("the header of " + std::to_string(headerSize) + " bytes is too large");
    // The whole header is kept because BuildHeader copies unchanged children from it byte for
    // byte.
    m_header.resize(headerSize);
    ReadAt(0, m_header.data(), headerSize);
    ReadHeaderChildren(m_header.data(), headerSize);

    // The Data Object follows the header.
    m_dataOffset = headerSize;
    // Cannot wrap, since headerSize was checked to fit within the file.
    if (m_fileSize - m_dataOffset < kDataHead)
        Fail("the data object is missing or cut short");
    uint8_t data[kDataHead];
    ReadAt(m_dataOffset, data, sizeof data);
    if (Guid::FromBytes(data) != Guids::DataObject)
        Fail("the header is not followed by the data object");
    m_dataSize = Get64(data + 16);
    // ReadHeaderChildren has already required minPacketSize == maxPacketSize and at least 18, so
    // the divisions below never divide by zero.
    const uint64_t packetSize = m_fileProperties.minPacketSize;
    const uint64_t available = m_fileSize - m_dataOffset;
    const bool broadcast = (m_fileProperties.flags & FileProperties::kBroadcast) != 0;
    if (broadcast && (m_dataSize == 0 || m_dataSize == kDataHead)) {
        // Written live: the size was never filled in, so the packets run to the end of the file.
        if ((available - kDataHead) % packetSize != 0)
            Fail("the live-written data does not end on a whole packet");
        m_dataSize = available;
        m_dataSizeRepaired = true;
    }
    if (m_dataSize < kDataHead || m_dataSize > available)
        Fail("the data object's size " + std::to_string(m_dataSize) + " does not fit the file");
    if ((m_dataSize - kDataHead) % packetSize != 0)
        Fail("the data object does not hold whole packets of " + std::to_string(packetSize) + " bytes");
    // For example, a data size of 3050 with 1000-byte packets gives (3050 - 50) / 1000 = 3
    // packets.
    m_packetCount = (m_dataSize - kDataHead) / packetSize;
    const uint64_t declaredPackets = Get64(data + 40);
    // A count of 0, or any count while the broadcast flag is set, means "not known".
    if (declaredPackets != m_packetCount && (declaredPackets == 0 || broadcast))
        m_dataSizeRepaired = true;
    if (!m_dataSizeRepaired && declaredPackets != m_packetCount)
        Fail("the data object declares " + std::to_string(declaredPackets) + " packets but holds " +
             std::to_string(m_packetCount));

    // Indexes and any other top-level objects, copied as they are.
    uint64_t pos = m_dataOffset + m_dataSize;
    while (pos < m_fileSize) {
        if (m_fileSize - pos < kObjectHead)
            Fail(std::to_string(m_fileSize - pos) + " stray bytes follow the last object");
        uint8_t objectHead[kObjectHead];
        ReadAt(pos, objectHead, sizeof objectHead);
        const uint64_t size = Get64(objectHead + 16);
        if (size < kObjectHead || size > m_fileSize - pos)
            Fail("the object at offset " + std::to_string(pos) + " has a size of " + std::to_string(size) +
                 " that does not fit the file");
        m_trailing.push_back({Guid::FromBytes(objectHead), pos, size});
        pos += size;
    }
}

void CAsfFile::ReadHeaderChildren(const uint8_t* data, uint64_t size)
{
    // The object count is not trusted: asfmux leaves the content descriptions it writes for the
    // display information out of it. The objects within the header's size are what counts, and
    // BuildHeader writes their number.
    bool haveFileProperties = false;
    // The children begin after the 30-byte header head and must fill the header exactly.
    ForEachObject(data, size, kHeaderHead, "header", "header", [&](const Guid& id, uint64_t pos, uint64_t childSize) {
        const uint8_t* body = data + pos + kObjectHead;
        const uint64_t bodySize = childSize - kObjectHead;
        if (id == Guids::FilePropertiesObject) {
            if (childSize != kFilePropertiesSize)
                Fail("the file properties object has a size of " + std::to_string(childSize));
            if (haveFileProperties)
                Fail("the header holds two file properties objects");
            haveFileProperties = true;
            // The push below comes after this branch, so the current size of m_children is this
            // child's index.
            m_filePropertiesIndex = m_children.size();
            FileProperties& fp = m_fileProperties;
            fp.fileId = Guid::FromBytes(body);
            fp.fileSize = Get64(body + 16);
            fp.creationDate = Get64(body + 24);
            fp.packetCount = Get64(body + 32);
            fp.playDuration = Get64(body + 40);
            fp.sendDuration = Get64(body + 48);
            fp.preroll = Get64(body + 56);
            fp.flags = Get32(body + 64);
            fp.minPacketSize = Get32(body + 68);
            fp.maxPacketSize = Get32(body + 72);
            fp.maxBitrate = Get32(body + 76);
            // This bound keeps the subtraction in LatestTime from wrapping.
            if (fp.preroll > kMaxTimeMs)
                Fail("the preroll of " + std::to_string(fp.preroll) + " ms lies beyond the 32-bit command times");
        } else if (id == Guids::StreamPropertiesObject) {
            ReadStreamProperties(body, bodySize);
        } else if (id == Guids::HeaderExtensionObject) {
            ReadHeaderExtension(body, bodySize);
        }
        // Every child is recorded in order, unknown and padding objects included, so BuildHeader
        // can rebuild the header in the same order.
        m_children.push_back({id, pos, childSize});
    });
    if (!haveFileProperties)
        Fail("the header has no file properties object");
    // Command and marker times count from the preroll, which the file properties give wherever
    // they stand in the header.
    for (const ObjectRange& child : m_children) {
        const uint8_t* body = data + child.offset + kObjectHead;
        // A later script command or marker object replaces the results of an earlier one, because
        // those readers clear their list. Content description texts are overwritten, while
        // extended descriptors are appended.
        if (child.id == Guids::ScriptCommandObject)
            ReadScriptCommands(body, child.size - kObjectHead);
        else if (child.id == Guids::MarkerObject)
            ReadMarkers(body, child.size - kObjectHead);
        else if (child.id == Guids::ContentDescriptionObject)
            ReadContentDescription(body, child.size - kObjectHead);
        else if (child.id == Guids::ExtendedContentDescriptionObject)
            ReadExtendedContentDescription(body, child.size - kObjectHead);
    }
    const FileProperties& fp = m_fileProperties;
    // A single packet size is required: ReadLayout divides by it and Save places mended packets at
    // index * GetPacketSize(). Sizes below 18 bytes are refused.
    if (fp.minPacketSize != fp.maxPacketSize || fp.minPacketSize < 18)
        Fail("packets of " + std::to_string(fp.minPacketSize) + " to " + std::to_string(fp.maxPacketSize) +
             " bytes are not supported");
}

void CAsfFile::ReadStreamProperties(const uint8_t* data, uint64_t size)
{
    CCursor c(data, size, [this](const std::string& w) { Fail("stream properties: " + w); });
    const Guid type = Guid::FromBytes(c.Take(16, "the stream type"));
    // The 16-byte error correction type and 8 more bytes are skipped unread.
    c.Take(16 + 8, "the error correction type");
    const uint32_t typeDataLength = c.U32("the type data length");
    const uint32_t correctionLength = c.U32("the error correction length");
    const uint16_t flags = c.U16("the stream flags");
    c.Take(4, "the reserved field");
    c.Take(typeDataLength, "the type-specific data");
    c.Take(correctionLength, "the error correction data");
    // The number is the low 7 bits of the flags, so flags 0x8002 give stream 2.
    const uint16_t number = flags & 0x7F;
    if (number == 0)
        Fail("a stream has the number 0");
    // A number already declared keeps its first type, and the later declaration is ignored.
    for (const StreamInfo& s : m_streams)
        if (s.number == number)
            return;
    m_streams.push_back({number, type});
}

void CAsfFile::ReadHeaderExtension(const uint8_t* data, uint64_t size)
{
    CCursor c(data, size, [this](const std::string& w) { Fail("header extension: " + w); });
    c.Take(16 + 2, "the reserved fields");
    const uint32_t dataSize = c.U32("the data size");
    // The declared size must equal exactly the bytes left in the object.
    if (dataSize != c.Left())
        Fail("the header extension declares " + std::to_string(dataSize) + " bytes but holds " + std::to_string(c.Left()));
    const uint8_t* p = c.Take(dataSize, "the extension data");
    const auto visit = [&](const Guid& id, uint64_t pos, uint64_t childSize) {
        if (id == Guids::ExtendedStreamPropertiesObject) {
            // A stream may be declared only here, by a stream properties object inside this one.
            CCursor e(p + pos + kObjectHead, childSize - kObjectHead,
                      [this](const std::string& w) { Fail("extended stream properties: " + w); });
            // Skips 60 bytes of fixed fields, then walks the variable-length name and extension
            // system entries so that only an embedded object can remain.
            e.Take(8 + 8 + 4 * 8 + 2 + 2 + 8, "the fixed fields");
            const uint16_t nameCount = e.U16("the name count");
            const uint16_t systemCount = e.U16("the extension system count");
            for (uint16_t i = 0; i < nameCount; ++i) {
                e.Take(2, "a stream name");
                e.Take(e.U16("a stream name length"), "a stream name");
            }
            for (uint16_t i = 0; i < systemCount; ++i) {
                e.Take(16 + 2, "an extension system");
                e.Take(e.U32("an extension system length"), "an extension system");
            }
            if (e.Left() > 0) {
                if (e.Left() < kObjectHead)
                    Fail("extended stream properties: stray bytes at the end");
                const uint8_t* inner = e.Take(kObjectHead, "the embedded stream properties");
                const uint64_t innerSize = Get64(inner + 16);
                // Once its head is taken, what is left must be exactly the body of one stream
                // properties object.
                if (Guid::FromBytes(inner) != Guids::StreamPropertiesObject || innerSize != e.Left() + kObjectHead)
                    Fail("extended stream properties: the embedded stream properties do not fit");
                ReadStreamProperties(e.Take(e.Left(), "the embedded stream properties"), innerSize - kObjectHead);
            }
        }
    };
    // The objects of the extension data begin at its first byte.
    ForEachObject(p, dataSize, 0, "header extension", "extension", visit);
}

void CAsfFile::ForEachObject(const uint8_t* data, uint64_t size, uint64_t pos, const std::string& container,
                             const std::string& kind, const std::function<void(const Guid&, uint64_t, uint64_t)>& visit)
{
    // Each child is checked before visit runs, so a visitor may read childSize bytes at data +
    // pos. A size of at least 24 means pos always moves forward.
    while (pos < size) {
        if (size - pos < kObjectHead)
            Fail("the " + container + " ends inside an object");
        const Guid id = Guid::FromBytes(data + pos);
        const uint64_t childSize = Get64(data + pos + 16);
        if (childSize < kObjectHead || childSize > size - pos)
            Fail("the " + kind + " object " + id.ToString() + " has a size of " + std::to_string(childSize) +
                 " that does not fit the " + container);
        visit(id, pos, childSize);
        pos += childSize;
    }
}

void CAsfFile::ReadScriptCommands(const uint8_t* data, uint64_t size)
{
    CCursor c(data, size, [this](const std::string& w) { Fail("script commands: " + w); });
    c.Take(16, "the reserved field");
    const uint16_t commandCount = c.U16("the command count");
    const uint16_t typeCount = c.U16("the type count");
    std::vector<std::string> types;
    for (uint16_t i = 0; i < typeCount; ++i) {
        // Lengths here count UTF-16 units, so each text takes twice its length in bytes.
        const uint16_t chars = c.U16("a type name length");
        types.push_back(FromUtf16(c.Take(2ull * chars, "a type name"), chars));
    }
    const uint64_t preroll = m_fileProperties.preroll;
    m_scriptCommands.clear();
    for (uint16_t i = 0; i < commandCount; ++i) {
        ScriptCommand command;
        const uint32_t ms = c.U32("a command time");
        const uint16_t typeIndex = c.U16("a command type");
        const uint16_t chars = c.U16("a command length");
        command.command = FromUtf16(c.Take(2ull * chars, "a command text"), chars);
        // The type index is checked only after the command's text has been consumed.
        if (typeIndex >= types.size())
            Fail("command " + std::to_string(i) + " names type " + std::to_string(typeIndex) + " of " +
                 std::to_string(types.size()));
        command.type = types[typeIndex];
        // Stored times include the preroll and are relative to it here, clamped at 0. For example,
        // 4500 ms with a preroll of 3000 gives 15,000,000 units.
        command.time = (ms > preroll ? ms - preroll : 0) * kMsTo100ns;
        m_scriptCommands.push_back(std::move(command));
    }
}

void CAsfFile::ReadMarkers(const uint8_t* data, uint64_t size)
{
    CCursor c(data, size, [this](const std::string& w) { Fail("markers: " + w); });
    c.Take(16, "the reserved field");
    const uint32_t count = c.U32("the marker count");
    c.Take(2, "the reserved field");
    // This name length counts bytes, and the name is skipped.
    c.Take(c.U16("the name length"), "the name");
    const uint64_t preroll = m_fileProperties.preroll * kMsTo100ns;
    m_markers.clear();
    for (uint32_t i = 0; i < count; ++i) {
        Marker marker;
        // The stored packet offset is skipped here. BuildMarkerObject works it out again from the
        // packets.
        c.Take(8, "a marker offset");
        const uint64_t time = c.U64("a marker time");
        // The limit is checked on the stored time, before the preroll is taken off.
        if (time > kMaxTimeMs * kMsTo100ns)
            Fail("marker " + std::to_string(i) + " lies at " + std::to_string(time) +
                 " (100 ns), beyond the 32-bit send times");
        c.Take(2 + 4 + 4, "a marker entry");
        const uint32_t chars = c.U32("a marker name length");
        marker.name = FromUtf16(c.Take(2ull * chars, "a marker name"), chars);
        // For example, a time of 50,000,000 with a preroll of 3000 ms (30,000,000) gives
        // 20,000,000.
        marker.time = time > preroll ? time - preroll : 0;
        m_markers.push_back(std::move(marker));
    }
}

void CAsfFile::ReadContentDescription(const uint8_t* data, uint64_t size)
{
    CCursor c(data, size, [this](const std::string& w) { Fail("content description: " + w); });
    uint16_t lengths[5];
    // All five byte lengths come first, then the five texts in the same order.
    for (uint16_t& length : lengths)
        length = c.U16("a text length");
    std::string* texts[5] = {&m_description.title, &m_description.author, &m_description.copyright,
                             &m_description.description, &m_description.rating};
    for (int i = 0; i < 5; ++i)
        *texts[i] = FromUtf16(c.Take(lengths[i], "a text"), lengths[i] / 2);
}

void CAsfFile::ReadExtendedContentDescription(const uint8_t* data, uint64_t size)
{
    CCursor c(data, size, [this](const std::string& w) { Fail("extended content description: " + w); });
    // Set even for an object with no descriptors, so BuildHeader rewrites the object whenever the
    // description changes.
    m_hasExtended = true;
    const uint16_t count = c.U16("the descriptor count");
    for (uint16_t i = 0; i < count; ++i) {
        ExtendedDescriptor descriptor;
        const uint16_t nameLength = c.U16("a descriptor name length");
        descriptor.name = FromUtf16(c.Take(nameLength, "a descriptor name"), nameLength / 2);
        descriptor.type = c.U16("a descriptor type");
        const uint16_t valueLength = c.U16("a descriptor value length");
        // Values keep their raw bytes and type. Only Text() decodes one.
        const uint8_t* value = c.Take(valueLength, "a descriptor value");
        descriptor.value.assign(reinterpret_cast<const char*>(value), valueLength);
        m_extended.push_back(std::move(descriptor));
    }
}

std::string ExtendedDescriptor::Text() const
{
    // Only text descriptors are decoded. Any other type gives an empty string.
    if (type != kText)
        return {};
    return FromUtf16(reinterpret_cast<const uint8_t*>(value.data()), value.size() / 2);
}

bool CAsfFile::HasScriptStream() const
{
    // True when any declared stream, including one declared only in the header extension, has the
    // command media type.
    return std::any_of(m_streams.begin(), m_streams.end(),
                       [](const StreamInfo& s) { return s.type == Guids::CommandMedia; });
}

uint64_t CAsfFile::GetDuration() const
{
    const uint64_t preroll = m_fileProperties.preroll * kMsTo100ns;
    // A broadcast file's play duration was never filled in, so it counts as unknown.
    if (m_fileProperties.flags & FileProperties::kBroadcast)
        return 0;
    // playDuration includes the preroll. For example, 100,000,000 with a preroll of 3000 ms gives
    // 70,000,000.
    return m_fileProperties.playDuration > preroll ? m_fileProperties.playDuration - preroll : 0;
}

void CAsfFile::SetScriptCommands(std::vector<ScriptCommand> commands)
{
    // All checks come before any change, so a refused list leaves the old commands in place.
    if (commands.size() > kMaxCommands)
        throw CRunException("Too many script commands: " + std::to_string(commands.size()) +
                            " do not fit an ASF header, which holds at most " + std::to_string(kMaxCommands) + ".");
    for (const ScriptCommand& command : commands)
        if (command.time > LatestTime())
            throw CRunException("The script command \"" + command.command +
                                "\" lies beyond the time an ASF header can hold.");
    // A stable sort keeps commands with equal times in the order they were given.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    m_scriptCommands = std::move(commands);
    m_commandsChanged = true;
}

void CAsfFile::SetMarkers(std::vector<Marker> markers)
{
    // The marker count is a 32-bit field.
    if (markers.size() > 0xFFFFFFFFull)
        throw CRunException("Too many markers for an ASF header.");
    for (const Marker& marker : markers)
        if (marker.time > LatestTime())
            throw CRunException("The marker \"" + marker.name + "\" lies beyond the time an ASF header can hold.");
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
    m_markers = std::move(markers);
    m_markersChanged = true;
}

void CAsfFile::SetContentDescription(ContentDescription description)
{
    for (const std::string* text : {&description.title, &description.author, &description.copyright,
                                    &description.description, &description.rating})
        if (ToUtf16(*text).size() > 0xFFFF)
            throw CRunException("The text \"" + text->substr(0, 40) + "...\" is too long for an ASF header.");
    m_description = std::move(description);
    m_descriptionChanged = true;
}

uint64_t CAsfFile::LatestTime() const
{
    // The preroll was checked against kMaxTimeMs when the header was read.
    return (kMaxTimeMs - m_fileProperties.preroll) * kMsTo100ns;
}

void CAsfFile::RepairDuration()
{
    const uint64_t measured = MeasureDuration();
    const uint64_t declared = GetDuration();
    // An encoder's own figure stays when it is close to what the samples show: it may know the
    // length of the last sample better than the measurement.
    constexpr uint64_t kTolerance = 10000000;
    // A declared 0, as in a broadcast file, is always replaced. A declared 23,500,000 against a
    // measured 23,000,000 is kept.
    if (declared != 0 && (declared > measured ? declared - measured : measured - declared) <= kTolerance)
        return;
    const uint64_t preroll = m_fileProperties.preroll * kMsTo100ns;
    // The play duration includes the preroll and the send duration does not, the same way
    // GetDuration reads them.
    m_fileProperties.playDuration = measured + preroll;
    m_fileProperties.sendDuration = measured;
    // Makes BuildHeader clear the broadcast flag, so the repaired duration is read as set.
    m_durationRepaired = true;
}

std::string CAsfFile::BuildScriptCommandObject() const
{
    std::vector<std::string> types;
    std::map<std::string, uint16_t> typeIndex;
    // Types are numbered in order of first appearance, and each command refers to its type by that
    // number.
    for (const ScriptCommand& command : m_scriptCommands) {
        if (typeIndex.emplace(command.type, static_cast<uint16_t>(types.size())).second)
            types.push_back(command.type);
    }
    std::string body;
    PutGuid(body, Guids::ScriptCommandReserved);
    Put16(body, static_cast<uint16_t>(m_scriptCommands.size()));
    Put16(body, static_cast<uint16_t>(types.size()));
    // Each length counts UTF-16 units, the terminating NUL included.
    auto putText = [&](const std::string& text) {
        const std::string wide = ToUtf16(text);
        if (Utf16Chars(wide) > 0xFFFF)
            throw CRunException("The script text \"" + text.substr(0, 40) + "...\" is too long for an ASF header.");
        Put16(body, static_cast<uint16_t>(Utf16Chars(wide)));
        body += wide;
    };
    for (const std::string& type : types)
        putText(type);
    const uint64_t preroll = m_fileProperties.preroll;
    for (const ScriptCommand& command : m_scriptCommands) {
        // The preroll is added back. For example, 15,000,000 becomes 1500 + 3000 = 4500 ms.
        Put32(body, static_cast<uint32_t>(command.time / kMsTo100ns + preroll));
        Put16(body, typeIndex.at(command.type));
        putText(command.command);
    }
    return MakeObject(Guids::ScriptCommandObject, body);
}

std::string CAsfFile::BuildMarkerObject() const
{
    std::string body;
    PutGuid(body, Guids::MarkerReserved);
    Put32(body, static_cast<uint32_t>(m_markers.size()));
    // The reserved field and a name length of 0 follow, so the object itself has no name.
    Put16(body, 0);
    Put16(body, 0);
    const uint64_t preroll = m_fileProperties.preroll * kMsTo100ns;
    // The packets are opened once for the whole list, and FindPacketAt runs once per marker.
    const CAsfPackets packets = Packets();
    for (const Marker& marker : m_markers) {
        const std::string wide = ToUtf16(marker.name);
        const uint64_t time = marker.time + preroll;
        // The send time in ms, held at the largest 32-bit value.
        const uint32_t sendMs = static_cast<uint32_t>(std::min<uint64_t>(time / kMsTo100ns, 0xFFFFFFFFull));
        // The entry length is a 16-bit field: 12 bytes of fixed fields plus the name.
        if (12 + wide.size() > 0xFFFF)
            throw CRunException("The marker name \"" + marker.name.substr(0, 40) + "...\" is too long for an ASF header.");
        // The byte offset within the packets of the packet found at the send time.
        Put64(body, packets.FindPacketAt(sendMs) * m_fileProperties.minPacketSize);
        Put64(body, time);
        Put16(body, static_cast<uint16_t>(12 + wide.size()));
        Put32(body, sendMs);
        Put32(body, 0);
        Put32(body, static_cast<uint32_t>(Utf16Chars(wide)));
        body += wide;
    }
    return MakeObject(Guids::MarkerObject, body);
}

std::string CAsfFile::BuildContentDescriptionObject() const
{
    const ContentDescription& d = m_description;
    std::string lengths, texts;
    for (const std::string* text : {&d.title, &d.author, &d.copyright, &d.description, &d.rating}) {
        // An empty text gets length 0 and no bytes at all, instead of a lone NUL.
        const std::string wide = text->empty() ? std::string() : ToUtf16(*text);
        Put16(lengths, static_cast<uint16_t>(wide.size()));
        texts += wide;
    }
    return MakeObject(Guids::ContentDescriptionObject, lengths + texts);
}

std::string CAsfFile::BuildExtendedContentDescriptionObject() const
{
    // The names under which the five texts of the content description also stand here, as
    // Windows Media and GStreamer write them (asfmux puts the artist into WM/AlbumArtist, which
    // GStreamer reads back as the artist); ffmpeg lets such a value override the content
    // description's own, so the old ones go and the new texts take their place.
    const ContentDescription& d = m_description;
    const std::pair<const char*, const std::string*> texts[] = {{"Title", &d.title},
                                                                {"Author", &d.author},
                                                                {"Copyright", &d.copyright},
                                                                {"Description", &d.description},
                                                                {"Rating", &d.rating}};
    const auto sameText = [](const std::string& name) {
        // The match ignores case and an optional "wm/" prefix, so "WM/AlbumArtist" becomes
        // "albumartist" and is dropped.
        std::string key = ToLowerAscii(name);
        if (key.rfind("wm/", 0) == 0)
            key.erase(0, 3);
        for (const char* known :
             {"title", "author", "artist", "albumartist", "copyright", "description", "comment", "rating"})
            if (key == known)
                return true;
        return false;
    };
    std::vector<ExtendedDescriptor> kept;
    // Other descriptors keep their order, and the non-empty new texts follow them.
    for (const ExtendedDescriptor& descriptor : m_extended)
        if (!sameText(descriptor.name))
            kept.push_back(descriptor);
    for (const auto& [name, text] : texts)
        if (!text->empty())
            kept.push_back({name, ExtendedDescriptor::kText, ToUtf16(*text)});
    if (kept.size() > 0xFFFF)
        throw CRunException("Too many descriptors for an ASF header.");
    std::string body;
    Put16(body, static_cast<uint16_t>(kept.size()));
    for (const ExtendedDescriptor& descriptor : kept) {
        const std::string name = ToUtf16(descriptor.name);
        // Both lengths are 16-bit byte counts.
        if (name.size() > 0xFFFF || descriptor.value.size() > 0xFFFF)
            throw CRunException("The descriptor \"" + descriptor.name.substr(0, 40) + "\" is too long for an ASF header.");
        Put16(body, static_cast<uint16_t>(name.size()));
        body += name;
        Put16(body, descriptor.type);
        Put16(body, static_cast<uint16_t>(descriptor.value.size()));
        body += descriptor.value;
    }
    return MakeObject(Guids::ExtendedContentDescriptionObject, body);
}

std::string CAsfFile::BuildHeader() const
{
    // The objects that changed replace the header's own (all of them, wherever the first stood);
    // an empty one is left out.
    struct Replacement {
        const Guid& id;
        bool changed;
        bool empty;
        std::function<std::string()> build;
        // Set once a kind has had its turn, even when nothing was written because it was empty.
        // This keeps a kind from being added twice.
        bool written = false;
    };
    // The extended description is only ever rewritten, never added, because it counts as changed
    // only when the file already had one. It is written even with no descriptors left.
    Replacement replacements[] = {
        {Guids::ScriptCommandObject, m_commandsChanged, m_scriptCommands.empty(),
         [this] { return BuildScriptCommandObject(); }},
        {Guids::MarkerObject, m_markersChanged, m_markers.empty(), [this] { return BuildMarkerObject(); }},
        {Guids::ContentDescriptionObject, m_descriptionChanged, m_description == ContentDescription{},
         [this] { return BuildContentDescriptionObject(); }},
        {Guids::ExtendedContentDescriptionObject, m_descriptionChanged && m_hasExtended, false,
         [this] { return BuildExtendedContentDescriptionObject(); }},
    };
    std::string children;
    uint32_t count = 0;
    // The offset of the file properties object within the new header, head included.
    // ReadHeaderChildren has ensured there is one.
    size_t at = 0;
    auto add = [&](Replacement& r) {
        r.written = true;
        if (!r.empty) {
            children += r.build();
            ++count;
        }
    };
    for (const ObjectRange& child : m_children) {
        // The old padding is always dropped and new padding is worked out below.
        if (child.id == Guids::PaddingObject)
            continue;
        const auto replaced = std::find_if(std::begin(replacements), std::end(replacements),
                                           [&](const Replacement& r) { return r.changed && r.id == child.id; });
        if (replaced != std::end(replacements)) {
            // The first object of a changed kind takes the new one's place, and any later objects
            // of that kind are dropped.
            if (!replaced->written)
                add(*replaced);
            continue;
        }
        if (child.id == Guids::FilePropertiesObject)
            at = kHeaderHead + children.size();
        children.append(reinterpret_cast<const char*>(m_header.data() + child.offset), child.size);
        ++count;
    }
    // Changed kinds the old header lacked are appended after all the other children.
    for (Replacement& r : replacements)
        if (r.changed && !r.written)
            add(r);
    // The unpadded size includes the 30-byte header head, so the packets return to the place they
    // had modulo 64 KiB.
    const uint64_t padding = HeaderPadding(kHeaderHead + children.size(), m_dataOffset);
    if (padding != 0) {
        children += MakeObject(Guids::PaddingObject, std::string(padding - kObjectHead, '\0'));
        ++count;
    }

    std::string header;
    PutGuid(header, Guids::HeaderObject);
    Put64(header, kHeaderHead + children.size());
    Put32(header, count);
    header.append(reinterpret_cast<const char*>(m_header.data() + 28), 2);
    header += children;

    // The file properties carry the new sizes; the object itself sits where it was.
    uint64_t fileSize = header.size() + m_dataSize;
    for (const ObjectRange& object : m_trailing)
        fileSize += object.size;
    FileProperties fp = m_fileProperties;
    fp.fileSize = fileSize;
    fp.packetCount = m_packetCount;
    if (m_durationRepaired)
        fp.flags &= ~FileProperties::kBroadcast;
    // These field offsets are the ones ReadHeaderChildren reads the file properties from.
    const size_t body = at + kObjectHead;
    Set64(header, body + 16, fp.fileSize);
    Set64(header, body + 32, fp.packetCount);
    Set64(header, body + 40, fp.playDuration);
    Set64(header, body + 48, fp.sendDuration);
    Set32(header, body + 64, fp.flags);
    return header;
}

void CAsfFile::Save(const std::filesystem::path& output) const
{
    // The header is built first, so a text or count that does not fit throws before the output is
    // touched.
    const std::string header = BuildHeader();
    std::string dataHead(kDataHead, '\0');
    // The data head comes from the source, and only its size and count are patched when they were
    // repaired.
    ReadAt(m_dataOffset, dataHead.data(), kDataHead);
    if (m_dataSizeRepaired) {
        Set64(dataHead, 16, m_dataSize);
        Set64(dataHead, 40, m_packetCount);
    }

    // What stamps killed before left beside the output (as large as the stream each) goes first.
    File::RemoveOrphanedTempFiles(output.parent_path(), false);
    File::CAtomicFile file(output);
    file.Write(header);
    file.Write(dataHead);
    // The packets to mend are looked for while the data is copied: the stamp waits for both.
    std::vector<std::pair<uint64_t, std::string>> mended;
    CWorkQueue scan(1);
    // The scan runs on one worker thread. Both it and CopyRange read the source at explicit
    // offsets, so they can share the descriptor.
    scan.Add([this, &mended] { mended = Packets().MendedPackets(); });
    CopyRange(m_fd, m_path, m_dataOffset + kDataHead, m_dataSize - kDataHead, file.Fd(), output);
    // Waits for the scan to finish before mended is read.
    scan.Finish();
    // The output offset of the first packet. For example, with a 70000-byte header, packet 3 of
    // 1000 bytes goes at 70050 + 3000 = 73050.
    const uint64_t packets = header.size() + kDataHead;
    for (const auto& [index, packet] : mended) {
        if (::lseek(file.Fd(), static_cast<off_t>(packets + index * GetPacketSize()), SEEK_SET) < 0)
            throw File::CFileException("无法写入文件 %s ！", output.c_str());
        WriteAll(file.Fd(), packet.data(), packet.size(), output);
    }
    // The mended writes moved the position, and CopyRange appends at the current position, so the
    // trailing objects need the end of the file.
    if (::lseek(file.Fd(), 0, SEEK_END) < 0)
        throw File::CFileException("无法写入文件 %s ！", output.c_str());
    for (const ObjectRange& object : m_trailing)
        CopyRange(m_fd, m_path, object.offset, object.size, file.Fd(), output);
    file.Commit();
}

}  // namespace Tamrovel::Asf
