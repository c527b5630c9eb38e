#pragma once
// The course folder's operation journal. An operation that changes both the course database and
// the course's files writes its intent (a small entry file in the Data folder, flushed) before it
// touches a file, and settles the entry when it ends: finished when its commit point was reached,
// undone when not. The same settling runs for entries a killed run left, when the course is
// opened and before the next journaled operation, so a kill at any moment leaves exactly the old
// or the new course.
//
// Commit points: for sections deleted or made, the database's operation mark (set in the same
// transaction as the rows, CBookDatabase::SetOperationMark); for a template change, the name the
// project file stores; for a page save, the page file replaced. An operation commits through its
// entry (CEntry::Commit), which first puts on the disk what the commit makes reachable, and the
// settling puts the commit itself on the disk before it removes anything, and what it removed
// before the entry goes: a power cut at any moment leaves the old or the new course too.

#include "coursestore/BookDatabase.h"
#include "coursestore/NoSpaceException.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ICourseContext;

class COperationJournal {
public:
    enum class Kind { DeleteSections, NewSections, Template, PageSave };

    // A folder that a template change puts into the course.
    struct Replacement {
        std::filesystem::path target;  // the folder's place in the course
        std::filesystem::path staged;  // the new copy, beside the target until it takes its place
        bool existed = false;          // the target was there before: its old folder is kept aside
    };

    // What one operation is about to do. Paths are absolute here; the entry keeps those below the
    // Data folder relative to it, so a course folder moved after a kill still settles.
    struct Intent {
        Kind kind = Kind::NewSections;
        // DeleteSections and NewSections: the operation mark its transaction sets.
        std::int64_t mark = 0;
        // DeleteSections: the rows deleted, whose folders go once the rows are gone.
        std::vector<int> ids;
        // NewSections: the first Id the operation gives; folders of higher Ids without a row are
        // its leftovers. Stage: where new content for existing sections waits (new/<Id>) and
        // where their old content goes aside once the rows are committed (old/<Id>).
        int firstId = 0;
        std::filesystem::path stage;
        // Template: the name stored last, and where replaced folders wait (<backup>/<n>).
        std::string templateName;
        std::filesystem::path backup;
        std::vector<Replacement> replacements;
        // PageSave: the page, its file's inode before the save (0: no file), the files made for it
        // and the folders it makes for them (each made only once the entry names it); an undone
        // save removes the folders with the files.
        std::filesystem::path page;
        std::uint64_t pageInode = 0;
        std::vector<std::filesystem::path> files;
        std::vector<std::filesystem::path> folders;
    };

    // What entries are judged by: the course as it stands.
    struct CourseState {
        CBookDatabase* database = nullptr;  // null: entries that need it stay for a later settling
        std::string templateName;           // the name the project file stores; "": template changes wait
    };

    // One operation's entry, written and flushed when made and locked while the object lives, so
    // that no settling elsewhere takes it for a killed run's. Settle ends it; dropped without, the
    // entry file stays for the next settling.
    class CEntry {
    public:
        CEntry(CEntry&& other) noexcept;
        CEntry& operator=(CEntry&&) = delete;
        ~CEntry();
        const Intent& GetIntent() const { return m_intent; }
        // The operation's commit point: first what the commit makes reachable is put on the disk
        // (the section folders it made, its stage, the folders a template change put in place and
        // set aside, a save's copies, with the folders that name them), then commit runs. Its
        // answer; CFileException (CNoSpaceException for a full disk) when the flush failed, and
        // commit has not run. The settling puts the commit itself on the disk before it finishes.
        bool Commit(const std::function<bool()>& commit);
        // The same for the batch that sets the operation mark; a flush that fails rolls it back.
        bool Commit(CBookDatabase::CBatch& batch);
        // Commit of the batch, then Settle, whatever the commit did. A batch that could not be
        // kept throws as ThrowDatabaseFailure does, a flush that failed throws its own failure
        // (CNoSpaceException for a full disk); a commit the settling finds in the course (its
        // flush failed after it) throws nothing: the course holds the operation.
        void CommitAndSettle(CBookDatabase::CBatch& batch, const CourseState& state);
        // Finishes the operation when its commit point was reached, else undoes what it made, and
        // removes the entry. True when finished.
        bool Settle(const CourseState& state);
        // For an operation that failed before its commit point: undoes what it made and removes the
        // entry, whatever the course's state tells (an entry that needs the database keeps waiting
        // without it). True when undone.
        bool Undo(const CourseState& state);

    private:
        friend class COperationJournal;
        CEntry(const COperationJournal& journal, std::filesystem::path file, Intent intent, int lock);

        std::filesystem::path m_dataFolder;
        std::filesystem::path m_file;
        Intent m_intent;
        int m_lock = -1;
        // The batch's commit is on the disk (the connection flushed it): the settling's flush of
        // the commit is not needed again.
        bool m_bCommitOnDisk = false;
    };

    explicit COperationJournal(std::filesystem::path dataFolder);
    // The journal of the course whose section folders lie in nodeResource (Data/Courseware/NodeResource).
    static COperationJournal OfNodeResource(const std::filesystem::path& nodeResource);

    const std::filesystem::path& GetDataFolder() const { return m_dataFolder; }
    std::filesystem::path GetNodeResourceFolder() const;
    // Writes the entry (the project's atomic write, flushed); CRunException (CNoSpaceException for
    // a full disk) when it cannot, and then the operation must not begin.
    CEntry Begin(const Intent& intent) const;
    // Settles every entry no running operation holds, oldest first, then removes what killed runs
    // of older versions left that no entry explains (".N<Id>.deleting" folders, template backups,
    // stages). Returns how many entries were settled. unowned, when given, gets the section
    // folders (N<Id>, real folders) no row owns, from the same walk; none while an entry waits or
    // the rows cannot be read.
    size_t Recover(const CourseState& state, std::vector<std::filesystem::path>* unowned = nullptr) const;
    // The journal of the course and the course as the journal judges it.
    static COperationJournal OfCourse(ICourseContext& course);
    static CourseState StateOf(ICourseContext& course);
    // The entry of an operation that adds sections in the batch: the operation mark, set in the
    // batch, and the first Id the operation gives; withStage adds a stage for the new content of
    // sections that were there. CRunException "数据库操作失败！" with the reason when the batch did
    // not begin or the database cannot be read or written.
    CEntry BeginNewSections(CBookDatabase& database, const CBookDatabase::CBatch& batch, bool withStage) const;
    // A fresh stage or backup folder name below parent ("." + tag + "-" + a number not in use).
    static std::filesystem::path FreshFolderName(const std::filesystem::path& parent, const std::string& tag);

    // The tags of the journal's own folders: a section import's stage, a template change's backup.
    static constexpr const char* StageTag = "import";
    static constexpr const char* BackupTag = "template-backup";

private:
    std::filesystem::path m_dataFolder;
};

// The operation mark after the one the database holds, for an intent; -1 when it cannot be read.
std::int64_t NextOperationMark(CBookDatabase& database);
