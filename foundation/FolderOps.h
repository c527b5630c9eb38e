#pragma once
// Folders: path kinds, one recursive walker with pluggable visitors, and on top of it copying,
// deleting, emptying, measuring and mirroring folder trees, creating folder paths and moving
// files and folders. Walks list entries sorted by name ignoring case and never follow a
// symbolic link; a link inside a tree is an entry of its own that is deleted but never copied
// or measured. Failures throw CFileException; the NoThrow forms return false (or -1).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::File {

enum PathKind { pathMissing = 0, pathFile = 1, pathFolder = 2 };

// Kind of what the path names (a link counts as what it points to).
int GetPathKind(const std::filesystem::path& path);
bool IsFile(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);
// No entry in the folder; a missing folder counts as empty.
bool IsFolderEmpty(const std::filesystem::path& folder);
// Names that walks with skipHidden pass over: a leading ".", Thumbs.db and desktop.ini.
bool IsHiddenName(std::string_view name);

// What a walk knows of an entry without opening it.
struct FindData {
    std::string name;
    bool isDirectory = false;
    bool isSymlink = false;
    bool isRegular = false;
    uint64_t size = 0;
    timespec lastWriteTime{};
    unsigned mode = 0;
};
inline bool IsDirectoryEntry(const FindData& data)
{
    return data.isDirectory;
}
inline uint64_t GetFindDataSize(const FindData& data)
{
    return data.size;
}

// A visitor serves as file visitor (data given), folder-enter or folder-leave visitor (data null).
class IPathVisitor {
public:
    virtual ~IPathVisitor() = default;
    virtual int Visit(const std::filesystem::path& path, const FindData* data) = 0;
};

// Supplied by callers that show progress or cancel.
class CFolderWalkCallBack {
public:
    virtual ~CFolderWalkCallBack() = default;
    // True stops the walk before its next entry.
    virtual bool IsCancelled() { return false; }
    // False skips the file.
    virtual bool OnFile(const std::filesystem::path& path) { return true; }
    // What walks call for a file, with what the listing read of it (its size among it), so a
    // callback need not read the file again; asks OnFile unless overridden.
    virtual bool OnFileFound(const std::filesystem::path& path, const FindData& data) { return OnFile(path); }
    // False skips the folder and everything below it.
    virtual bool OnFolder(const std::filesystem::path& path) { return true; }
};

// Visits onEnter with the folder, then its entries in name order (sub-folders walked when
// recurse is set and the callback allows, files given to onFile), then onLeave with the folder,
// whose result is returned (0 without one). Any pointer may be null. A cancel ends the walk at
// once, without leave visits.
int WalkFolder(const std::filesystem::path& folder, IPathVisitor* onFile, IPathVisitor* onEnter, IPathVisitor* onLeave,
               bool recurse, CFolderWalkCallBack* cb, bool skipHidden);

// path's place below `from` carried over to below `to`; names are kept as they are.
std::filesystem::path RebasePath(const std::filesystem::path& path, const std::filesystem::path& from,
                                 const std::filesystem::path& to);

class CCopyFileVisitor : public IPathVisitor {
public:
    CCopyFileVisitor(std::filesystem::path from, std::filesystem::path to, bool overwrite)
        : m_from(std::move(from)),
          m_to(std::move(to)),
          m_overwrite(overwrite)
    {
    }
    int Visit(const std::filesystem::path& path, const FindData* data) override;

private:
    std::filesystem::path m_from, m_to;
    bool m_overwrite;
};

class CCreateFolderVisitor : public IPathVisitor {
public:
    CCreateFolderVisitor(std::filesystem::path from, std::filesystem::path to)
        : m_from(std::move(from)),
          m_to(std::move(to))
    {
    }
    int Visit(const std::filesystem::path& path, const FindData* data) override;

private:
    std::filesystem::path m_from, m_to;
};

class CDeleteFileVisitor : public IPathVisitor {
public:
    explicit CDeleteFileVisitor(bool resetAttributes) : m_reset(resetAttributes) {}
    int Visit(const std::filesystem::path& path, const FindData* data) override;

private:
    bool m_reset;
};

// Removes each folder it visits except keptRoot (empty: none kept).
class CRemoveFolderVisitor : public IPathVisitor {
public:
    CRemoveFolderVisitor(std::filesystem::path keptRoot, bool resetAttributes);
    int Visit(const std::filesystem::path& path, const FindData* data) override;

private:
    std::filesystem::path m_kept;
    bool m_reset;
};

// Adds the size of every regular file it visits.
class CFolderSizeVisitor : public IPathVisitor {
public:
    explicit CFolderSizeVisitor(int64_t* total) : m_total(total) {}
    int Visit(const std::filesystem::path& path, const FindData* data) override;

private:
    int64_t* m_total;
};

// Copies a file onto the target tree unless a file of the same size and last-write time is there.
class CCopyChangedFileVisitor : public IPathVisitor {
public:
    CCopyChangedFileVisitor(std::filesystem::path from, std::filesystem::path to)
        : m_from(std::move(from)),
          m_to(std::move(to))
    {
    }
    int Visit(const std::filesystem::path& path, const FindData* data) override;

private:
    std::filesystem::path m_from, m_to;
};

