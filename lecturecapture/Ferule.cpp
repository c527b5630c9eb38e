/*
 * Loads the program-wide pointer list from a cursor folder. Each .cur or .ani file is checked by
 * reading its hot spot from the file's bytes, paired with a .gif of the same base name, and added
 * to a static list. The list always holds at least one element. An empty element at the front
 * stands for no pointers, so CountFerules reports 0 then, and the first loaded pointer replaces
 * that element instead of following it.
 */
#include "lecturecapture/Ferule.h"

#include "lecturecapture/FileLib.h"

#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Tamrovel::Recorder {

namespace fs = std::filesystem;

namespace {

// Cursor files are small; anything larger is not one of ours.
constexpr uintmax_t kMaxCursorFileSize = 16u << 20;

// Reads width bytes starting at at, little-endian, building from the last byte down: bytes 0x20
// 0x00 with width 2 give 32. The callers check the range before reading.
uint32_t ReadLe(const std::string& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A cursor directory (type 2) whose first image lies inside the bytes.
bool ParseCur(const std::string& bytes, size_t begin, size_t end, int& x, int& y)
{
    // Needs 22 bytes: the 6-byte header (reserved 0, type 2, a nonzero count) and one 16-byte
    // directory entry.
    if (end - begin < 6 + 16 || ReadLe(bytes, begin, 2) != 0 || ReadLe(bytes, begin + 2, 2) != 2 ||
        ReadLe(bytes, begin + 4, 2) == 0)
        return false;
    const size_t entry = begin + 6;
    const uint64_t size = ReadLe(bytes, entry + 8, 4);
    const uint64_t offset = ReadLe(bytes, entry + 12, 4);
    // The image's byte count and its offset from the cursor's start must fit inside the range. The
    // uint64_t arithmetic keeps offset+size from wrapping.
    if (size == 0 || offset + size > end - begin)
        return false;
    // Entry bytes 4 and 6 hold the hot spot, read as signed 16-bit values.
    x = static_cast<int16_t>(ReadLe(bytes, entry + 4, 2));
    y = static_cast<int16_t>(ReadLe(bytes, entry + 6, 2));
    return true;
}

// RIFF "ACON": the first "icon" chunk of its "LIST" "fram".
bool ParseAni(const std::string& bytes, int& x, int& y)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "ACON") != 0)
        return false;
    // The RIFF size counts from byte 8, and a size larger than the file is cut to the file.
    const size_t riffEnd = std::min<uint64_t>(bytes.size(), 8 + static_cast<uint64_t>(ReadLe(bytes, 4, 4)));
    for (size_t at = 12; at + 8 <= riffEnd;) {
        const uint64_t size = ReadLe(bytes, at + 4, 4);
        if (at + 8 + size > riffEnd)
            return false;
        if (bytes.compare(at, 4, "LIST") == 0 && size >= 4 && bytes.compare(at + 8, 4, "fram") == 0) {
            const size_t listEnd = at + 8 + size;
            for (size_t frame = at + 12; frame + 8 <= listEnd;) {
                const uint64_t frameSize = ReadLe(bytes, frame + 4, 4);
                if (frame + 8 + frameSize > listEnd)
                    return false;
                if (bytes.compare(frame, 4, "icon") == 0)
                    return ParseCur(bytes, frame + 8, frame + 8 + frameSize, x, y);
                // Chunks are padded to an even length, so an odd size skips one more byte: a chunk
                // of size 5 moves 14 bytes on.
                frame += 8 + frameSize + (frameSize & 1);
            }
            return false;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

std::vector<CFerule>& List()
{
    // Starts with one empty element, the same state ResetFerules restores.
    static std::vector<CFerule> ferules(1);
    return ferules;
}

}  // namespace

bool ReadCursorHotspot(const fs::path& file, int& x, int& y)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxCursorFileSize)
        return false;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof())
        return false;
    return ParseCur(bytes, 0, bytes.size(), x, y) || ParseAni(bytes, x, y);
}

bool CFerule::LoadFromFile(const fs::path& cursorFile, const fs::path& pictureFile)
{
    int x = 0;
    int y = 0;
    std::error_code error;
    if (!ReadCursorHotspot(cursorFile, x, y) || !fs::is_regular_file(pictureFile, error))
        return false;
    SetInfo(cursorFile, pictureFile);
    return true;
}

void CFerule::SetInfo(const fs::path& cursorFile, const fs::path& pictureFile)
{
    // SetInfo may be called on its own, and a file without a readable hot spot then gets 0,0.
    if (!ReadCursorHotspot(cursorFile, xHotspot, yHotspot))
        xHotspot = yHotspot = 0;
    CursorFile = cursorFile;
    Caption = FileLib::GetBaseName(cursorFile.string());
    MouseFile = pictureFile;
}

namespace FeruleLib {

bool LoadFerules(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return false;
    ResetFerules();
    std::vector<fs::path> files;
    // An error from the iterator ends the scan, but files found before it are still loaded.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string extension = Tamrovel::ToLowerAscii(it->path().extension().string());
        if ((extension == ".cur" || extension == ".ani") && it->is_regular_file(error))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return Tamrovel::LessNoCase(a.filename().string(), b.filename().string());
    });
    for (const fs::path& file : files)
        LoadFerule(file);
    return CountFerules() > 0;
}

bool LoadFerule(const fs::path& cursorFile)
{
    fs::path picture = fs::path(cursorFile).replace_extension(".gif");
    std::error_code error;
    if (!fs::exists(picture, error)) {
        if (fs::path found = FindPathIgnoringCase(picture); !found.empty())
            picture = found;
    }
    CFerule ferule;
    if (!ferule.LoadFromFile(cursorFile, picture))
        return false;
    std::vector<CFerule>& list = List();
    // The first loaded pointer overwrites the empty placeholder, so an empty element never sits
    // beside real ones.
    if (CountFerules() == 0)
        list.front() = ferule;
    else
        list.push_back(ferule);
    return true;
}

void ResetFerules()
{
    List().assign(1, CFerule{});
}

const std::vector<CFerule>& GetFerules()
{
    return List();
}

int CountFerules()
{
    return List().front().IsEmpty() ? 0 : static_cast<int>(List().size());
}

int BoundFeruleIndex()
{
    return CountFerules() > 1 ? 1 : 0;
}

}  // namespace FeruleLib

}  // namespace Tamrovel::Recorder
