/*
 * Unpacks a tar archive into a scratch folder beside the target, then renames that folder into the
 * target's place. UnpackTemplate opens the archive, makes the scratch folder through
 * MakeSiblingFolder and hands both to UnpackInto. UnpackInto walks the headers, checks each name
 * with ConfinedEntryPath and each type and size against the limits, makes folders with MakeFolders
 * and writes file data with WriteEntryData. ReplaceTarget swaps the folder in only after every
 * entry is written, so a throw before that point leaves the target untouched. The cancel callback
 * is polled once per header and once per data block.
 */
#include "TemplateArchive.h"

#include "foundation/Exception.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::WebFetch {

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Writes the current entry's data at the offsets the reader reports, so blocks need not arrive in
// order or cover every byte; claimed is the header's size and bounds every block. Each throw
// closes fd first.
void WriteEntryData(archive* reader, const fs::path& path, std::uint64_t claimed, const std::function<bool()>& cancelled)
{
    // O_EXCL and O_NOFOLLOW: the scratch folder holds only what this unpack made, and no entry
    // may be written twice.
    // The modes a plain creation gives under the user's umask, as the folders'.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throw UnpackError("无法写入文件 " + path.string() + "：" + std::strerror(errno));
    std::uint64_t written = 0;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int result;
    while ((result = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
        if (cancelled && cancelled()) {
            ::close(fd);
            throw UnpackError("下载已取消");
        }
        // A block that reaches past the header's size is refused: with claimed 10, offset 8 and
        // size 4, the block ends at 12, which is more than 10.
        if (offset < 0 || static_cast<std::uint64_t>(offset) + size > claimed) {
            ::close(fd);
            throw UnpackError("模板压缩包中的文件长度不符");
        }
        const char* bytes = static_cast<const char*>(block);
        // pwrite may write fewer bytes than asked, so this loops until the whole block is on disk.
        for (size_t done = 0; done < size;) {
            const ssize_t put = ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
            if (put <= 0) {
                const std::string reason = std::strerror(errno);
                ::close(fd);
                throw UnpackError("无法写入文件 " + path.string() + "：" + reason);
            }
            done += static_cast<size_t>(put);
        }
        // written holds the furthest byte reached, not a sum, because each block carries its own
        // offset.
        written = std::max<std::uint64_t>(written, static_cast<std::uint64_t>(offset) + size);
    }
    // Any other result, a warning included, ends the loop and counts as a damaged archive.
    if (result != ARCHIVE_EOF) {
        ::close(fd);
        throw UnpackError("模板压缩包已损坏");
    }
    // The check above keeps written from passing claimed, so it can only fall short here, as when
    // the tail was a hole; ftruncate then extends the file to the header's size, e.g. written 6
    // and claimed 10 give a 10-byte file.
    if (written != claimed && ::ftruncate(fd, static_cast<off_t>(claimed)) != 0) {
        ::close(fd);
        throw UnpackError("无法写入文件 " + path.string());
    }
    if (::close(fd) != 0)
        throw UnpackError("无法写入文件 " + path.string());
}

// Makes each folder of relative under root in turn and accepts folders that already exist. lstat
// does not follow links, so a file that an earlier entry wrote under that name stops the unpack as
// a name conflict.
void MakeFolders(const fs::path& root, const fs::path& relative)
{
    fs::path current = root;
    for (const fs::path& part : relative) {
        current /= part;
        if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST)
            throw UnpackError("无法创建文件夹 " + current.string());
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw UnpackError("模板压缩包中的名称冲突：" + relative.string());
    }
}

// Puts the unpacked folder in place of the target; the old target goes only after that.
void ReplaceTarget(const fs::path& unpacked, const fs::path& target)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    // With nothing at target, or no status read, one rename puts the unpacked folder there.
    if (!fs::exists(status)) {
        if (::rename(unpacked.c_str(), target.c_str()) != 0)
            throw UnpackError("无法把模板放到 " + target.string() + "：" + std::strerror(errno));
        return;
    }
    if (!fs::is_directory(status))
        throw UnpackError(target.string() + " 不是文件夹");
    // The old target moves into a fresh sibling folder first, so both renames stay in the target's
    // parent folder; old goes out of scope when this function returns.
    const File::CTemporaryFolder old = MakeSiblingFolder(target, "old");
    const fs::path moved = old / "template";
    if (::rename(target.c_str(), moved.c_str()) != 0)
        throw UnpackError("无法替换模板 " + target.string() + "：" + std::strerror(errno));
    if (::rename(unpacked.c_str(), target.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::rename(moved.c_str(), target.c_str());
        throw UnpackError("无法替换模板 " + target.string() + "：" + reason);
    }
}

}  // namespace

