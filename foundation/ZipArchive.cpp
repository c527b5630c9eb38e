#include "foundation/ZipArchive.h"

#include "foundation/Exception.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace Tamrovel::File {

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// The library's own (English) words are not shown: the sentence says what failed.
CRunException Damaged()
{
    return CRunException("压缩文件已损坏！");
}

// A reader of the bytes as a zip archive whose entries are those of its central directory, as
// Office reads its documents; an archive cut short, without that directory, is none.
ArchivePtr OpenReader(std::string_view bytes)
{
    ArchivePtr reader(archive_read_new(), archive_read_free);
    if (!reader)
        throw CRunException("内存不足，无法读取压缩文件！");
    archive_read_support_format_zip_seekable(reader.get());
    static const char kNothing = 0;
    if (archive_read_open_memory(reader.get(), bytes.empty() ? &kNothing : bytes.data(), bytes.size()) != ARCHIVE_OK)
        throw CRunException("文件不是可以读取的ZIP压缩文件！");
    return reader;
}

// The next entry; false at the archive's end. A name the library could not convert still counts.
bool NextEntry(archive* reader, archive_entry*& entry)
{
    const int result = archive_read_next_header(reader, &entry);
    if (result == ARCHIVE_EOF)
        return false;
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN)
        throw Damaged();
    return true;
}

std::string EntryName(archive_entry* entry)
{
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    return name ? name : "";
}

}  // namespace

CZipArchive::CZipArchive(std::string_view bytes, const UnpackLimits& limits) : m_bytes(bytes), m_limits(limits)
{
    const ArchivePtr reader = OpenReader(m_bytes);
    archive_entry* entry = nullptr;
    while (NextEntry(reader.get(), entry)) {
        if (m_names.size() >= m_limits.maxEntries)
            throw CRunException("压缩文件中的条目太多！");
        if (archive_entry_filetype(entry) == AE_IFREG)
            m_names.push_back(EntryName(entry));
    }
}

std::map<std::string, std::string> CZipArchive::Read(const std::set<std::string>& names) const
{
    std::map<std::string, std::string> found;
    if (names.empty())
        return found;
    const ArchivePtr reader = OpenReader(m_bytes);
    archive_entry* entry = nullptr;
    size_t entries = 0;
    while (found.size() < names.size() && NextEntry(reader.get(), entry)) {
        if (++entries > m_limits.maxEntries)
            throw CRunException("压缩文件中的条目太多！");
        const std::string name = EntryName(entry);
        if (archive_entry_filetype(entry) != AE_IFREG || !names.count(name) || found.count(name))
            continue;
        if (archive_entry_is_encrypted(entry))
            throw CRunException("压缩文件中的 " + name + " 已加密，无法读取！");
        // The size the archive claims is checked first, and the bytes unpacked are counted all the
        // same: the claim may lie.
        const std::uint64_t room = std::min(m_limits.maxEntryBytes, m_limits.maxTotalBytes - m_nRead);
        const std::string tooBig = "压缩文件中的 " + name + " 解压后太大！";
        if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > room)
            throw CRunException(tooBig);
        std::string data;
        char block[64 * 1024];
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), block, sizeof block);
            if (got == 0)
                break;
            if (got < 0)
                throw Damaged();
            if (data.size() + static_cast<std::uint64_t>(got) > room)
                throw CRunException(tooBig);
            data.append(block, static_cast<size_t>(got));
        }
        m_nRead += data.size();
        found.emplace(name, std::move(data));
    }
    return found;
}

}  // namespace Tamrovel::File
