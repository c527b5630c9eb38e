#pragma once
// A folder this process cannot write while the object lives, as a course on a read-only medium or
// in a shared place without write permission is: for root, whom permissions do not stop, a
// read-only bind mount of the folder over itself; for anyone else every folder and file in it
// without write permission, given back at the end.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Tamrovel::Testing {

class CReadOnlyFolder {
public:
    explicit CReadOnlyFolder(std::filesystem::path folder);
    ~CReadOnlyFolder();
    CReadOnlyFolder(const CReadOnlyFolder&) = delete;
    CReadOnlyFolder& operator=(const CReadOnlyFolder&) = delete;

    bool IsReadOnly() const { return m_reason.empty(); }
    // Why the folder could not be made read-only (a test skips then).
    const std::string& Reason() const { return m_reason; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> m_modes;
    std::string m_reason;
};

}  // namespace Tamrovel::Testing
