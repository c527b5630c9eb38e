#pragma once
// A file edited in place: opened with patience while another holder keeps it without sharing,
// read and written at a position, with bytes inserted in the middle and the end moved.
// Sizes and positions are 64-bit. Failures throw CFileException.

#include "foundation/FileHandle.h"

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace Tamrovel::File {

// Read access is always given.
enum FileAccess : unsigned { accessRead = 1, accessWrite = 2 };
// A holder that shares nothing keeps out every other holder of the file (and waits for them).
enum FileShare : unsigned { shareNone = 0, shareRead = 1, shareWrite = 2, shareAll = 3 };
enum SeekOrigin { seekBegin = 0, seekCurrent = 1, seekEnd = 2 };

class CMappedFile {
public:
    CMappedFile() = default;
    virtual ~CMappedFile() = default;
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Opens (openAlways: creates when missing) the file at position 0. While another holder keeps
    // it without sharing, tries again every 100 ms, 51 times in all. Throws "无法打开文件 %s ！" or
    // "无法获取文件大小 %s ！"; a file held before is closed in any case.
    void Open(const std::filesystem::path& name, unsigned access, unsigned share, bool openAlways);
    void Close();
    bool IsOpen() const { return m_hFile.IsOpen(); }
    int Fd() const { return m_hFile.Get(); }

    uint64_t GetSize() const { return m_size; }
    uint64_t GetPosition() const { return m_pos; }
    // Moves the position; returns offset. A target before the start moves to 0 and returns the
    // old position.
    int64_t Seek(int64_t offset, SeekOrigin origin);
    // Inserts the bytes at the position, moving the rest of the file up; the position ends behind
    // them. When it fails the file is put back as it was.
    uint64_t Insert(const void* data, uint64_t length);
    // Seek to the end, then Insert.
    uint64_t Append(const void* data, uint64_t length);
    // Cuts the file at the position.
    bool SetEnd();

    // Copies up to count bytes from the position without moving it; returns the count copied.
    int64_t Peek(void* buffer, int64_t count);
    // Peek, then moves the position past what was copied.
    int64_t Read(void* buffer, int64_t count);
    // Writes at the position (growing the file when it runs past the end) and moves past it.
    int64_t Write(const void* bytes, int64_t count);
    // Sets the file's length; the position stays.
    void SetLength(uint64_t length);
    // Sets the last write time (seconds since 1970); the other times stay.
    void SetLastWriteTime(time_t time);

private:
    [[noreturn]] void Fail(int error) const;
    // Puts the bytes moved up by length back down to `from` and cuts the file to oldSize.
    void UndoInsert(uint64_t from, uint64_t oldSize, uint64_t length);

    CFileHandle m_hFile;
    std::filesystem::path m_name;
    uint64_t m_size = 0;
    uint64_t m_pos = 0;
};

// Size of the file, opened for reading; throws like CMappedFile::Open for a missing or held file.
uint64_t GetFileSizeByName(const std::filesystem::path& path);
// The boundary views are aligned on.
uint32_t GetAllocationGranularity();

}  // namespace Tamrovel::File
