#pragma once
// The server's data folder. Layout (ours):
//   www/       files served as they stand by GET and HEAD (URL path = path below www/)
//   received/  files that the test pages store from uploads
// Later pages keep their own state in folders of their own beside these.

#include <filesystem>
#include <optional>
#include <string_view>

namespace Tamrovel::CourseServer {

class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return m_root; }
    // The path of a relative name below base (a folder inside the data folder). "/" and "\" both
    // separate; an empty name, an absolute path, a drive name, a ".." component, a NUL, or a path
    // that leaves base through a symbolic link gives nothing.
    std::optional<std::filesystem::path> Resolve(const std::filesystem::path& base, std::string_view relative) const;
    std::filesystem::path Folder(std::string_view name) const { return m_root / std::filesystem::path(name); }

private:
    std::filesystem::path m_root;
};

}  // namespace Tamrovel::CourseServer
