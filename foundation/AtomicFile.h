#pragma once
// Writing a file so that a failure leaves the old file whole: the new content goes to a
// temporary file beside the target, which replaces the target only when complete.

#include <filesystem>
#include <string_view>

namespace Tamrovel::File {

class CAtomicFile {
public:
    // Creates the temporary file in the target's folder (hidden: its name starts with ".").
    // Throws CFileException "无法写入文件 %s ！" when it cannot.
    explicit CAtomicFile(std::filesystem::path target);
    // Removes the temporary file unless Commit ran.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    int Fd() const { return m_fd; }
    const std::filesystem::path& TempPath() const { return m_temp; }
    void Write(std::string_view bytes);
    // Permissions the file gets at Commit instead of the old target's.
    void KeepMode(unsigned mode) { m_mode = static_cast<int>(mode); }
    // Flushes, gives the file the old target's permissions (when there was one) and renames it
    // over the target. With replace false an existing target is kept and the commit fails.
    void Commit(bool replace = true);

private:
    [[noreturn]] void Fail(int error);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_fd = -1;
    int m_mode = -1;
    bool m_committed = false;
};

// The bytes as the whole new content of the file, through a CAtomicFile.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Tamrovel::File
