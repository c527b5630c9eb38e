#include "DataFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace Tamrovel::CourseServer {

namespace fs = std::filesystem;

DataFolder::DataFolder(fs::path root) : m_root(fs::weakly_canonical(fs::absolute(root))) {}

std::optional<fs::path> DataFolder::Join(const fs::path& base, std::string_view relative)
{
    if (relative.empty() || relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string text(relative);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text.front() == '/' || (text.size() >= 2 && text[1] == ':'))
        return std::nullopt;
    fs::path result = base;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto slash = text.find('/', start);
        const std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            result /= part;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return result;
}

std::optional<fs::path> DataFolder::Resolve(const fs::path& base, std::string_view relative) const
{
    const auto joined = Join(base, relative);
    if (!joined)
        return std::nullopt;
    const fs::path& result = *joined;
    // A symbolic link inside the folder must not lead out of it.
    std::error_code error;
    const fs::path canonicalBase = fs::weakly_canonical(base, error);
    if (error)
        return std::nullopt;
    const fs::path canonical = fs::weakly_canonical(result, error);
    if (error)
        return std::nullopt;
    auto b = canonicalBase.begin();
    auto r = canonical.begin();
    for (; b != canonicalBase.end(); ++b, ++r)
        if (r == canonical.end() || *b != *r)
            return std::nullopt;
    return result;
}

namespace {

constexpr mode_t kNewFileMode = 0644;

// The opened descriptor when it is a regular file; closes it otherwise.
std::shared_ptr<OpenedFile> RegularFile(int fd)
{
    if (fd < 0)
        return nullptr;
    auto file = std::make_shared<OpenedFile>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return file;
}

// Opens each component below the folder with O_NOFOLLOW, so no link anywhere on the way is taken.
int OpenComponents(const fs::path& folder, const fs::path& relative, int flags)
{
    int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::vector<fs::path> parts(relative.begin(), relative.end());
    for (std::size_t i = 0; dir >= 0 && i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const int next = last ? ::openat(dir, parts[i].c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                         kNewFileMode)
                              : ::openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        if (last)
            return next;
        dir = next;
    }
    if (dir >= 0)
        ::close(dir);
    return -1;
}

}  // namespace

OpenedFile::~OpenedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::shared_ptr<OpenedFile> DataFolder::Open(const fs::path& base, std::string_view relative, int flags) const
{
    // RESOLVE_BENEATH refuses every way out of base, links included: the name needs no path
    // resolution of its own here, which cost every transfer request several.
    const auto checked = Join(base, relative);
    if (!checked)
        return nullptr;
    const int dir = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return nullptr;
    open_how how{};
    // O_NONBLOCK: a FIFO in the folder must not hold the thread.
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    how.mode = (flags & O_CREAT) ? kNewFileMode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const fs::path below = checked->lexically_relative(base);
    const long fd = ::syscall(SYS_openat2, dir, below.c_str(), &how, sizeof how);
    const int error = errno;
    ::close(dir);
    if (fd < 0 && (error == ENOSYS || error == EPERM))  // no openat2, or a filter that forbids it
        return OpenWithoutOpenat2(base, relative, flags);
    return RegularFile(static_cast<int>(fd));
}

std::shared_ptr<OpenedFile> DataFolder::OpenWithoutOpenat2(const fs::path& base, std::string_view relative, int flags) const
{
    const auto checked = Resolve(base, relative);
    if (!checked)
        return nullptr;
    // The real path of the checked name (the parent's, for a file about to be made), checked
    // again, is then opened without following any link.
    std::error_code error;
    const fs::path realBase = fs::canonical(base, error);
    if (error)
        return nullptr;
    const bool exists = fs::exists(fs::symlink_status(*checked, error));
    fs::path real = exists ? fs::canonical(*checked, error) : fs::canonical(checked->parent_path(), error);
    if (error)
        return nullptr;
    if (!exists)
        real /= checked->filename();
    const fs::path below = real.lexically_relative(realBase);
    if (below.empty() || *below.begin() == "..")
        return nullptr;
    return RegularFile(OpenComponents(realBase, below, flags));
}

}  // namespace Tamrovel::CourseServer
