#pragma once
// Temporary folders and course databases for the course-store tests.

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// The empty course database the build lays into the program folder.
std::filesystem::path ShippedCourseDatabase();
// A copy of it at folder/KTCourse.mdb.
std::filesystem::path CopyEmptyCourseDatabase(const std::filesystem::path& folder);

// The bytes of a file ("" when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
