#pragma once
// Where a lecture is recorded for a section: a folder of its own beside the section folders
// (".recording-<n>" in NodeResource, hidden from composed sites and packages), outside every
// stage the course's journal settles, so that a recording outlives CourseStudio: the recorder
// goes on when CourseStudio is killed, and the next opening finds what it left. The folder holds
// the recorder's video folder and a note of the section the recording is for. It is locked
// (flock) while its recorder runs, the recorder holding the lock too, so that an opening tells a
// recording still under way from one whose recorder ended.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CRecordingFolder {
public:
    // What the recording is for: the section, its content when the recording began (Book.Type and
    // Book.Path), how the new content opens, and the name of the video folder inside.
    struct Note {
        int sectionId = -1;
        int type = 0;
        std::string path;
        int openType = 0;
        std::string videoName;
    };

    // A new folder below nodeResource holding an empty video folder and the note, locked by this
    // object. CRunException "创建文件夹失败！" when it cannot be made (nothing is left then).
    static CRecordingFolder Begin(const std::filesystem::path& nodeResource, const Note& note);
    // The recording folders below nodeResource, by name.
    static std::vector<std::filesystem::path> List(const std::filesystem::path& nodeResource);
    // The folder locked by this object, with its note; nullopt while a recorder still holds its
    // lock, or when it is no recording folder (no readable note).
    static std::optional<CRecordingFolder> Claim(const std::filesystem::path& folder);

    CRecordingFolder(CRecordingFolder&& other) noexcept;
    CRecordingFolder& operator=(CRecordingFolder&&) = delete;
    // Lets go of the lock; the folder stays unless Remove or KeepIn took it.
    ~CRecordingFolder();

    const std::filesystem::path& Folder() const { return m_folder; }
    const Note& GetNote() const { return m_note; }
    std::filesystem::path VideoFolder() const { return m_folder / m_note.videoName; }
    // The lock, for the recorder to hold as well.
    int LockDescriptor() const { return m_lock; }

    // Makes target (a folder not yet there) hold the video folder's files and folders: the same
    // files under a second name where the file system allows it, so that the recording stays here
    // whole until the section's row names its new place; copies elsewhere. Throws as the copy does.
    void LinkVideoInto(const std::filesystem::path& target) const;
    // Whether the file of the video folder is the same file as target (its second name).
    bool IsLinkedAs(const std::filesystem::path& relative, const std::filesystem::path& target) const;
    // The folder goes with everything in it.
    void Remove();
    // The video folder moves to a new folder below parent, named by the local time; its path,
    // empty when it could not be moved (the recording then stays where it is). The rest goes.
    std::filesystem::path KeepIn(const std::filesystem::path& parent);

    // Where recordings that no section took are kept for the teacher (Data/Courseware/KeptRecordings).
    static std::filesystem::path KeepFolderOf(const std::filesystem::path& nodeResource);

    static constexpr const char* Tag = "recording";

private:
    CRecordingFolder(std::filesystem::path folder, Note note, int lock);

    std::filesystem::path m_folder;
    Note m_note;
    int m_lock = -1;
};
