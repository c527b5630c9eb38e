#pragma once
// What a power cut would leave, judged without pulling a plug: the recorder takes every step and
// flush the code under test reports through the fault seam (foundation/FaultPoint.h), in their
// order, keeps what was written and not yet flushed (a file's data, a name made in a folder), and notes
// each fault of the order:
//   - a commit point while something it may make reachable is not on the disk (the name a
//     committing rename or link gives away excepted, and a temporary of ours, which nothing names);
//   - a rename or a removal after a commit point before the commit itself is on the disk (a finish
//     must not come before the commit counts); a temporary file of ours (AtomicFile.h's naming) is
//     no part of the old state or the new, and its removal is exempt here and below;
//   - a journal entry ("Operation-….journal") taking its name before its data is on the disk, or
//     any step after it before its name is;
//   - a journal entry removed before the removals made ahead of it are on the disk (their folders
//     flushed): a cut would keep the entry's removal and bring back what the settling removed (a
//     temporary that comes back is cleared as what a killed write left);
//   - a database's commit (any, whatever the predicate) not on the disk when the faults are read:
//     its folder, which holds the journal's removal that commits, not flushed since.
// Only paths below the recorder's root count. The commit points are the steps the caller's
// predicate names: a database's commit, the rename that replaces a project file or a page.

#include "foundation/FaultPoint.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Testing {

class CFlushOrderRecorder : public Fault::IRecorder {
public:
    using CommitTest = std::function<bool(Fault::Op op, std::string_view path, std::string_view to)>;

    // Records from now on, until the object goes.
    CFlushOrderRecorder(std::filesystem::path root, CommitTest isCommit);
    ~CFlushOrderRecorder() override;
    CFlushOrderRecorder(const CFlushOrderRecorder&) = delete;
    CFlushOrderRecorder& operator=(const CFlushOrderRecorder&) = delete;

    void Record(Fault::Op op, std::string_view path, std::string_view to) override;

    // The faults found, each naming its step, in order; empty when none.
    std::vector<std::string> Faults() const;
    // How many commit points were seen.
    size_t Commits() const;
    // How many database commits were seen (the seam's Commit steps), commit points or not.
    size_t DatabaseCommits() const;
    // The files whose written data is not yet on the disk.
    std::vector<std::string> UnflushedData() const;
    // The names made, linked or renamed to whose folders are not yet on the disk.
    std::vector<std::string> UnflushedNames() const;
    // Each flush seen, in order: a single path's (Flush) or its file system's (FlushAll).
    struct Flushed {
        Fault::Op op;
        std::string path;
        bool operator==(const Flushed&) const = default;
    };
    std::vector<Flushed> Flushes() const;

    // Runs the work under a recorder of root and expects the order kept: no fault, a commit point
    // seen when commitPoint, and at least so many database commits (a test's table of operations).
    static void ExpectOrderKept(const std::filesystem::path& root, CommitTest isCommit,
                                const std::function<void()>& work, bool commitPoint, size_t databaseCommits = 0);

    // A database's commit (the seam's Commit step) as the commit point.
    static bool IsDatabaseCommit(Fault::Op op, std::string_view path, std::string_view to);
    // The rename (or link) that gives a file its name as the commit point.
    static CommitTest RenameOnto(const std::filesystem::path& file);

private:
    bool IsBelowRoot(std::string_view path) const;
    // The faults of the order a step shows against what is not yet on the disk.
    void CheckOrder(Fault::Op op, const std::string& path, const std::string& to, const std::string& step, bool commit);
    // What a step that changes the file system leaves unflushed, and what a flush puts on the disk.
    void Changed(Fault::Op op, const std::string& path, const std::string& to, const std::string& step);
    void RecordFlush(Fault::Op op, const std::string& path);
    void Fault(const std::string& what);
    void MoveBelow(std::set<std::string>& paths, const std::string& from, const std::string& to);
    void DropBelow(std::set<std::string>& paths, const std::string& root);

    std::string m_root;
    CommitTest m_isCommit;
    mutable std::mutex m_lock;
    std::set<std::string> m_dataUnflushed;
    std::set<std::string> m_namesUnflushed;
    std::set<std::string> m_removalsUnflushed;
    std::set<std::string> m_databaseCommitsUnflushed;  // the folders of database commits
    std::vector<Flushed> m_flushes;
    // The folder whose entry a commit point or a journal entry changed, until it is flushed.
    std::string m_commitFolder;
    std::string m_entryFolder;
    std::vector<std::string> m_faults;
    size_t m_commits = 0;
    size_t m_databaseCommits = 0;
};

}  // namespace Tamrovel::Testing
