/*
 * Checks, without a real power cut, that the code under test orders its writes, renames, removals
 * and flushes so that a crash at any point leaves either the old state or the new one on the disk.
 * While an instance lives it is the fault seam's recorder. Each reported step below the root goes
 * through Record, which first judges it in CheckOrder against what is still unflushed and then
 * updates that state in Changed or RecordFlush. The state is one set of paths for each kind (data,
 * names, removals, database folders), plus the folders of the last journal entry and of the last
 * commit point, all guarded by one mutex that the readers also take. Faults build up as text and
 * are read, together with any database commit still unflushed, through Faults.
 */
#include "foundation/tests/support/FlushOrderRecorder.h"

#include "foundation/AtomicFile.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Tamrovel::Fault::Op;

namespace Tamrovel::Testing {

namespace {

// One spelling for each path: no "." or "..", no "/" at the end.
std::string Plain(std::string_view path)
{
    // For example, "/r/x/../y/" normalizes to "/r/y/" and the loop trims it to "/r/y"; the size
    // check keeps "/" itself.
    std::string plain = fs::path(path).lexically_normal().string();
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    return plain;
}

std::string Parent(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

bool IsAtOrBelow(const std::string& path, const std::string& root)
{
    // The '/' check keeps "/r/ab" from counting as below "/r/a", even though it starts with it.
    return path == root || (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

const char* OpName(Op op)
{
    switch (op) {
    case Op::Write:
        return "write";
    case Op::MakeFolder:
        return "folder made";
    case Op::Link:
        return "link";
    case Op::Rename:
        return "rename";
    case Op::Remove:
        return "removal";
    case Op::Commit:
        return "database commit";
    case Op::Committed:
        return "database committed";
    case Op::Flush:
        return "flush";
    case Op::FlushAll:
        return "flush of the file system";
    }
    // This is reached only for a value outside the listed enumerators.
    return "?";
}

// A temporary file of ours (AtomicFile.h's naming) is no part of the old state or the new: its
// removal lost or kept early leaves one of the two.
bool IsOurTemporary(const std::string& path)
{
    return File::TempFileWriter(fs::path(path).filename().string()).has_value();
}

bool IsJournalEntry(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    // The test looks at the file name alone, in any folder.
    return name.starts_with("Operation-") && name.ends_with(".journal");
}

}  // namespace

CFlushOrderRecorder::CFlushOrderRecorder(fs::path root, CommitTest isCommit)
    : m_root(Plain(fs::absolute(root).string())),
      m_isCommit(std::move(isCommit))
{
    // From here on, every reported step reaches Record until the destructor clears the recorder.
    Fault::SetRecorder(this);
}

CFlushOrderRecorder::~CFlushOrderRecorder()
{
    Fault::SetRecorder(nullptr);
}

void CFlushOrderRecorder::ExpectOrderKept(const fs::path& root, CommitTest isCommit, const std::function<void()>& work,
                                          bool commitPoint, size_t databaseCommits)
{
    std::vector<std::string> faults;
    size_t commits = 0, databaseCommitsSeen = 0;
    {
        // The recorder lives in its own block so that it stops recording before the expectations
        // run; its results are copied out first.
        CFlushOrderRecorder recorder(root, std::move(isCommit));
        work();
        faults = recorder.Faults();
        commits = recorder.Commits();
        databaseCommitsSeen = recorder.DatabaseCommits();
    }
    if (commitPoint) {
        EXPECT_GE(commits, 1u) << "the commit point was not seen";
    }
    // With the default of 0, this check always passes.
    EXPECT_GE(databaseCommitsSeen, databaseCommits) << "a database commit was not seen";
    // gtest evaluates the streamed message only when the expectation fails, that is when faults is
    // non-empty, so front() never sees an empty list.
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults of the order, the first: " << faults.front();
}

bool CFlushOrderRecorder::IsDatabaseCommit(Op op, std::string_view, std::string_view)
{
    return op == Op::Commit;
}

CFlushOrderRecorder::CommitTest CFlushOrderRecorder::RenameOnto(const fs::path& file)
{
    // The target is normalized once, when the test is made, and to is normalized again, so any
    // spelling of the same path matches.
    return [target = Plain(fs::absolute(file).string())](Op op, std::string_view, std::string_view to) {
        return (op == Op::Rename || op == Op::Link) && Plain(to) == target;
    };
}

bool CFlushOrderRecorder::IsBelowRoot(std::string_view path) const
{
    // An empty path, as for a step without a target, never counts.
    return !path.empty() && IsAtOrBelow(Plain(path), m_root);
}

void CFlushOrderRecorder::Fault(const std::string& what)
{
    m_faults.push_back(what);
}

void CFlushOrderRecorder::MoveBelow(std::set<std::string>& paths, const std::string& from, const std::string& to)
{
    std::vector<std::string> moved;
    // Moved entries are collected and inserted after the loop, so a new name that is itself below
    // from is not visited again. For example, from "/r/t" to "/r/d" turns "/r/t/x" into "/r/d/x".
    for (auto it = paths.begin(); it != paths.end();) {
        if (IsAtOrBelow(*it, from)) {
            moved.push_back(to + it->substr(from.size()));
            it = paths.erase(it);
        } else {
            ++it;
        }
    }
    paths.insert(moved.begin(), moved.end());
}

void CFlushOrderRecorder::DropBelow(std::set<std::string>& paths, const std::string& root)
{
    std::erase_if(paths, [&](const std::string& path) { return IsAtOrBelow(path, root); });
}

void CFlushOrderRecorder::Record(Op op, std::string_view pathText, std::string_view toText)
{
    std::lock_guard guard(m_lock);
    // A step counts when either side is below the root, so a rename into or out of it is still
    // seen.
    if (!IsBelowRoot(pathText) && !IsBelowRoot(toText))
        return;
    const std::string path = Plain(pathText);
    const std::string to = toText.empty() ? std::string() : Plain(toText);
    const std::string step = std::string(OpName(op)) + " " + path + (to.empty() ? "" : " -> " + to);
    const bool commit = m_isCommit(op, path, to);
    // The order is checked before the state changes, so each step is judged against what was
    // unflushed before it.
    CheckOrder(op, path, to, step, commit);
    if (op == Op::Flush || op == Op::FlushAll)
        RecordFlush(op, path);
    else
        Changed(op, path, to, step);
    // This is set after the checks, so a commit step is never judged against its own folder. A
    // committing rename marks its target's folder, and any other commit step marks its path's
    // folder.
    if (commit)
        m_commitFolder = op == Op::Rename ? Parent(to) : Parent(path);
}

void CFlushOrderRecorder::CheckOrder(Op op, const std::string& path, const std::string& to, const std::string& step,
                                     bool commit)
{
    // Flushes and Committed reports change nothing on the disk, so they may follow a journal
    // entry's rename freely.
    const bool changes = op != Op::Flush && op != Op::FlushAll && op != Op::Committed;
    if (changes && !m_entryFolder.empty())
        Fault(step + ": before the name of the journal entry in " + m_entryFolder + " is on the disk");
    if (commit) {
        // Each commit point is checked against all unflushed data and names below the root, not
        // only the ones it touches.
        ++m_commits;
        for (const std::string& file : m_dataUnflushed)
            Fault("commit " + step + " before the data of " + file + " is on the disk");
        // The name a committing rename takes away, or a link gives again, needs no flush; nor does
        // a temporary of ours, which nothing the commit makes reachable names.
        for (const std::string& name : m_namesUnflushed)
            if (!((op == Op::Rename || op == Op::Link) && name == path) && !IsOurTemporary(name))
                Fault("commit " + step + " before the name " + name + " is on the disk");
    } else if ((op == Op::Rename || (op == Op::Remove && !IsOurTemporary(path))) && !m_commitFolder.empty()) {
        Fault(step + ": before the commit in " + m_commitFolder + " is on the disk");
    }
}

void CFlushOrderRecorder::Changed(Op op, const std::string& path, const std::string& to, const std::string& step)
{
    switch (op) {
    case Op::Write:
        m_dataUnflushed.insert(path);
        // A write also counts its name as unflushed, even when the file already existed.
        m_namesUnflushed.insert(path);
        break;
    case Op::MakeFolder:
        m_namesUnflushed.insert(path);
        break;
    case Op::Link:
        // A link shares the source's data, so unflushed data follows it to the new name.
        if (m_dataUnflushed.count(path))
            m_dataUnflushed.insert(to);
        m_namesUnflushed.insert(to);
        break;
    case Op::Rename:
        if (IsJournalEntry(to)) {
            if (m_dataUnflushed.count(path))
                Fault(step + ": the journal entry takes its name before its data is on the disk");
            // Until this folder is flushed, every change counts as a fault (see CheckOrder).
            m_entryFolder = Parent(to);
        }
        MoveBelow(m_dataUnflushed, path, to);
        // A renamed folder carries its contents' state along, and the new name itself is also
        // unflushed in its folder.
        MoveBelow(m_namesUnflushed, path, to);
        m_namesUnflushed.insert(to);
        break;
    case Op::Remove:
        // A removed file or folder takes its pending state with it.
        DropBelow(m_dataUnflushed, path);
        DropBelow(m_namesUnflushed, path);
        DropBelow(m_removalsUnflushed, path);
        if (IsJournalEntry(path)) {
            // Removing the journal entry must wait until every earlier removal is flushed; the set
            // is emptied after reporting, so each removal is reported once.
            for (const std::string& removed : m_removalsUnflushed)
                Fault(step + ": the journal entry goes before the removal of " + removed + " is on the disk");
            m_removalsUnflushed.clear();
        } else if (!IsOurTemporary(path)) {
            m_removalsUnflushed.insert(path);
        }
        break;
    case Op::Commit:
        ++m_databaseCommits;
        // The database's folder is kept because flushing it is what puts the commit on the disk.
        m_databaseCommitsUnflushed.insert(Parent(path));
        break;
    case Op::Committed:
    case Op::Flush:
    case Op::FlushAll:
        break;
    }
}

void CFlushOrderRecorder::RecordFlush(Op op, const std::string& path)
{
    m_flushes.push_back({op, path});
    if (op == Op::FlushAll) {
        // A flush of the file system puts everything on the disk at once.
        m_dataUnflushed.clear();
        m_namesUnflushed.clear();
        m_removalsUnflushed.clear();
        m_databaseCommitsUnflushed.clear();
        m_entryFolder.clear();
        m_commitFolder.clear();
        return;
    }
    m_dataUnflushed.erase(path);
    // A folder flush clears only the names and removals directly in it: flushing "/r/d" clears
    // "/r/d/f" but not "/r/d/e/f". The same path also leaves the data set, for the case where a
    // file was flushed.
    std::erase_if(m_namesUnflushed, [&](const std::string& name) { return Parent(name) == path; });
    std::erase_if(m_removalsUnflushed, [&](const std::string& removed) { return Parent(removed) == path; });
    m_databaseCommitsUnflushed.erase(path);
    if (path == m_entryFolder)
        m_entryFolder.clear();
    if (path == m_commitFolder)
        m_commitFolder.clear();
}

std::vector<std::string> CFlushOrderRecorder::Faults() const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> faults = m_faults;
    // Database commits are judged only when the faults are read, so a flush of their folder at any
    // time before this call clears them.
    for (const std::string& folder : m_databaseCommitsUnflushed)
        faults.push_back("the database commit in " + folder + " is not on the disk");
    return faults;
}

size_t CFlushOrderRecorder::Commits() const
{
    std::lock_guard guard(m_lock);
    return m_commits;
}

size_t CFlushOrderRecorder::DatabaseCommits() const
{
    std::lock_guard guard(m_lock);
    return m_databaseCommits;
}

std::vector<std::string> CFlushOrderRecorder::UnflushedData() const
{
    std::lock_guard guard(m_lock);
    // The paths come back in the set's sorted order, not in the order they were written.
    return {m_dataUnflushed.begin(), m_dataUnflushed.end()};
}

std::vector<std::string> CFlushOrderRecorder::UnflushedNames() const
{
    std::lock_guard guard(m_lock);
    return {m_namesUnflushed.begin(), m_namesUnflushed.end()};
}

std::vector<CFlushOrderRecorder::Flushed> CFlushOrderRecorder::Flushes() const
{
    std::lock_guard guard(m_lock);
    return m_flushes;
}

}  // namespace Tamrovel::Testing
