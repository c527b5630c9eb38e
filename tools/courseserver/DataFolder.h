#pragma once
// The server's data folder. Layout (ours):
//   www/       files served as they stand by GET and HEAD (URL path = path below www/)
//   received/  files that the test pages store from uploads
// Later pages keep their own state in folders of their own beside these.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace Tamrovel::CourseServer {

// A file descriptor, closed when the last holder lets it go.
class OpenedFile {
public:
    explicit OpenedFile(int fd) : m_fd(fd) {}
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return m_root; }
    // The path of a relative name below base (a folder inside the data folder). "/" and "\" both
    // separate; an empty name, an absolute path, a drive name, a ".." component, a NUL, or a path
    // that leaves base through a symbolic link gives nothing.
    std::optional<std::filesystem::path> Resolve(const std::filesystem::path& base, std::string_view relative) const;
    // The same without following links: only the name itself is checked.
    static std::optional<std::filesystem::path> Join(const std::filesystem::path& base, std::string_view relative);
    // Opens a regular file named as Resolve takes it (open flags: O_RDONLY, or O_WRONLY with
    // O_CREAT and O_TRUNC) so that a symbolic link swapped in after the check cannot lead out of
    // base: openat2 with RESOLVE_BENEATH, or where the kernel lacks it, the real path opened one
    // component at a time with O_NOFOLLOW. Nothing when the name is refused or cannot be opened.
    std::shared_ptr<OpenedFile> Open(const std::filesystem::path& base, std::string_view relative, int flags) const;
    // The same without openat2, as on kernels that lack it.
    std::shared_ptr<OpenedFile> OpenWithoutOpenat2(const std::filesystem::path& base, std::string_view relative,
                                                   int flags) const;
    std::filesystem::path Folder(std::string_view name) const { return m_root / std::filesystem::path(name); }

private:
    std::filesystem::path m_root;
};

}  // namespace Tamrovel::CourseServer
