#pragma once
// The tests' temporary folders: a fresh folder under the system's temporary folder, removed with
// everything in it at the end of the test, also what a test left without permissions. Its name is
// not hidden (unlike the programs' scratch folders): the code under test treats paths through a
// hidden folder as the user's private files.

#include <filesystem>
#include <string>
#include <string_view>

namespace Tamrovel::Testing {

class CTempFolder {
public:
    // Throws std::runtime_error when the folder cannot be made.
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

    // Writes the bytes to relative (folders created), returns the full path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;
    std::string Read(const std::filesystem::path& relative) const;

private:
    std::filesystem::path m_path;
};

// For a test that keeps only a path: a fresh folder "<name>-<n>" inside one CTempFolder that
// lasts as long as the test program.
std::filesystem::path MakeTempFolder(const std::string& name);

}  // namespace Tamrovel::Testing