// Deletes a target file that has no file at its place in the source tree.
class CDeleteStaleFileVisitor : public IPathVisitor {
public:
    CDeleteStaleFileVisitor(std::filesystem::path from, std::filesystem::path to)
        : m_from(std::move(from)),
          m_to(std::move(to))
    {
    }
    int Visit(const std::filesystem::path& path, const FindData* data) override;

private:
    std::filesystem::path m_from, m_to;
};

// What a copy writes in front of a file's own bytes, for files whose copies must say more than
// their source (a page's mark that its bytes are UTF-8). A file it takes is read once, by the
// copy itself, and needs no second look; the others, and a file it takes that is larger than
// pages may be (kMaxPageBytes, PageBound.h), are copied in the kernel without it.
class CCopyPrefix {
public:
    virtual ~CCopyPrefix() = default;
    // Whether the copy of the file of that name reads its bytes for Prefix.
    virtual bool Takes(std::string_view name) const = 0;
    // The bytes the copy writes before the file's (empty: none).
    virtual std::string_view Prefix(std::string_view name, std::string_view bytes) const = 0;
    // Told of each file the copy wrote through Prefix, once written: its path below the copied
    // folder ("/" between names), the prefix and the file's bytes, so that a caller that needs the
    // copy's bytes need not read them again. Nothing by default.
    virtual void Written(std::string_view relative, std::string_view prefix, std::string_view bytes) const {}
};

// The content of src into dst (created when missing); hidden entries and links are not copied.
// Files keep their last-write time, and a file with holes keeps its holes (as every copy here does). An existing target file is replaced only with overwrite,
// and only once its new copy is complete. Temporaries killed copies left below dst go first.
void CopyFolder(const std::filesystem::path& src, const std::filesystem::path& dst, bool overwrite,
                CFolderWalkCallBack* cb = nullptr);
// A folder tree listed once as CopyFolder walks it (visible entries only, links not followed),
// with the bytes of its regular files: measure it, then copy it without listing it again.
class CListedFolder {
public:
    // Throws as a walk of root does.
    explicit CListedFolder(const std::filesystem::path& root);
    std::filesystem::path Root() const { return m_root; }
    // What GetFolderSize(Root()) gives.
    uint64_t Bytes() const { return m_bytes; }
    // No folder or regular file below the root: a copy of the tree is an empty folder.
    bool CopiesNothing() const;
    // Every entry below the root in walk order, with its path below the root ("/" between names):
    // what a copy of the listing takes, and the links and other files it passes over.
    void VisitEntries(const std::function<void(std::string_view relative, const FindData& data)>& visit) const;
    // The entry at that path below the root ("/" between names, no "." or ".."); nothing when the
    // listing has none there, also below a link or a file.
    std::optional<FindData> Find(std::string_view relative) const;

private:
    friend struct ListingBuilder;
    friend void CopyListing(const CListedFolder&, const std::filesystem::path&, bool, CFolderWalkCallBack*, size_t,
                            const CCopyPrefix*);
    // Thousands of listings (one for each section folder) are held at once, and memory a
    // program touches first costs more than its copy: an entry keeps neither a path nor a string
    // of its own, its name lies in the listing's one text of names. A folder's mode is S_IFDIR.
    struct Entry {
        uint64_t size = 0;
        timespec lastWriteTime{};
        uint32_t mode = 0;
        uint32_t nameStart = 0;
        uint32_t nameLength = 0;
        uint32_t end = 0;  // a folder's: the index past its last entry
    };
    FindData DataOf(const Entry& entry) const;
    // The path of an entry (a path below the root as the copy builds it) below the root.
    std::string_view RelativeOf(std::string_view path) const;
    std::string_view NameOf(const Entry& entry) const { return {m_names.data() + entry.nameStart, entry.nameLength}; }

    std::string m_root;
    std::string m_names;
    std::vector<Entry> m_entries;  // in walk order, the root first
    uint64_t m_bytes = 0;
};

// CopyFolder of the tree as it was listed: the same checks, callbacks and copies; files gone
// since the listing fail the copy as they would in a walk, and so does a link put in a listed
// file's place (its target is never read). The files prefix takes get its bytes in
// front of theirs.
void CopyFolder(const CListedFolder& tree, const std::filesystem::path& dst, bool overwrite,
                CFolderWalkCallBack* cb = nullptr, const CCopyPrefix* prefix = nullptr);
// What CopyFolderIntoNew does with a dst that is already there.
enum class ExistingTarget {
    // The checked copy into it: an earlier copy's files the tree lacks stay.
    CopyInto,
    // Deleted first (a link is removed, never followed), so that dst holds the tree's copy alone:
    // for a folder in a work folder that readers only see once it is whole.
    Replace,
};
// The same into a folder dst that is made for it: a folder just made needs neither the check
// that it lies outside the tree nor the clean-up of an earlier copy, which cost a dozen calls to
// the file system for each of thousands of small folders. A dst that is already there (an earlier
// copy, a link) gets what existing says. Nothing is made once cb is cancelled.
void CopyFolderIntoNew(const CListedFolder& tree, const std::filesystem::path& dst, bool overwrite,
                       CFolderWalkCallBack* cb = nullptr, const CCopyPrefix* prefix = nullptr,
                       ExistingTarget existing = ExistingTarget::CopyInto);
