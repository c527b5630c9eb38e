/*
 * Builds deflated zip archives in memory through libarchive, and rewrites the unpacked size one
 * entry claims so readers can be tested on headers that lie about their data.
 */
#include "ZipFixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace Tamrovel::Testing {

namespace {

// libarchive's write callback: each chunk is appended to the string passed as client data, and
// returning the full size reports every byte taken.
la_ssize_t Append(archive*, void* target, const void* bytes, size_t size)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(bytes), size);
    return static_cast<la_ssize_t>(size);
}

}  // namespace

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string zip;
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(writer.get());
    archive_write_zip_set_compression_deflate(writer.get());
    // Zero bytes per block keeps libarchive from padding the output, so the string ends where the
    // archive does.
    archive_write_set_bytes_per_block(writer.get(), 0);
    if (archive_write_open(writer.get(), &zip, nullptr, Append, nullptr) != ARCHIVE_OK)
        throw std::runtime_error("cannot write a zip archive");
    // Each entry is a regular file with mode 0644; the unique_ptr frees it even when a throw
    // leaves the loop.
    for (const auto& [name, bytes] : entries) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                  archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(writer.get(), bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
            throw std::runtime_error(std::string("cannot write zip entry ") + name);
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        throw std::runtime_error("cannot finish a zip archive");
    return zip;
}

std::string WithClaimedSize(std::string zip, const std::string& name, std::uint32_t size)
{
    // A central directory record: its signature, the unpacked size at 24, the name's length at 28,
    // the offset of the entry's local header at 42 and the name at 46. The local header gives the
    // unpacked size at 22.
    const std::string signature("PK\x01\x02", 4);
    // Reads a little-endian field: bytes 34 12 with a width of 2 give 0x1234.
    const auto number = [&](size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(zip[at + i]);
        return value;
    };
    // Writes size little-endian over four bytes: 0x01020304 becomes 04 03 02 01.
    const auto claim = [&](size_t at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = static_cast<char>(size >> (8 * i));
    };
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
        // The bound check keeps compare from starting past the end; a record with another name, or
        // the signature found inside other bytes, is skipped.
        if (at + 46 > zip.size() || zip.compare(at + 46, number(at + 28, 2), name) != 0)
            continue;
        claim(at + 24);
        // The field at 42 is the offset of the entry's local header, whose size field lies 22
        // bytes in.
        claim(number(at + 42, 4) + 22);
        return zip;
    }
    throw std::runtime_error("no zip entry " + name);
}

}  // namespace Tamrovel::Testing
