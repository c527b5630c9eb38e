#pragma once
// Writing a file so that a failure leaves the old file whole: the new content goes to a
// temporary file beside the target, which replaces the target only when complete. Also the
// scratch folders of work in progress, named and cleared as those temporary files are.

#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace Tamrovel::File {

// The one naming of our temporary files: beside the target, hidden, and carrying the writer's
// process id ("." + target name + ".tmp<pid>.<n>.<8 hex digits>", the target name cut so the
// whole fits a file name), so that a later run can tell a killed writer's leftovers from a
// running writer's (RemoveOrphanedTempFiles in FolderOps.h).
std::filesystem::path MakeTempFilePath(const std::filesystem::path& target);
// The writer's process id when the name (without folder) is one MakeTempFilePath gives.
std::optional<pid_t> TempFileWriter(std::string_view name);
// Whether the name (without folder) is one MakeTempFilePath(target) gives.
bool IsTempFileOf(std::string_view name, const std::filesystem::path& target);

class CAtomicFile {
public:
    // Yes: Commit waits until the content is on the disk before the rename, for a file that
    // stands for data a later step deletes. No: for output a new run makes again; readers still
    // see the old file or the whole new one, but a system crash may leave it short.
    enum class Flush { Yes, No };

    // Creates the temporary file (MakeTempFilePath) in the target's folder and holds flock
    // LOCK_EX on it until it is committed or removed, so that no cleaner on any host takes it for
    // a killed writer's. Throws CFileException "无法写入文件 %s ！" when it cannot.
    explicit CAtomicFile(std::filesystem::path target, Flush flush = Flush::Yes);
    // Removes the temporary file unless Commit ran.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    int Fd() const { return m_fd; }
    const std::filesystem::path& TempPath() const { return m_temp; }
    bool Flushes() const { return m_flush == Flush::Yes; }
    void Write(std::string_view bytes);
    // Permissions the file gets at Commit instead of the old target's.
    void KeepMode(unsigned mode) { m_mode = static_cast<int>(mode); }
    // Flushes (unless Flush::No), gives the file the old target's permissions (when there was one)
    // and renames it over the target. With replace false an existing target is kept and the
    // commit fails.
    void Commit(bool replace = true);

private:
    [[noreturn]] void Fail(int error);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_fd = -1;
    int m_mode = -1;
    Flush m_flush;
    bool m_committed = false;
};

// A second name of a file, so that it can take its name back once a write replaced it: a change
// undone when a later step of the same work failed. The second name is a hard link in a folder of
// the same file system, named as our temporaries are (MakeTempFilePath), so that what a killed
// writer left is cleared as they are (RemoveOrphanedTempFiles); it goes with the object.
class CKeptName {
public:
    // Keeps the file at path (the file a link there names, as CAtomicFile replaces it) under a
    // second name in folder; with no file at path there is nothing to keep, and Restore removes
    // what took the name. CanRestore() is false when the second name could not be made (errno
    // says why: a file system without hard links, a full disk).
    CKeptName(const std::filesystem::path& path, const std::filesystem::path& folder);
    ~CKeptName();
    CKeptName(const CKeptName&) = delete;
    CKeptName& operator=(const CKeptName&) = delete;

    bool CanRestore() const { return m_bReady; }
    // The kept file takes its name back (without one, whatever took the name goes); false when
    // it cannot, and the name then holds what replaced the file.
    bool Restore();

private:
    std::filesystem::path m_path;
    std::filesystem::path m_second;  // empty when there was no file
    bool m_bReady = false;
};

// A target in the scratch folder (ScratchTargetFor), which may be the system's temporary folder that
// every user shares: a path that says so, for the temporaries made there.
class ScratchTarget : public std::filesystem::path {
public:
    explicit ScratchTarget(std::filesystem::path path) : std::filesystem::path(std::move(path)) {}
};

// A scratch folder of one run, named as MakeTempFilePath names a file beside nameBeside and
// locked (flock on the folder) while it lives, so that RemoveOrphanedTempFiles removes it whole
// once its writer is gone and never while it runs. Making one first clears what killed runs left
// beside it. The object's end removes the folder with everything in it: a caller that keeps the
// work renames the folder, or what it holds, away first. Made for a ScratchTarget it is the
// user's alone (0700); beside any other path it is a stage beside a place of the user's, and has
// the mode a plain mkdir gives there under the umask, the mode it keeps when it takes that place.
class CTemporaryFolder {
public:
    // Throws CFileException "无法创建目录 %s ！" when the folder cannot be made.
    explicit CTemporaryFolder(const std::filesystem::path& nameBeside);
    explicit CTemporaryFolder(const ScratchTarget& nameBeside);
    // For a caller that goes on without the folder: IsValid() is false then and errno says why.
    CTemporaryFolder(const std::filesystem::path& nameBeside, std::nothrow_t);
    CTemporaryFolder(const ScratchTarget& nameBeside, std::nothrow_t);
    CTemporaryFolder(CTemporaryFolder&& other) noexcept;
    CTemporaryFolder& operator=(CTemporaryFolder&&) = delete;
    ~CTemporaryFolder();

    bool IsValid() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

private:
    // mode: what mkdir is given (0700 for a scratch folder, 0777 for a stage).
    bool Make(const std::filesystem::path& nameBeside, unsigned mode);

    std::filesystem::path m_path;
    int m_fd = -1;
};

// A new empty file (0600) named by MakeTempFilePath(target), for a caller that hands the name to
// another program and removes the file itself; RemoveOrphanedTempFiles leaves it while this
// process runs. Empty when it cannot be made (errno says why).
std::filesystem::path MakeTempFile(const std::filesystem::path& target);

// The one folder of temporaries of work that belongs to no file of the user's, for every program:
// $TMPDIR when set (one that names no folder is no fallback: the temporaries then cannot be made);
// else "Temporary" in the suite's folder of the user's cache, made (0700) when missing; else, with
// no home known or that folder not to be made, /tmp. Never below the program folder, which an
// installation shared by the users of a machine keeps unwritten.
std::filesystem::path GetScratchFolder();
// The target for such temporaries: "suite-" + purpose in GetScratchFolder().
ScratchTarget ScratchTargetFor(std::string_view purpose);

// The bytes as the whole new content of the file, through a CAtomicFile.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                    CAtomicFile::Flush flush = CAtomicFile::Flush::Yes);

}  // namespace Tamrovel::File
