#include "foundation/FolderOps.h"

#include "foundation/AtomicFile.h"
#include "foundation/CreationMask.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "foundation/PageBound.h"
#include "foundation/PathUtil.h"
#include "foundation/RandomSeed.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Tamrovel::File {

namespace {

FindData MakeFindData(std::string name, const struct stat& st)
{
    FindData data;
    data.name = std::move(name);
    data.isDirectory = S_ISDIR(st.st_mode);
    data.isSymlink = S_ISLNK(st.st_mode);
    data.isRegular = S_ISREG(st.st_mode);
    data.size = data.isRegular ? static_cast<uint64_t>(st.st_size) : 0;
    data.lastWriteTime = st.st_mtim;
    data.mode = st.st_mode;
    return data;
}

std::string UpperAscii(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    int Release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// The path of an entry named name in the folder at path.
std::string ChildPath(std::string_view path, std::string_view name)
{
    std::string child;
    child.reserve(path.size() + 1 + name.size());
    child += path;
    if (path != "/")
        child += '/';
    child += name;
    return child;
}

bool IsDotOrDotDot(const char* n)
{
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

struct Walk {
    IPathVisitor* onFile;
    IPathVisitor* onEnter;
    IPathVisitor* onLeave;
    bool recurse;
    CFolderWalkCallBack* cb;
    bool skipHidden;
    bool cancelled = false;

    // One listing buffer for each thread, shared by its walks: a folder is listed completely
    // before any of its sub-folders is opened or a visitor (which may walk again) is called.
    static char* Buffer()
    {
        thread_local const std::unique_ptr<char[]> buffer(new char[kListingBytes]);
        return buffer.get();
    }
    static constexpr size_t kListingBytes = 32768;

    // Each entry carries its name folded to upper case, so sorting compares plain bytes.
    using Entries = std::vector<std::pair<std::string, FindData>>;

    // parentFd < 0: the walk's own folder, opened by its path (a link given by the caller is
    // followed); otherwise a sub-folder opened below its parent without following links.
    int Folder(const fs::path& path, int parentFd, const std::string& name)
    {
        if (onEnter)
            onEnter->Visit(path, nullptr);
        // The folder is closed before its leave visit, which may remove it.
        {
            const CFd dir(Open(path.native(), parentFd, name));
            VisitEntries(path, dir.Get(), SortedEntries(path.native(), dir.Get()));
        }
        if (cancelled)
            return 0;
        return onLeave ? onLeave->Visit(path, nullptr) : 0;
    }

    static int Open(const std::string& path, int parentFd, const std::string& name)
    {
        const int fd = parentFd < 0 ? ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                    : ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw CFileException("无法打开目录 %s ！", path.c_str());
        return fd;
    }

    // The folder's entries but "." and ".." (and hidden ones with skipHidden), sorted by name
    // ignoring case. Listed with getdents64 on the descriptor itself: a DIR stream would check it
    // again with fstat and fcntl, for every folder.
    Entries SortedEntries(const std::string& path, int fd)
    {
        Entries entries;
        bool searchable = false;
        char* const buffer = Buffer();
        for (;;) {
            const ssize_t got = ::getdents64(fd, buffer, kListingBytes);
            if (got < 0)
                throw CFileException("无法打开目录 %s ！", path.c_str());
            if (got == 0)
                break;
            for (ssize_t offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                AddEntry(entries, path, fd, *entry, searchable);
            }
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
        });
        return entries;
    }

    // searchable: an entry of the folder could be read already.
    void AddEntry(Entries& entries, const std::string& path, int fd, const dirent64& entry, bool& searchable) const
    {
        const char* n = entry.d_name;
        if (IsDotOrDotDot(n) || (skipHidden && IsHiddenName(n)))
            return;
        // A folder's FindData never reaches a visitor, so the listing's type is enough for it once
        // the folder proved searchable (reading could not fail with another message); files are
        // read for size, time and mode.
        if (entry.d_type == DT_DIR && searchable) {
            FindData folder;
            folder.name = n;
            folder.isDirectory = true;
            entries.emplace_back(UpperAscii(n), std::move(folder));
            return;
        }
        struct stat st;
        if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return;
            throw CFileException("无法读取 %s ！", ChildPath(path, n).c_str());
        }
        searchable = true;
        entries.emplace_back(UpperAscii(n), MakeFindData(n, st));
    }

    // Sub-folders walked, files given to onFile, in order, until a cancel.
    void VisitEntries(const fs::path& path, int fd, const Entries& entries)
    {
        for (const auto& [key, entry] : entries) {
            if (cb && cb->IsCancelled())
                cancelled = true;
            if (cancelled)
                return;
            fs::path child(ChildPath(path.native(), entry.name));
            if (entry.isDirectory) {
                if (recurse && (!cb || cb->OnFolder(child)))
                    Folder(child, fd, entry.name);
            } else if (!cb || cb->OnFileFound(child, entry)) {
                if (onFile)
                    onFile->Visit(child, &entry);
            }
        }
    }
};

bool LStat(const fs::path& path, struct stat& st)
{
    return ::lstat(path.c_str(), &st) == 0;
}

// All the bytes into out; false with errno set on failure.
bool WriteAll(int out, std::string_view bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t w = ::write(out, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// in's bytes into out through a buffer, from the offsets given (null: from where each file stands,
// to the end of in) until end or the end of in; false with errno set on failure.
bool CopyThroughBuffer(int in, int out, off_t* from, off_t* to, off_t end)
{
    char buffer[131072];
    while (!from || *from < end) {
        const size_t wanted = from ? static_cast<size_t>(std::min<off_t>(end - *from, sizeof buffer)) : sizeof buffer;
        const ssize_t n = from ? ::pread(in, buffer, wanted, *from) : ::read(in, buffer, wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = to ? ::pwrite(out, buffer + done, static_cast<size_t>(n - done), *to + done)
                                 : ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
        if (from) {
            *from += n;
            *to += n;
        }
    }
    return true;
}

// Copies in's bytes from offset to offset + length to the same offsets of out; false with errno set
// on failure.
bool CopyRange(int in, int out, off_t offset, off_t length)
{
    off_t from = offset, to = offset;
    const off_t end = offset + length;
    while (from < end) {
        const ssize_t n = ::copy_file_range(in, &from, out, &to, static_cast<size_t>(end - from), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return true;  // the file got shorter since it was opened
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return false;
        break;
    }
    return CopyThroughBuffer(in, out, &from, &to, end);
}

// The copy of a file with holes (fewer blocks on the disk than its size needs): only its data is
// copied, each piece to its own offset, and the holes stay holes, so a copy never takes more of the
// disk than its source. st is in's status as it was opened: a file whose blocks hold its size has
// no holes and is not searched for them. 1 when copied, 0 when the file has no holes or its file
// system cannot tell where they are (the caller copies it whole), -1 with errno set on failure.
int CopyDataKeepingHoles(int in, int out, const struct stat& st)
{
    const off_t size = st.st_size;
    if (size <= 0 || !S_ISREG(st.st_mode) || st.st_blocks * 512 >= size)
        return 0;
    for (off_t at = 0; at < size;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;  // a hole up to the end
        if (data < 0)
            return at == 0 && (errno == EINVAL || errno == EOPNOTSUPP) ? 0 : -1;
        if (data >= size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return -1;
        hole = std::min(hole, size);
        if (!CopyRange(in, out, data, hole - data))
            return -1;
        at = hole;
    }
    return ::ftruncate(out, size) == 0 ? 1 : -1;
}

// Copies the whole content of in to out; false with errno set on failure. The size the file had
// when opened (st, its status then) is copied (a file without a size, as in /proc, is read to its
// end from where it stands). A file with holes keeps them.
bool CopyData(int in, int out, const struct stat& st)
{
    if (const int sparse = CopyDataKeepingHoles(in, out, st); sparse != 0)
        return sparse > 0;
    if (st.st_size > 0)
        return CopyRange(in, out, 0, st.st_size);
    return CopyThroughBuffer(in, out, nullptr, nullptr, 0);
}

// CopyData with the prefix's bytes in front: the file is read whole into the thread's buffer, which
// serves the next file too unless a large one grew it. As CopyData, the copy ends once the size
// the file had when opened is read. A file beyond the bound of pages is never held whole: it is
// copied as CopyData copies, without the prefix. relative is the file's path below the copied
// folder, its name last.
bool CopyPrefixed(int in, int out, const struct stat& st, std::string_view relative, const CCopyPrefix& prefix)
{
    const off_t size = st.st_size;
    if (static_cast<uint64_t>(size) > kMaxPageBytes)
        return CopyData(in, out, st);
    constexpr size_t kKept = 1 << 20;
    thread_local std::string buffer;
    size_t length = 0;
    for (;;) {
        if (size > 0 && length >= static_cast<size_t>(size))
            break;
        if (length > kMaxPageBytes) {
            // A file without a size, or one that grew since it was opened, past the bound.
            // The rest read to its end, as a file without a size is.
            const bool ok = WriteAll(out, {buffer.data(), length}) && CopyData(in, out, {});
            const int error = errno;
            std::string().swap(buffer);
            errno = error;
            return ok;
        }
        const size_t wanted = length + (size > 0 ? static_cast<size_t>(size) - length : 65536);
        if (buffer.size() < wanted)
            buffer.resize(wanted);
        const ssize_t n = ::read(in, buffer.data() + length, buffer.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        length += static_cast<size_t>(n);
    }
    const std::string_view bytes(buffer.data(), length);
    const std::string_view name = relative.substr(relative.rfind('/') + 1);
    const std::string_view prefixBytes = prefix.Prefix(name, bytes);
    const bool ok = WriteAll(out, prefixBytes) && WriteAll(out, bytes);
    if (ok)
        prefix.Written(relative, prefixBytes, bytes);
    const int error = errno;
    if (buffer.size() > kKept)
        std::string().swap(buffer);
    errno = error;
    return ok;
}

// The content of in (st: its status as opened) into out, through the prefix when one is given.
bool CopyContent(int in, int out, const struct stat& st, std::string_view relative, const CCopyPrefix* prefix)
{
    return prefix ? CopyPrefixed(in, out, st, relative, *prefix) : CopyData(in, out, st);
}

[[noreturn]] void ThrowCopyFailed(const std::string& src, const std::string& dst, int error)
{
    throw CFileException(Errno(error), "无法拷贝文件 %s 到 %s！", src.c_str(), dst.c_str());
}

// Leaves the target of a move whole until the move is done: an existing folder is renamed
// aside first and comes back when the move fails.
fs::path AsideName(const fs::path& path, const char* tag)
{
    static std::atomic<unsigned> counter{0};
    char suffix[48];
    snprintf(suffix, sizeof suffix, ".%s%d.%u", tag, static_cast<int>(getpid()), ++counter);
    return path.parent_path() / ("." + path.filename().string() + suffix);
}

// Copy of a whole tree for a move between file systems: hidden entries included, links
// copied as links.
class CMoveCopyVisitor : public IPathVisitor {
public:
    CMoveCopyVisitor(fs::path from, fs::path to) : m_from(std::move(from)), m_to(std::move(to)) {}
    int Visit(const fs::path& path, const FindData* data) override
    {
        fs::path target = RebasePath(path, m_from, m_to);
        if (data && data->isSymlink) {
            std::error_code ec;
            fs::copy_symlink(path, target, ec);
            if (ec)
                throw CFileException(ec, "无法拷贝文件 %s 到 %s！", path.c_str(), target.c_str());
        } else if (data && data->isRegular) {
            CopyOneFile(path, target, false);
        }
        return 0;
    }

private:
    fs::path m_from, m_to;
};

// Removes our temporaries whose writer is gone. A process id tells only of this host and this
// process namespace, so a file also needs its writer's lock free (a writer on another host or in
// a container holds it until its commit); a taken lock or one that cannot be tried keeps it.
class COrphanedTempVisitor : public IPathVisitor {
public:
    // Only the temporaries of that target when one is given.
    explicit COrphanedTempVisitor(fs::path target = {}) : m_target(std::move(target)) {}
    int Visit(const fs::path& path, const FindData* data) override
    {
        if (!data || !data->isRegular || (!m_target.empty() && !IsTempFileOf(data->name, m_target)))
            return 0;
        const std::optional<pid_t> writer = TempFileWriter(data->name);
        if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH && RemoveIfUnlocked(path))
            ++removed;
        return 0;
    }

    size_t removed = 0;

    // Holding the lock while removing the name: a writer that locks the file later finds its
    // name gone and starts again under a new one. A folder goes with its content.
    static bool RemoveIfUnlocked(const fs::path& path, bool folder = false)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
        if (fd < 0)
            return false;
        struct stat opened, named;
        bool removed = ::fstat(fd, &opened) == 0 && (folder ? S_ISDIR(opened.st_mode) : S_ISREG(opened.st_mode)) &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                       named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        // A folder goes with what it holds, also sub-folders its writer left read-only.
        if (removed)
            removed = folder ? DeleteFolderNoThrow(path) : ::unlink(path.c_str()) == 0;
        ::close(fd);
        return removed;
    }

private:
    fs::path m_target;
};

// Temporary folders are judged like the files, and one whose writer is gone is removed whole
// rather than entered; other folders are entered only when the clean-up recurses.
class COrphanedTempFolders : public CFolderWalkCallBack {
public:
    explicit COrphanedTempFolders(bool recurse) : m_recurse(recurse) {}
    bool OnFolder(const fs::path& path) override
    {
        const std::optional<pid_t> writer = TempFileWriter(path.filename().string());
        if (!writer)
            return m_recurse;
        if (::kill(*writer, 0) != 0 && errno == ESRCH && COrphanedTempVisitor::RemoveIfUnlocked(path, true))
            ++removed;
        return false;
    }

    size_t removed = 0;

private:
    bool m_recurse;
};

// Makes folders enterable and writable before a delete walk lists them.
class CResetFolderVisitor : public IPathVisitor {
public:
    int Visit(const fs::path& path, const FindData*) override
    {
        ResetAttributes(path);
        return 0;
    }
};

void DeleteTree(const fs::path& path, bool reset, CFolderWalkCallBack* cb, const fs::path& kept)
{
    struct stat st;
    if (LStat(path, st) && S_ISLNK(st.st_mode) && kept.empty()) {
        DeleteOneFile(path, reset);
        return;
    }
    CDeleteFileVisitor files(reset);
    CRemoveFolderVisitor folders(kept, reset);
    CResetFolderVisitor enter;
    WalkFolder(path, &files, reset ? &enter : nullptr, &folders, true, cb, false);
}

// Whether a lies at or below b, both resolved already.
bool IsResolvedInside(const fs::path& a, const fs::path& b)
{
    auto [bi, ai] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return bi == b.end();
}

// Whether inner lies at or below outer, with eitherWay also the other way round; each path is
// resolved once, which costs a call to the file system for every level of it.
bool IsInside(const fs::path& inner, const fs::path& outer, bool eitherWay = false)
{
    std::error_code ec;
    fs::path a = fs::weakly_canonical(inner, ec);
    fs::path b = fs::weakly_canonical(outer, ec);
    return !ec && (IsResolvedInside(a, b) || (eitherWay && IsResolvedInside(b, a)));
}

enum class MoveKind { Move, Rename };

void MoveFile(const fs::path& src, const fs::path& dst, bool overwrite, MoveKind kind)
{
    const char* existsFormat = kind == MoveKind::Move ? "移动文件出错 -- 文件 %s 已存在%s ！"
                                                      : "重命名文件出错 -- 文件 %s 已存在%s ！";
    const char* failFormat = kind == MoveKind::Move ? "无法移动文件 %s 到 %s！" : "无法将文件 %s 重命名为 %s ！";
    struct stat st;
    if (!overwrite && IsFile(dst))
        throw CFileException(Errno(0), existsFormat, dst.c_str(), "");
    bool renamed = TryRename(src, dst, overwrite ? 0 : RENAME_NOREPLACE);
    if (!renamed && !overwrite && errno == EINVAL && !LStat(dst, st))
        renamed = TryRename(src, dst);
    if (renamed)
        return;
    const int error = errno;
    if (error == EEXIST)
        throw CFileException(Errno(0), existsFormat, dst.c_str(), "");
    if (error != EXDEV)
        throw CFileException(Errno(error), failFormat, src.c_str(), dst.c_str());
    CopyOneFile(src, dst, overwrite);
    if (::unlink(src.c_str()) != 0)
        throw CFileException(failFormat, src.c_str(), dst.c_str());
}

}  // namespace

fs::path WithoutTrailingSlash(const fs::path& path)
{
    std::string s = path.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return fs::path(s);
}

int GetPathKind(const fs::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG)
            return pathMissing;
        throw CFileException("无法读取 %s ！", path.c_str());
    }
    return S_ISDIR(st.st_mode) ? pathFolder : pathFile;
}

bool IsFile(const fs::path& path)
{
    return GetPathKind(path) == pathFile;
}

bool IsFolder(const fs::path& path)
{
    return GetPathKind(path) == pathFolder;
}

bool IsFolderEmpty(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return true;
    bool empty = true;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view n = entry->d_name;
        if (n != "." && n != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

bool IsHiddenName(std::string_view name)
{
    return (!name.empty() && name[0] == '.') || EqualsNoCase(name, "Thumbs.db") || EqualsNoCase(name, "desktop.ini");
}

namespace {

// Runs a walk of folder; what fails in it other than our own exceptions names the folder.
template <typename WalkBody>
int GuardedWalk(const fs::path& folder, WalkBody body)
{
    try {
        return body();
    } catch (const CException&) {
        throw;
    } catch (const fs::filesystem_error& e) {
        throw CFileException(e.code(), "无法遍历目录 %s ！", folder.c_str());
    } catch (const std::exception& e) {
        throw CFileException(Errno(0), "无法遍历目录 %s ！(%s)", folder.c_str(), e.what());
    }
}

template <typename Action>
class CActionVisitor : public IPathVisitor {
public:
    explicit CActionVisitor(Action action) : m_action(std::move(action)) {}
    int Visit(const fs::path& path, const FindData* data) override
    {
        m_action(path, data);
        return 0;
    }

private:
    Action m_action;
};

// Refuses what CopyFolder cannot do, then clears what killed copies left in dst itself; the
// folder visitor clears each folder below it that the copy enters.
void PrepareCopy(const fs::path& src, const fs::path& dst)
{
    if (!IsFolder(src))
        throw CFileException(Errno(ENOENT), "无法打开目录 %s ！", src.c_str());
    if (IsInside(dst, src))
        throw CFileException(Errno(0), "无法拷贝目录 %s 到其自身的子目录 %s！", src.c_str(), dst.c_str());
    RemoveOrphanedTempFiles(dst, false);
}

}  // namespace

int WalkFolder(const fs::path& folder, IPathVisitor* onFile, IPathVisitor* onEnter, IPathVisitor* onLeave, bool recurse,
               CFolderWalkCallBack* cb, bool skipHidden)
{
    Walk walk{onFile, onEnter, onLeave, recurse, cb, skipHidden};
    return GuardedWalk(folder, [&] { return walk.Folder(WithoutTrailingSlash(folder), -1, {}); });
}

fs::path RebasePath(const fs::path& path, const fs::path& from, const fs::path& to)
{
    std::string rel = GetRelativePath(WithoutTrailingSlash(from).string(), path.string(), '/');
    fs::path base = WithoutTrailingSlash(to);
    return rel.empty() ? base : base / rel;
}

int CCopyFileVisitor::Visit(const fs::path& path, const FindData* data)
{
    if (data && data->isRegular)
        CopyOneFile(path, RebasePath(path, m_from, m_to), m_overwrite);
    return 0;
}

namespace {

// A file created with mode gets it whole unless the umask takes bits of it, the owner's write
// permission the copy adds must go again, or it has bits (set-id, sticky) creation may drop.
bool CreatedModeNeedsSetting(mode_t mode)
{
    // An unknown umask counts as all bits: every copy sets its mode itself.
    return (mode & 07000) != 0 || (mode & S_IWUSR) == 0 || (mode & CreationMask().value_or(07777)) != 0;
}

// The source of a copy, opened (the caller owns the descriptor), with its status; a folder or
// another special file fails, and so does a link unless followLink.
int OpenCopySource(const std::string& src, const std::string& dst, struct stat& st, bool followLink = true)
{
    CFd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0)
        ThrowCopyFailed(src, dst, errno);
    if (!S_ISREG(st.st_mode))
        ThrowCopyFailed(src, dst, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return in.Release();
}

// The source's content, times and permissions into a temporary beside the target, which takes
// the target's name when whole: over the file there (replace) or only where none is.
void CopyThroughTemporary(int in, const struct stat& st, const std::string& src, const std::string& dst, bool replace,
                          CAtomicFile::Flush flush, std::string_view relative = {}, const CCopyPrefix* prefix = nullptr)
{
    CAtomicFile file(fs::path(dst), flush);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (!CopyContent(in, file.Fd(), st, relative, prefix) || ::futimens(file.Fd(), times) != 0)
        ThrowCopyFailed(src, dst, errno);
    file.KeepMode(st.st_mode & 07777);
    file.Commit(replace);
}

// CopyOneFile of paths given as text, as a copy of a listing builds them; the prefix (if any) is
// one that takes the file at relative (its path below the copied folder, its name last). A file
// of a listing (listed) was listed as a regular file: a link put in its place since fails the copy.
void CopyNamedFile(const std::string& src, const std::string& dst, bool overwrite, std::string_view relative = {},
                   const CCopyPrefix* prefix = nullptr, bool listed = false)
{
    struct stat st;
    const CFd in(OpenCopySource(src, dst, st, !listed));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const mode_t mode = st.st_mode & 07777;

    if (const int full = Fault::Step(Fault::Op::Write, dst))
        ThrowCopyFailed(src, dst, full);
    const auto createNew = [&] { return ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode | S_IWUSR); };
    int fd = createNew();
    // A link at the target is replaced by the copy; what it names is never written.
    struct stat target;
    if (fd < 0 && errno == EEXIST && overwrite && ::lstat(dst.c_str(), &target) == 0 && S_ISLNK(target.st_mode) &&
        ::unlink(dst.c_str()) == 0)
        fd = createNew();
    CFd out(fd);
    if (out.Get() >= 0) {
        const bool ok = CopyContent(in.Get(), out.Get(), st, relative, prefix) && ::futimens(out.Get(), times) == 0 &&
                        (!CreatedModeNeedsSetting(mode) || ::fchmod(out.Get(), mode) == 0);
        const int error = errno;
        if (!ok || ::close(out.Release()) != 0) {
            ::unlink(dst.c_str());
            ThrowCopyFailed(src, dst, ok ? errno : error);
        }
        return;
    }
    if (errno != EEXIST || !overwrite)
        ThrowCopyFailed(src, dst, errno);
    CopyThroughTemporary(in.Get(), st, src, dst, true, CAtomicFile::Flush::Yes, relative, prefix);
}

// A folder of a copy's target, with every missing level.
void MakeCopyFolder(const std::string& folder)
{
    // A folder the copy makes is empty; one that was there may hold what a killed copy left.
    try {
        if (MakeFolder(folder))
            return;
    } catch (const CFileException& error) {
        if (error.Error() != ENOENT)
            throw;
    }
    CreateFolderPath(fs::absolute(folder));
    RemoveOrphanedTempFiles(folder, false);
}

}  // namespace

int CCreateFolderVisitor::Visit(const fs::path& path, const FindData*)
{
    MakeCopyFolder(RebasePath(path, m_from, m_to).native());
    return 0;
}

int CDeleteFileVisitor::Visit(const fs::path& path, const FindData*)
{
    DeleteOneFile(path, m_reset);
    return 0;
}

CRemoveFolderVisitor::CRemoveFolderVisitor(fs::path keptRoot, bool resetAttributes)
    : m_kept(keptRoot.empty() ? fs::path() : WithoutTrailingSlash(keptRoot)),
      m_reset(resetAttributes)
{
}

int CRemoveFolderVisitor::Visit(const fs::path& path, const FindData*)
{
    if (!m_kept.empty() && WithoutTrailingSlash(path) == m_kept)
        return 0;
    Fault::Step(Fault::Op::Remove, path.native());
    if (::rmdir(path.c_str()) == 0)
        return 0;
    if (m_reset && (errno == EACCES || errno == EPERM)) {
        ResetAttributes(path.parent_path());
        if (::rmdir(path.c_str()) == 0)
            return 0;
    }
    throw CFileException("无法删除目录%s！", path.c_str());
}

int CFolderSizeVisitor::Visit(const fs::path& path, const FindData* data)
{
    if (data) {
        if (data->isRegular)
            *m_total += static_cast<int64_t>(data->size);
    } else {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            throw CFileException("无法打开文件 %s ！", path.c_str());
        if (S_ISREG(st.st_mode))
            *m_total += st.st_size;
    }
    return 0;
}

int CCopyChangedFileVisitor::Visit(const fs::path& path, const FindData* data)
{
    if (!data || !data->isRegular)
        return 0;
    fs::path target = RebasePath(path, m_from, m_to);
    struct stat st;
    if (LStat(target, st) && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == data->size &&
        st.st_mtim.tv_sec == data->lastWriteTime.tv_sec && st.st_mtim.tv_nsec == data->lastWriteTime.tv_nsec)
        return 0;
    CopyOneFile(path, target, true);
    return 0;
}

int CDeleteStaleFileVisitor::Visit(const fs::path& path, const FindData*)
{
    struct stat st;
    if (LStat(RebasePath(path, m_from, m_to), st) && S_ISREG(st.st_mode))
        return 0;
    DeleteOneFile(path, true);
    return 0;
}

void CopyFolder(const fs::path& src, const fs::path& dst, bool overwrite, CFolderWalkCallBack* cb)
{
    PrepareCopy(src, dst);
    CCopyFileVisitor files(src, dst, overwrite);
    CCreateFolderVisitor folders(src, dst);
    WalkFolder(src, &files, &folders, nullptr, true, cb, true);
}

// Lists a tree into a CListedFolder: each folder read as a walk reads it, its sub-folders
// opened below it, without a path or a visitor call for each entry.
struct ListingBuilder {
    CListedFolder& tree;

    void Add(std::string_view name, uint32_t mode, uint64_t size, timespec time)
    {
        CListedFolder::Entry& entry = tree.m_entries.emplace_back();
        entry.size = size;
        entry.lastWriteTime = time;
        entry.mode = mode;
        entry.nameStart = static_cast<uint32_t>(tree.m_names.size());
        entry.nameLength = static_cast<uint32_t>(name.size());
        tree.m_names += name;
    }

    // The folder's entries after its own, those of each sub-folder after it.
    void List(Walk& walk, const std::string& path, int fd)
    {
        const size_t self = tree.m_entries.size() - 1;
        for (const auto& [key, data] : walk.SortedEntries(path, fd)) {
            if (data.isDirectory) {
                Add(data.name, S_IFDIR, 0, {});
                const std::string child = ChildPath(path, data.name);
                const CFd dir(Walk::Open(child, fd, data.name));
                List(walk, child, dir.Get());
            } else {
                Add(data.name, data.mode, data.size, data.lastWriteTime);
                tree.m_bytes += data.isRegular ? data.size : 0;
            }
        }
        tree.m_entries[self].end = static_cast<uint32_t>(tree.m_entries.size());
    }
};

CListedFolder::CListedFolder(const fs::path& root) : m_root(WithoutTrailingSlash(root).native())
{
    GuardedWalk(root, [&] {
        ListingBuilder builder{*this};
        builder.Add(fs::path(m_root).filename().native(), S_IFDIR, 0, {});
        Walk walk{nullptr, nullptr, nullptr, true, nullptr, true};
        const CFd dir(Walk::Open(m_root, -1, {}));
        builder.List(walk, m_root, dir.Get());
        return 0;
    });
}

bool CListedFolder::CopiesNothing() const
{
    return std::none_of(m_entries.begin() + (m_entries.empty() ? 0 : 1), m_entries.end(),
                        [](const Entry& entry) { return S_ISDIR(entry.mode) || S_ISREG(entry.mode); });
}

std::string_view CListedFolder::RelativeOf(std::string_view path) const
{
    return path.substr(std::min(path.size(), m_root.size() + (m_root == "/" ? 0 : 1)));
}

void CListedFolder::VisitEntries(const std::function<void(std::string_view, const FindData&)>& visit) const
{
    // The folders entered: the index past each one's entries and the length of its path.
    std::vector<std::pair<size_t, size_t>> levels{{m_entries.size(), 0}};
    std::string relative;
    for (size_t i = 1; i < m_entries.size(); ++i) {
        while (i >= levels.back().first)
            levels.pop_back();
        const Entry& entry = m_entries[i];
        relative.resize(levels.back().second);
        if (!relative.empty())
            relative += '/';
        relative += NameOf(entry);
        visit(relative, DataOf(entry));
        if (S_ISDIR(entry.mode))
            levels.emplace_back(entry.end, relative.size());
    }
}

std::optional<FindData> CListedFolder::Find(std::string_view relative) const
{
    // Each name is looked for among the entries of the folder before it, skipping its sub-folders.
    size_t first = 1, end = m_entries.size();
    while (!relative.empty()) {
        const size_t slash = relative.find('/');
        const std::string_view name = relative.substr(0, slash);
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        size_t i = first;
        while (i < end && NameOf(m_entries[i]) != name)
            i = S_ISDIR(m_entries[i].mode) ? m_entries[i].end : i + 1;
        if (i >= end)
            return std::nullopt;
        if (relative.empty())
            return DataOf(m_entries[i]);
        if (!S_ISDIR(m_entries[i].mode))
            return std::nullopt;
        first = i + 1;
        end = m_entries[i].end;
    }
    return std::nullopt;
}

FindData CListedFolder::DataOf(const Entry& entry) const
{
    FindData data;
    data.name = NameOf(entry);
    data.isDirectory = S_ISDIR(entry.mode);
    data.isSymlink = S_ISLNK(entry.mode);
    data.isRegular = S_ISREG(entry.mode);
    data.size = entry.size;
    data.lastWriteTime = entry.lastWriteTime;
    data.mode = entry.mode;
    return data;
}

// The walk CopyFolder makes, over the listing from entry `first` on: folders created on
// entering, a cancel checked before each entry after the root, the callback asked for each
// folder and file.
void CopyListing(const CListedFolder& tree, const fs::path& dst, bool overwrite, CFolderWalkCallBack* cb, size_t first,
                 const CCopyPrefix* prefix)
{
    const auto& entries = tree.m_entries;
    // Each folder entered: the index past its entries, its path and its target's.
    struct Level {
        size_t end;
        std::string source, target;
    };
    std::vector<Level> levels{{entries.size(), tree.m_root, WithoutTrailingSlash(dst).native()}};
    GuardedWalk(tree.m_root, [&] {
        for (size_t i = first; i < entries.size();) {
            const auto& entry = entries[i];
            while (i >= levels.back().end)
                levels.pop_back();
            if (i > 0 && cb && cb->IsCancelled())
                break;
            const Level& level = levels.back();
            std::string source = i == 0 ? level.source : ChildPath(level.source, tree.NameOf(entry));
            std::string target = i == 0 ? level.target : ChildPath(level.target, tree.NameOf(entry));
            if (S_ISDIR(entry.mode)) {
                const bool enter = i == 0 || !cb || cb->OnFolder(fs::path(source));
                if (enter) {
                    MakeCopyFolder(target);
                    if (i > 0)
                        levels.push_back({entry.end, std::move(source), std::move(target)});
                }
                i = enter ? i + 1 : entry.end;
            } else {
                if ((!cb || cb->OnFileFound(fs::path(source), tree.DataOf(entry))) && S_ISREG(entry.mode)) {
                    const std::string_view name = tree.NameOf(entry);
                    const std::string_view relative = tree.RelativeOf(source);
                    CopyNamedFile(source, target, overwrite, relative, prefix && prefix->Takes(name) ? prefix : nullptr,
                                  true);
                }
                ++i;
            }
        }
        return 0;
    });
}

void CopyFolder(const CListedFolder& tree, const fs::path& dst, bool overwrite, CFolderWalkCallBack* cb,
                const CCopyPrefix* prefix)
{
    PrepareCopy(tree.Root(), dst);
    CopyListing(tree, dst, overwrite, cb, 0, prefix);
}

void CopyFolderIntoNew(const CListedFolder& tree, const fs::path& dst, bool overwrite, CFolderWalkCallBack* cb,
                       const CCopyPrefix* prefix, ExistingTarget existing)
{
    if (cb && cb->IsCancelled())
        return;
    if (::mkdir(dst.c_str(), 0777) != 0) {
        if (errno == EEXIST && existing == ExistingTarget::Replace) {
            DeleteFolder(dst, true);
            if (::mkdir(dst.c_str(), 0777) == 0) {
                CopyListing(tree, dst, overwrite, cb, 1, prefix);
                return;
            }
        }
        CopyFolder(tree, dst, overwrite, cb, prefix);
        return;
    }
    // The root is the folder just made.
    CopyListing(tree, dst, overwrite, cb, 1, prefix);
}

void DeleteFolder(const fs::path& path, bool resetAttributes, CFolderWalkCallBack* cb)
{
    DeleteTree(path, resetAttributes, cb, {});
}

void EmptyFolder(const fs::path& path, bool resetAttributes, CFolderWalkCallBack* cb)
{
    DeleteTree(path, resetAttributes, cb, path);
}

int64_t GetFolderSize(const fs::path& path)
{
    int64_t total = 0;
    CFolderSizeVisitor size(&total);
    WalkFolder(path, &size, nullptr, nullptr, true, nullptr, true);
    return total;
}

void CreateFolderPath(const fs::path& path)
{
    std::string text = path.string();
    size_t start = 0;
    while (start < text.size() && text[start] == '/')
        ++start;
    size_t slash = text.find('/', start);
    // Mostly the parent exists (a copy creates folders top down): one mkdir does, and one that
    // finds the path taken means it exists. Anything else goes level by level.
    if (slash != std::string::npos && (::mkdir(text.c_str(), 0777) == 0 || errno == EEXIST))
        return;
    if (GetPathKind(path) != pathMissing)
        return;
    if (slash == std::string::npos)
        throw CFileException(Errno(0), "路径 %s 无效！", text.c_str());
    if (text.back() != '/')
        text += '/';
    for (; slash != std::string::npos; slash = text.find('/', slash + 1)) {
        std::string prefix = text.substr(0, slash);
        if (prefix.empty() || prefix.back() == '/' || GetPathKind(prefix) != pathMissing)
            continue;
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            throw CFileException("无法创建目录 %s ！", prefix.c_str());
    }
}

bool MakeFolder(const fs::path& folder)
{
    if (const int full = Fault::Step(Fault::Op::MakeFolder, folder.native()))
        throw CFileException(Errno(full), "无法创建目录 %s ！", folder.c_str());
    if (::mkdir(folder.c_str(), 0777) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw CFileException(Errno(errno), "无法创建目录 %s ！", folder.c_str());
}

void CopyOneFile(const fs::path& src, const fs::path& dst, bool overwrite)
{
    CopyNamedFile(src.native(), dst.native(), overwrite);
}

void CopyOneFileWhole(const fs::path& src, const fs::path& dst)
{
    struct stat st;
    const CFd in(OpenCopySource(src.native(), dst.native(), st));
    // The copy's writing, as the other copies take it, can find the disk full.
    if (const int full = Fault::Step(Fault::Op::Write, dst.native()))
        ThrowCopyFailed(src.native(), dst.native(), full);
    CopyThroughTemporary(in.Get(), st, src.native(), dst.native(), false, CAtomicFile::Flush::No);
}

void DeleteOneFile(const fs::path& path, bool resetAttributes)
{
    Fault::Step(Fault::Op::Remove, path.native());
    if (::unlink(path.c_str()) == 0)
        return;
    if (resetAttributes && (errno == EACCES || errno == EPERM)) {
        ResetAttributes(path.parent_path());
        if (::unlink(path.c_str()) == 0)
            return;
    }
    throw CFileException("无法删除文件 %s！", path.c_str());
}

void ResetAttributes(const fs::path& path)
{
    struct stat st;
    if (!LStat(path, st) || S_ISLNK(st.st_mode))
        return;
    mode_t wanted = st.st_mode | S_IRUSR | S_IWUSR | (S_ISDIR(st.st_mode) ? S_IXUSR : 0);
    if (wanted != st.st_mode && ::chmod(path.c_str(), wanted & 07777) != 0)
        throw CFileException("无法为路径 %s 设置属性！", path.c_str());
}

void MoveFolder(const fs::path& src, const fs::path& dst, bool overwrite)
{
    if (const fs::path replaced = MoveFolderKeepingReplaced(src, dst, overwrite); !replaced.empty())
        DeleteFolderNoThrow(replaced);
}

fs::path MoveFolderKeepingReplaced(const fs::path& src, const fs::path& dst, bool overwrite)
{
    const fs::path from = WithoutTrailingSlash(src);
    const fs::path to = WithoutTrailingSlash(dst);
    fs::path aside;
    // Mostly the target is not there yet: one rename that refuses to replace anything does.
    if (TryRename(from, to, RENAME_NOREPLACE))
        return {};
    if (IsFolder(to)) {
        if (!overwrite)
            throw CFileException(Errno(0), "移动目录出错 -- 目录 %s 已存在%s ！", to.c_str(), "");
        // Where the file system can swap the two in one step, no moment shows neither folder.
        if (TryRename(from, to, RENAME_EXCHANGE))
            return from;
        aside = AsideName(to, "old");
        if (!TryRename(to, aside))
            throw CFileException("无法移动目录 %s 到 %s！", from.c_str(), to.c_str());
    }
    auto restore = [&] {
        if (!aside.empty())
            TryRename(aside, to);
    };
    if (!TryRename(from, to)) {
        const int error = errno;
        if (error != EXDEV) {
            restore();
            throw CFileException(Errno(error), "无法移动目录 %s 到 %s！", from.c_str(), to.c_str());
        }
        const fs::path staging = AsideName(to, "new");
        try {
            CMoveCopyVisitor files(from, staging);
            CCreateFolderVisitor folders(from, staging);
            WalkFolder(from, &files, &folders, nullptr, true, nullptr, false);
        } catch (const CException& e) {
            DeleteFolderNoThrow(staging);
            restore();
            throw CFileException(Errno(0), "无法移动目录 %s 到 %s！（%s）", from.c_str(), to.c_str(), e.what());
        }
        if (!TryRename(staging, to)) {
            const int renameError = errno;
            DeleteFolderNoThrow(staging);
            restore();
            throw CFileException(Errno(renameError), "无法移动目录 %s 到 %s！", from.c_str(), to.c_str());
        }
        try {
            DeleteFolder(from, true);
        } catch (...) {
            if (!aside.empty())
                DeleteFolderNoThrow(aside);
            throw;
        }
    }
    return aside;
}

void MoveOneFile(const fs::path& src, const fs::path& dst, bool overwrite)
{
    MoveFile(src, dst, overwrite, MoveKind::Move);
}

bool TryRename(const fs::path& from, const fs::path& to, unsigned flags)
{
    Fault::Step(Fault::Op::Rename, from.native(), to.native());
    return (flags == 0 ? ::rename(from.c_str(), to.c_str())
                       : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags)) == 0;
}

int RenameFile(const fs::path& oldPath, const fs::path& newPath, bool overwrite)
{
    MoveFile(oldPath, newPath, overwrite, MoveKind::Rename);
    return 0;
}

int MirrorFolder(const fs::path& source, const fs::path& target, CFolderWalkCallBack* cb)
{
    if (!IsFolder(source))
        throw CFileException(Errno(ENOENT), "无法打开目录 %s ！", source.c_str());
    if (IsInside(target, source, true))
        throw CFileException(Errno(0), "无法将目录 %s 同步到 %s：两者互相包含！", source.c_str(), target.c_str());
    RemoveOrphanedTempFiles(target, false);
    CCopyChangedFileVisitor copy(source, target);
    CCreateFolderVisitor folders(source, target);
    WalkFolder(source, &copy, &folders, nullptr, true, cb, true);
    if (cb && cb->IsCancelled())
        return 0;
    CDeleteStaleFileVisitor stale(target, source);
    return WalkFolder(target, &stale, nullptr, nullptr, true, cb, true);
}

size_t RemoveOrphanedTempFiles(const fs::path& folder, bool recurse)
{
    COrphanedTempVisitor orphans;
    COrphanedTempFolders folders(recurse);
    try {
        WalkFolder(folder.empty() ? fs::path(".") : folder, &orphans, nullptr, nullptr, true, &folders, false);
    } catch (const std::exception&) {
        // Housekeeping only: what could not be read is left for the next run.
    }
    return orphans.removed + folders.removed;
}

size_t RemoveOrphanedTempFilesOf(const fs::path& target)
{
    COrphanedTempVisitor orphans(target);
    try {
        WalkFolder(target.parent_path().empty() ? fs::path(".") : target.parent_path(), &orphans, nullptr, nullptr,
                   false, nullptr, false);
    } catch (const std::exception&) {
        // Housekeeping only: what could not be read is left for the next run.
    }
    return orphans.removed;
}

std::string MakeUniqueFileName(std::string_view name, const fs::path& folder, bool folderIsEmpty)
{
    static CRandomSeed seed;
    size_t slash = name.find_last_of("/\\");
    std::string last(slash == std::string_view::npos ? name : name.substr(slash + 1));
    size_t dot = last.rfind('.');
    std::string title = dot == std::string::npos ? last : last.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : last.substr(dot);
    if (title.empty())
        title = FormatLocalTimeNow("%Y%m%d%H%M");
    std::string candidate = title + ext;
    struct stat st;
    while (!folderIsEmpty && LStat(folder / candidate, st))
        candidate = title + "[" + std::to_string(std::rand() % 32768) + "]" + ext;
    return candidate;
}

namespace {

// Runs the operation; false instead of any exception.
template <typename Operation>
bool NoThrow(Operation operation)
{
    try {
        operation();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool CopyFolderNoThrow(const fs::path& src, const fs::path& dst)
{
    return NoThrow([&] { CopyFolder(src, dst, true, nullptr); });
}

bool DeleteFolderNoThrow(const fs::path& path)
{
    return NoThrow([&] { DeleteFolder(path, true, nullptr); });
}

bool EmptyFolderNoThrow(const fs::path& path)
{
    return NoThrow([&] { EmptyFolder(path, true, nullptr); });
}

bool CreateFolderPathNoThrow(const fs::path& path)
{
    return NoThrow([&] { CreateFolderPath(path); });
}

int64_t GetFolderSizeNoThrow(const fs::path& path)
{
    int64_t size = -1;
    return NoThrow([&] { size = GetFolderSize(path); }) ? size : -1;
}

}  // namespace Tamrovel::File