// Refuses empty names, embedded NUL, a leading '/' or '\\', and any name whose second character is
// ':', such as C:/x. The rest is split at either separator: empty and '.' parts are dropped and
// '..' anywhere is refused, so './a//b\\c' gives a/b/c. The loop runs while start <= size, so a
// trailing separator yields one more empty part. A name made only of '.' and separators, like
// './', ends with no parts and is refused.
fs::path ConfinedEntryPath(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos || name.front() == '/' || name.front() == '\\' ||
        (name.size() > 1 && name[1] == ':'))
        throw UnpackError("模板压缩包中有不允许的名称：" + name);
    fs::path relative;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
            throw UnpackError("模板压缩包中有不允许的名称：" + name);
        if (!part.empty() && part != ".")
            relative /= part;
        start = end + 1;
    }
    if (relative.empty())
        throw UnpackError("模板压缩包中有不允许的名称：" + name);
    return relative;
}

File::CTemporaryFolder MakeSiblingFolder(const fs::path& target, const char* tag)
{
    // A target with no parent folder uses the current folder, so the sibling is still made beside
    // it.
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // With std::nothrow, failure is reported through IsValid, and the reason is read from errno.
    File::CTemporaryFolder folder(parent / (target.filename().string() + "." + tag), std::nothrow);
    if (!folder.IsValid())
        throw UnpackError("无法在 " + parent.string() + " 中创建临时文件夹：" + std::strerror(errno));
    return folder;
}

namespace {

void UnpackInto(archive* reader, const fs::path& scratch, const File::UnpackLimits& limits,
                const std::function<bool()>& cancelled)
{
    // entries counts every header, folders included; total adds up only the header sizes of
    // regular files.
    std::uint64_t entries = 0;
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    int result;
    while ((result = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        if (cancelled && cancelled())
            throw UnpackError("下载已取消");
        if (++entries > limits.maxEntries)
            throw UnpackError("模板压缩包的条目太多");
        // Names are taken as the bytes the archive holds (UTF-8 from the course server).
        const char* raw = archive_entry_pathname(entry);
        // A missing pathname becomes empty, which ConfinedEntryPath refuses.
        const std::string name = raw ? raw : "";
        const fs::path relative = ConfinedEntryPath(name);
        // Links are refused whatever their type, before any folder or file is made for them.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            throw UnpackError("模板压缩包中有不允许的链接：" + name);
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            MakeFolders(scratch, relative);
            continue;
        }
        if (type != AE_IFREG)
            throw UnpackError("模板压缩包中有不允许的条目：" + name);
        const la_int64_t size = archive_entry_size(entry);
        // The size is checked from the header before any data is read. Comparing with
        // maxTotalBytes - total cannot overflow, because total never passes maxTotalBytes: with a
        // total limit of 6 and two 4-byte entries, the second gives 4 > 2 and is refused.
        if (size < 0 || static_cast<std::uint64_t>(size) > limits.maxEntryBytes ||
            static_cast<std::uint64_t>(size) > limits.maxTotalBytes - total)
            throw UnpackError("模板压缩包中的文件太大：" + name);
        total += static_cast<std::uint64_t>(size);
        // Parent folders are made even when the archive carries no folder entries for them.
        if (relative.has_parent_path())
            MakeFolders(scratch, relative.parent_path());
        WriteEntryData(reader, scratch / relative, static_cast<std::uint64_t>(size), cancelled);
    }
    if (result != ARCHIVE_EOF)
        throw UnpackError("模板压缩包已损坏");
}

}  // namespace

void UnpackTemplate(const fs::path& archivePath, const fs::path& target, const File::UnpackLimits& limits,
                    const std::function<bool()>& cancelled)
{
    ArchivePtr reader(archive_read_new(), archive_read_free);
    // Only the tar format is enabled, so other input fails at open.
    archive_read_support_format_tar(reader.get());
    // The library's own (English) words are not shown: what failed is said in ours.
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 1 << 20) != ARCHIVE_OK)
        throw UnpackError("无法读取模板压缩包");

    // Removed with what it holds unless it became the target.
    const File::CTemporaryFolder scratch = MakeSiblingFolder(target, "webfetch");
    try {
        UnpackInto(reader.get(), scratch.Path(), limits, cancelled);
    } catch (const UnpackError& failed) {
        // The teacher reads of the template folder, not of the scratch folder beside it.
        throw UnpackError(NameStageAsPlace(failed.what(), scratch.Path().native(), target.native()));
    }
    // This call sits outside the try, so its messages name the real paths.
    ReplaceTarget(scratch.Path(), target);
}

}  // namespace Tamrovel::WebFetch
