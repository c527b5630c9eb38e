/*
 * Keeps a recording's folder and note on disk and ties each object to the lock descriptor from
 * File::TryLockPath. Begin makes a fresh folder, locks it, creates the video folder and writes the
 * note. Claim takes over an existing folder only when its lock is free, reading its note. The
 * object owns the descriptor: the destructor closes it, and a move hands it on. LinkVideoInto,
 * IsLinkedAs, Remove and KeepIn carry the video folder's contents to their final place or drop
 * them.
 */
#include "coursestore/RecordingFolder.h"

#include "coursestore/CourseFolder.h"
#include "coursestore/OperationJournal.h"
#include "foundation/Exception.h"
#include "foundation/FileHandle.h"
#include "foundation/FolderOps.h"
#include "foundation/IniFile.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;
namespace File = Tamrovel::File;

namespace {

constexpr const char* kNoteName = "Recording.ini";
constexpr const char* kNoteSection = "Recording";

// One write: the note appears whole or not at all.
void WriteNote(const fs::path& file, const CRecordingFolder::Note& note)
{
    const std::string section = Tamrovel::LongToString(note.sectionId);
    const std::string type = Tamrovel::LongToString(note.type);
    const std::string openType = Tamrovel::LongToString(note.openType);
    Tamrovel::CIniFile(file).WriteIniValues({{kNoteSection, "Section", section},
                                             {kNoteSection, "Type", type},
                                             {kNoteSection, "Path", note.path},
                                             {kNoteSection, "OpenType", openType},
                                             {kNoteSection, "Video", note.videoName}});
}

// A note whose section or video folder is missing or unsafe reads as none (section -1).
CRecordingFolder::Note ReadNote(const fs::path& file)
{
    CRecordingFolder::Note note;
    try {
        const Tamrovel::CIniFile ini(file);
        note.videoName = ini.GetIniValue(kNoteSection, "Video");
        // The video name must be a single path component other than "." or "..", so that
        // VideoFolder stays inside the recording folder.
        if (note.videoName.empty() || note.videoName == "." || note.videoName == ".." ||
            note.videoName.find_first_of("/\\") != std::string::npos)
            return {};
        // A missing Section key reads as -1, the same as no note.
        note.sectionId = static_cast<int>(ini.GetIniInt(kNoteSection, "Section", -1));
        note.type = static_cast<int>(ini.GetIniInt(kNoteSection, "Type", 0));
        note.path = ini.GetIniValue(kNoteSection, "Path");
        note.openType = static_cast<int>(ini.GetIniInt(kNoteSection, "OpenType", 0));
    } catch (const std::exception&) {
        return {};
    }
    return note;
}

}  // namespace

CRecordingFolder::CRecordingFolder(fs::path folder, Note note, int lock)
    : m_folder(std::move(folder)),
      m_note(std::move(note)),
      m_lock(lock)
{
}

CRecordingFolder::CRecordingFolder(CRecordingFolder&& other) noexcept
    : m_folder(std::move(other.m_folder)),
      m_note(std::move(other.m_note)),
      m_lock(std::exchange(other.m_lock, -1))
{
}

CRecordingFolder::~CRecordingFolder()
{
    // -1 means no lock is held.
    if (m_lock >= 0)
        ::close(m_lock);
}

CRecordingFolder CRecordingFolder::Begin(const fs::path& nodeResource, const Note& note)
{
    // A name another opening took at the same moment is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = COperationJournal::FreshFolderName(nodeResource, Tag);
        std::error_code ec;
        // false without an error means the name already exists and another is tried; a real error
        // stops the loop and leads to the throw below.
        if (!fs::create_directory(folder, ec)) {
            if (!ec)
                continue;
            break;
        }
        // Locked before the note is there: a folder without a note whose lock is free is a
        // leftover of a run killed here, and goes at the next opening.
        const int lock = File::TryLockPath(folder);
        try {
            if (lock < 0)
                throw File::CFileException(File::Errno(errno), "无法创建目录 %s ！", folder.c_str());
            // Uses the throwing overload, so a failure here takes the cleanup path below.
            fs::create_directory(folder / note.videoName);
            WriteNote(folder / kNoteName, note);
        } catch (const std::exception&) {
            if (lock >= 0)
                ::close(lock);
            // The lock is closed first, then the half-made folder is deleted.
            File::DeleteFolderNoThrow(folder);
            break;
        }
        return CRecordingFolder(folder, note, lock);
    }
    // Reached after 100 taken names, after a creation error, or after a failed setup.
    throw Tamrovel::CRunException("创建文件夹失败！");
}

std::vector<fs::path> CRecordingFolder::List(const fs::path& nodeResource)
{
    // Example: Tag "recording" gives ".recording-", and the leading dot hides the folders.
    const std::string prefix = std::string(".") + Tag + "-";
    std::vector<fs::path> folders;
    std::error_code ec;
    // Iteration stops at the first error and keeps what was found so far.
    for (fs::directory_iterator it(nodeResource, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        // is_directory follows links, so the symlink test keeps a link that only looks like a
        // recording folder from being listed.
        if (it->path().filename().string().starts_with(prefix) && it->is_directory(kind) && !it->is_symlink(kind))
            folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::optional<CRecordingFolder> CRecordingFolder::Claim(const fs::path& folder)
{
    const int lock = File::TryLockPath(folder);
    // A lock still held, such as by a running recorder, gives nullopt.
    if (lock < 0)
        return std::nullopt;
    return CRecordingFolder(folder, ReadNote(folder / kNoteName), lock);
}

fs::path CRecordingFolder::KeepFolderOf(const fs::path& nodeResource)
{
    // Example: ".../Data/Courseware/NodeResource" gives ".../Data/Courseware/KeptRecordings".
    return nodeResource.parent_path() / "KeptRecordings";
}

void CRecordingFolder::LinkVideoInto(const fs::path& target) const
{
    const fs::path video = VideoFolder();
    fs::create_directory(target);
    for (auto it = fs::recursive_directory_iterator(video); it != fs::recursive_directory_iterator(); ++it) {
        // Each entry keeps its path relative to the video folder below target.
        const fs::path to = target / it->path().lexically_relative(video);
        // Hidden entries are a killed write's leftovers; links are never followed.
        if (File::IsHiddenName(it->path().filename().string()) || it->is_symlink()) {
            // For a hidden or linked directory, this also stops the descent into it.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory()) {
            fs::create_directory(to);
            continue;
        }
        if (!it->is_regular_file())
            continue;
        std::error_code linked;
        // A hard link fails across file systems, and the file is then copied instead.
        fs::create_hard_link(it->path(), to, linked);
        if (linked)
            File::CopyOneFile(it->path(), to, false);
    }
}

bool CRecordingFolder::IsLinkedAs(const fs::path& relative, const fs::path& target) const
{
    std::error_code ec;
    // True only when both paths exist and name one file; any error gives false.
    return fs::equivalent(VideoFolder() / relative, target, ec) && !ec;
}

void CRecordingFolder::Remove()
{
    File::DeleteFolderNoThrow(m_folder);
}

fs::path CRecordingFolder::KeepIn(const fs::path& parent)
{
    const fs::path kept = CCourseFolder::MakeTimeNamedFolder(parent);
    std::error_code ec;
    // The comma expression runs rename, then tests its error. rename may replace the fresh empty
    // folder. When it fails, that folder is removed and the recording stays where it is.
    if (kept.empty() || (fs::rename(VideoFolder(), kept, ec), ec)) {
        if (!kept.empty())
            fs::remove(kept, ec);
        return {};
    }
    // Only after the move do the note and the rest of the folder go.
    Remove();
    return kept;
}
