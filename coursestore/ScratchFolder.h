#pragma once
// A private folder under the system's temporary folder, removed with everything in it when the
// object goes.

#include <filesystem>
#include <string_view>

namespace Tamrovel {

class CScratchFolder {
public:
    // The folder's name starts with "suite-" and the purpose.
    explicit CScratchFolder(std::string_view purpose);
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    ~CScratchFolder();

    bool IsValid() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace Tamrovel