// Every file and folder below path, then path itself. A link is removed, never followed.
void DeleteFolder(const std::filesystem::path& path, bool resetAttributes, CFolderWalkCallBack* cb = nullptr);
// The same, but path itself stays.
void EmptyFolder(const std::filesystem::path& path, bool resetAttributes, CFolderWalkCallBack* cb = nullptr);
// Bytes of all visible regular files below path.
int64_t GetFolderSize(const std::filesystem::path& path);
// Creates every missing level; nothing happens when the path exists. A path without any "/"
// throws "路径 %s 无效！".
void CreateFolderPath(const std::filesystem::path& path);
// One new folder in an existing parent, a step of the fault seam (a full disk fails it). True
// when made, false when something is there already; CFileException "无法创建目录 %s ！" with the
// system's cause otherwise.
bool MakeFolder(const std::filesystem::path& folder);

// One file; the target keeps the source's permissions and last-write time. Without overwrite an
// existing target fails; with it the target is replaced once the copy is complete (a link at
// the target is replaced itself, never written through).
void CopyOneFile(const std::filesystem::path& src, const std::filesystem::path& dst, bool overwrite);
// CopyOneFile without overwrite, made under a temporary name that takes the target's only when
// the copy is whole: a kill leaves no part of it at the target.
void CopyOneFileWhole(const std::filesystem::path& src, const std::filesystem::path& dst);
void DeleteOneFile(const std::filesystem::path& path, bool resetAttributes);
// Gives the owner read and write permission (and entry into a folder); a missing path is no failure.
void ResetAttributes(const std::filesystem::path& path);

// Moves a folder. An existing target folder throws without overwrite; with overwrite it is
// replaced: in one step where the file system can swap two folders, else it is renamed aside
// and stays whole until the moved folder is in place.
void MoveFolder(const std::filesystem::path& src, const std::filesystem::path& dst, bool overwrite);
// The same, but the replaced content is left whole at the returned path (empty: dst was not
// there) for the caller to remove, which may take long for a large tree.
std::filesystem::path MoveFolderKeepingReplaced(const std::filesystem::path& src, const std::filesystem::path& dst,
                                                bool overwrite);
// Moves a file; an existing target is replaced in one step with overwrite.
void MoveOneFile(const std::filesystem::path& src, const std::filesystem::path& dst, bool overwrite);
int RenameFile(const std::filesystem::path& oldPath, const std::filesystem::path& newPath, bool overwrite);
// One rename within a file system, flags as renameat2 takes them (0, RENAME_NOREPLACE,
// RENAME_EXCHANGE), and a step of the fault seam: every rename of the folder operations and of the
// course's journal is this one. False with errno set when it fails.
bool TryRename(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags = 0);
// The path without "/" at its end (a lone "/" stays): a folder as the user reads it and compares it.
std::filesystem::path WithoutTrailingSlash(const std::filesystem::path& path);
// Makes target hold every visible file of source, copying only files whose size or last-write
// time differ, and deletes target files that have no source file (folders stay); temporaries
// killed copies left go first. Returns 0.
int MirrorFolder(const std::filesystem::path& source, const std::filesystem::path& target,
                 CFolderWalkCallBack* cb = nullptr);

// Removes our temporary files (MakeTempFilePath in AtomicFile.h) and temporary folders (CTemporaryFolder,
// removed whole) in folder, and below it with recurse, whose writer is no longer running (its
// process id names no process here and its lock on the file is free): what killed writes, copies,
// stamps and runs left. A running writer's
// temporaries, on this host or another, and every other file stay; links are not followed. Called where
// a copy or a stamp starts, for each folder it writes into. Returns how many were removed; never throws: a folder that cannot
// be read (or a missing one) is passed over. An empty folder means the current folder.
size_t RemoveOrphanedTempFiles(const std::filesystem::path& folder, bool recurse);
// The same for the temporary files of one file only (MakeTempFilePath(target)), beside it.
size_t RemoveOrphanedTempFilesOf(const std::filesystem::path& target);

// A file name not yet taken in folder: name's last component, or title + "[n]" + extension with a
// random n while taken; a name without title gets the local time ("%d%02d%02d%02d%02d"). A folder
// known to be empty (just made) is not looked at: the first name is free there.
std::string MakeUniqueFileName(std::string_view name, const std::filesystem::path& folder, bool folderIsEmpty = false);

bool CopyFolderNoThrow(const std::filesystem::path& src, const std::filesystem::path& dst);
bool DeleteFolderNoThrow(const std::filesystem::path& path);
bool EmptyFolderNoThrow(const std::filesystem::path& path);
bool CreateFolderPathNoThrow(const std::filesystem::path& path);
int64_t GetFolderSizeNoThrow(const std::filesystem::path& path);

}  // namespace Tamrovel::File
