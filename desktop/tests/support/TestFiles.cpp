/*
 * Whole-file helpers for tests. ReadBytes gives an empty string when the file cannot be opened.
 * WriteBytes truncates the file and throws when the stream fails. MakeFile creates the folders
 * first and returns the path.
 */
#include "TestFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

fs::path MakeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    WriteBytes(path, bytes);
    return path;
}

std::string FakeOfficeBytes()
{
    // An eight-byte signature followed by zeros, 512 bytes in all.
    return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
}
