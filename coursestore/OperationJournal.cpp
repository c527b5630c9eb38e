#include "coursestore/OperationJournal.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/CourseFolder.h"
#include "foundation/AtomicFile.h"
#include "foundation/DiskFlush.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "foundation/FileHandle.h"
#include "foundation/FolderOps.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <limits>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace fs = std::filesystem;
namespace File = Tamrovel::File;
using Tamrovel::CRunException;

namespace {

constexpr std::string_view kEntryPrefix = "Operation-";
constexpr std::string_view kEntrySuffix = ".journal";

const char* KindName(COperationJournal::Kind kind)
{
    switch (kind) {
    case COperationJournal::Kind::DeleteSections:
        return "delete";
    case COperationJournal::Kind::NewSections:
        return "new-sections";
    case COperationJournal::Kind::Template:
        return "template";
    case COperationJournal::Kind::PageSave:
        return "page-save";
    }
    return "";
}

// A value on one line: the line ends, the field separator and the escape character itself are
// escaped ("%" and two hex digits). Every "%" of an entry therefore starts an escape, in entries
// of older versions too, which escaped the same characters the same way; a value with a "%" that
// does not is no value of ours.
constexpr std::string_view kEscaped = "%\n\r\t";

std::string Escape(std::string_view text)
{
    return Tamrovel::EscapeUrlCharacters(text, kEscaped);
}

// Below the Data folder a path is kept relative to it.
std::string StoredPath(const fs::path& dataFolder, const fs::path& path)
{
    const fs::path relative = path.lexically_relative(dataFolder);
    if (!relative.empty() && *relative.begin() != "..")
        return relative.string();
    return path.string();
}

fs::path ReadPath(const fs::path& dataFolder, const std::string& stored)
{
    const fs::path path(stored);
    return path.is_absolute() ? path : dataFolder / path;
}

std::string Serialize(const fs::path& dataFolder, const COperationJournal::Intent& intent)
{
    std::ostringstream out;
    out << "kind\t" << KindName(intent.kind) << "\n";
    out << "mark\t" << intent.mark << "\n";
    for (int id : intent.ids)
        out << "id\t" << id << "\n";
    out << "first\t" << intent.firstId << "\n";
    if (!intent.stage.empty())
        out << "stage\t" << Escape(StoredPath(dataFolder, intent.stage)) << "\n";
    if (!intent.templateName.empty())
        out << "template\t" << Escape(intent.templateName) << "\n";
    if (!intent.backup.empty())
        out << "backup\t" << Escape(StoredPath(dataFolder, intent.backup)) << "\n";
    for (const auto& replacement : intent.replacements) {
        out << "target\t" << Escape(StoredPath(dataFolder, replacement.target)) << "\n";
        out << "staged\t" << Escape(StoredPath(dataFolder, replacement.staged)) << "\n";
        out << "existed\t" << (replacement.existed ? 1 : 0) << "\n";
    }
    if (!intent.page.empty())
        out << "page\t" << Escape(StoredPath(dataFolder, intent.page)) << "\n";
    out << "inode\t" << intent.pageInode << "\n";
    for (const fs::path& file : intent.files)
        out << "file\t" << Escape(StoredPath(dataFolder, file)) << "\n";
    for (const fs::path& folder : intent.folders)
        out << "folder\t" << Escape(StoredPath(dataFolder, folder)) << "\n";
    out << "end\n";
    return out.str();
}

// False for an entry cut short or of an unknown kind: a write that never committed cannot leave
// one (the atomic write), so such a file is no entry of ours.
bool Parse(const fs::path& dataFolder, const std::string& text, COperationJournal::Intent& intent)
{
    std::istringstream in(text);
    std::string line;
    bool kindSeen = false, ended = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        const std::string key = line.substr(0, tab);
        try {
            const std::optional<std::string> decoded = Tamrovel::DecodeUrlStrict(std::string_view(line).substr(tab + 1));
            if (!decoded)
                return false;
            const std::string& value = *decoded;
            if (key == "kind") {
                using Kind = COperationJournal::Kind;
                for (Kind kind : {Kind::DeleteSections, Kind::NewSections, Kind::Template, Kind::PageSave})
                    if (value == KindName(kind)) {
                        intent.kind = kind;
                        kindSeen = true;
                    }
            } else if (key == "mark") {
                intent.mark = std::stoll(value);
            } else if (key == "id") {
                intent.ids.push_back(std::stoi(value));
            } else if (key == "first") {
                intent.firstId = std::stoi(value);
            } else if (key == "stage") {
                intent.stage = ReadPath(dataFolder, value);
            } else if (key == "template") {
                intent.templateName = value;
            } else if (key == "backup") {
                intent.backup = ReadPath(dataFolder, value);
            } else if (key == "target") {
                intent.replacements.push_back({ReadPath(dataFolder, value), {}, false});
            } else if (key == "staged" && !intent.replacements.empty()) {
                intent.replacements.back().staged = ReadPath(dataFolder, value);
            } else if (key == "existed" && !intent.replacements.empty()) {
                intent.replacements.back().existed = value == "1";
            } else if (key == "page") {
                intent.page = ReadPath(dataFolder, value);
            } else if (key == "inode") {
                intent.pageInode = std::stoull(value);
            } else if (key == "file") {
                intent.files.push_back(ReadPath(dataFolder, value));
            } else if (key == "folder") {
                intent.folders.push_back(ReadPath(dataFolder, value));
            }
        } catch (const std::exception&) {
            return false;
        }
    }
    return kindSeen && ended;
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void Remove(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec)))
        File::DeleteFolderNoThrow(path);
    else if (Exists(path))
        File::DeleteOneFile(path, true);
}

// False when the path stays; what cannot go now goes at a later settling, the entry staying
// until then.
bool RemoveNoThrow(const fs::path& path)
{
    try {
        Remove(path);
        return !Exists(path);
    } catch (const std::exception&) {
        return false;
    }
}

// False when the flush failed; the entry then waits for a later settling.
bool FlushedNoThrow(File::CDiskFlush& flush)
{
    try {
        flush.Flush();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What a settling removes, put on the disk before its entry goes: a power cut must not keep the
// entry's removal and lose these, which would bring back what the operation took away or never
// kept. The folders they were removed from are flushed (their file system, for many).
class CRemovals {
public:
    // RemoveNoThrow, noting the folder of what was there.
    bool Remove(const fs::path& path)
    {
        const bool there = Exists(path);
        const bool gone = RemoveNoThrow(path);
        if (there)
            m_flush.AddFolder(path.parent_path());
        return gone;
    }
    // A folder the operation made, once nothing is left in it: what another hand put there stays.
    void RemoveFolderIfEmpty(const fs::path& folder)
    {
        if (!Exists(folder))
            return;
        Tamrovel::Fault::Step(Tamrovel::Fault::Op::Remove, folder.native());
        if (::rmdir(folder.c_str()) == 0)
            m_flush.AddFolder(folder.parent_path());
    }
    // Temporaries killed writes left in the folder.
    void RemoveOrphans(const fs::path& folder)
    {
        if (File::RemoveOrphanedTempFiles(folder, false) > 0)
            m_flush.AddFolder(folder);
    }
    // False when the flush failed; the entry then waits for a later settling.
    bool Flush() { return FlushedNoThrow(m_flush); }

private:
    File::CDiskFlush m_flush;
};

fs::path SectionFolder(const fs::path& nodeResource, int id)
{
    return nodeResource / ("N" + std::to_string(id));
}

fs::path DeletingName(const fs::path& nodeResource, int id)
{
    return nodeResource / (".N" + std::to_string(id) + ".deleting");
}

std::uint64_t InodeOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
}

bool RowIds(CBookDatabase& database, std::unordered_set<int>& owned)
{
    std::vector<int> ids;
    if (!database.GetRowIds(ids) || ids.empty())
        return false;
    owned.insert(ids.begin(), ids.end());
    return true;
}

// The new content waiting in stage/new/<Id> takes the place of each section's folder, whose old
// content goes to stage/old/<Id>; each step is one rename, so a settling after a kill goes on
// from wherever the last one stopped.
bool FinishStage(const fs::path& stage, const fs::path& nodeResource)
{
    const fs::path fresh = stage / "new";
    const fs::path old = stage / "old";
    // Without new content every section has taken its own already.
    if (!Exists(fresh))
        return true;
    std::error_code ec;
    fs::create_directories(old, ec);
    bool done = true;
    for (fs::directory_iterator it(fresh, ec), end; !ec && it != end; it.increment(ec)) {
        const int id = CCourseFolder::SectionIdOfFolderName("N" + it->path().filename().string());
        if (id < 0)
            continue;
        const fs::path target = SectionFolder(nodeResource, id);
        if (Exists(target) && !File::TryRename(target, old / it->path().filename())) {
            done = false;
            continue;
        }
        done = File::TryRename(it->path(), target) && done;
    }
    return done && !ec;
}

bool IsCommitted(const COperationJournal::Intent& intent, const COperationJournal::CourseState& state, bool& known)
{
    using Kind = COperationJournal::Kind;
    known = true;
    switch (intent.kind) {
    case Kind::DeleteSections:
    case Kind::NewSections: {
        const std::int64_t mark = state.database ? state.database->GetOperationMark() : -1;
        known = mark >= 0;
        return known && mark >= intent.mark;
    }
    case Kind::Template:
        // A settling that does not know the stored name leaves the change for one that does.
        known = !state.templateName.empty();
        return state.templateName == intent.templateName;
    case Kind::PageSave: {
        const std::uint64_t now = InodeOf(intent.page);
        return now != 0 && now != intent.pageInode;
    }
    }
    known = false;
    return false;
}

// The folder whose entry the commit point changes: the database's (its journal's removal commits
// a transaction), the project file's, the page's.
fs::path CommitFolder(const fs::path& nodeResource, const COperationJournal::Intent& intent,
                      const COperationJournal::CourseState& state)
{
    using Kind = COperationJournal::Kind;
    switch (intent.kind) {
    case Kind::DeleteSections:
    case Kind::NewSections:
        return state.database ? state.database->GetDatabasePath().parent_path() : fs::path();
    case Kind::Template:
        return nodeResource.parent_path().parent_path().parent_path();
    case Kind::PageSave:
        return intent.page.parent_path();
    }
    return {};
}

// A delete's finish: the section folders go once their rows are gone. Nothing is touched before
// the rows go, so an undo has no work.
bool ApplyDelete(const fs::path& nodeResource, const COperationJournal::Intent& intent, bool committed)
{
    CRemovals removals;
    bool removed = true;
    if (committed)
        for (int id : intent.ids) {
            removed = removals.Remove(SectionFolder(nodeResource, id)) && removed;
            removed = removals.Remove(DeletingName(nodeResource, id)) && removed;
        }
    return removals.Flush() && removed;
}

// New sections: folders of Ids from the first on that no row owns go (an undo's rows are gone);
// a finished stage's new content takes the sections' places, and the stage goes.
bool ApplyNewSections(const fs::path& nodeResource, const COperationJournal::Intent& intent,
                      const COperationJournal::CourseState& state, bool committed)
{
    CRemovals removals;
    // A content stage adds no section (its first Id is none): no folder to look for.
    if (intent.firstId != std::numeric_limits<int>::max()) {
        std::unordered_set<int> owned;
        if (!state.database || !RowIds(*state.database, owned))
            return false;
        std::error_code ec;
        for (fs::directory_iterator it(nodeResource, ec), end; !ec && it != end; it.increment(ec)) {
            const int id = CCourseFolder::SectionIdOfFolderName(it->path().filename().string());
            if (id >= intent.firstId && !owned.count(id))
                removals.Remove(it->path());
        }
    }
    if (!intent.stage.empty()) {
        if (committed && Exists(intent.stage)) {
            // The folders renamed into place are on the disk before the stage may go.
            File::CDiskFlush renamed;
            renamed.AddFolder(nodeResource);
            if (!FinishStage(intent.stage, nodeResource) || !FlushedNoThrow(renamed))
                return false;
        }
        removals.Remove(intent.stage);
    }
    return removals.Flush();
}

// A template change: the staged copies go; undone, the old folders come back, or folders that
// were not there go. The folders renamed back are on the disk before the backup goes.
bool ApplyTemplate(const COperationJournal::Intent& intent, bool committed)
{
    CRemovals removals;
    File::CDiskFlush renamed;
    for (size_t i = 0; i < intent.replacements.size(); ++i) {
        const auto& replacement = intent.replacements[i];
        const fs::path saved = intent.backup / std::to_string(i);
        removals.Remove(replacement.staged);
        if (committed)
            continue;
        if (Exists(saved)) {
            removals.Remove(replacement.target);
            if (!File::TryRename(saved, replacement.target))
                return false;
            renamed.AddFolder(replacement.target.parent_path());
        } else if (!replacement.existed) {
            removals.Remove(replacement.target);
        }
    }
    if (!FlushedNoThrow(renamed))
        return false;
    removals.Remove(intent.backup);
    return removals.Flush();
}

// A page save: undone, its copies and the folders it made for them go (the last made first);
// either way what killed copies and page writes left beside their places goes.
bool ApplyPageSave(const COperationJournal::Intent& intent, bool committed)
{
    CRemovals removals;
    if (!committed)
        for (const fs::path& file : intent.files)
            removals.Remove(file);
    if (!intent.files.empty())
        removals.RemoveOrphans(intent.files.front().parent_path());
    removals.RemoveOrphans(intent.page.parent_path());
    if (!committed)
        for (auto folder = intent.folders.rbegin(); folder != intent.folders.rend(); ++folder)
            removals.RemoveFolderIfEmpty(*folder);
    return removals.Flush();
}

// Finishes (committed) or undoes the operation; false when something could not be done yet.
// commitOnDisk: the commit is known to be on the disk already (a database commit this run's
// connection made, which flushed its folder before it returned).
bool Apply(const fs::path& nodeResource, const COperationJournal::Intent& intent,
           const COperationJournal::CourseState& state, bool committed, bool commitOnDisk)
{
    using Kind = COperationJournal::Kind;
    // Nothing is finished before the commit counts after a power cut too.
    if (committed && !commitOnDisk) {
        File::CDiskFlush commit;
        commit.AddFolder(CommitFolder(nodeResource, intent, state));
        if (!FlushedNoThrow(commit))
            return false;
    }
    switch (intent.kind) {
    case Kind::DeleteSections:
        return ApplyDelete(nodeResource, intent, committed);
    case Kind::NewSections:
        return ApplyNewSections(nodeResource, intent, state, committed);
    case Kind::Template:
        return ApplyTemplate(intent, committed);
    case Kind::PageSave:
        return ApplyPageSave(intent, committed);
    }
    return false;
}

// What the commit of the operation makes reachable: section folders it made (Ids from its first
// on), the stage whose folders take their places, the folders a template change put in place and
// the folders it set aside, the copies a page save made; with the folders that name them.
void AddReachable(File::CDiskFlush& flush, const fs::path& nodeResource, const COperationJournal::Intent& intent)
{
    using Kind = COperationJournal::Kind;
    switch (intent.kind) {
    case Kind::DeleteSections:
        return;
    case Kind::NewSections: {
        if (intent.firstId != std::numeric_limits<int>::max()) {
            std::error_code ec;
            for (fs::directory_iterator it(nodeResource, ec), end; !ec && it != end; it.increment(ec))
                if (CCourseFolder::SectionIdOfFolderName(it->path().filename().string()) >= intent.firstId)
                    flush.AddTree(it->path());
        }
        if (!intent.stage.empty())
            flush.AddTree(intent.stage);
        flush.AddFolder(nodeResource);
        return;
    }
    case Kind::Template:
        for (const auto& replacement : intent.replacements) {
            flush.AddTree(replacement.target);
            flush.AddFolder(replacement.target.parent_path());
        }
        flush.AddFolder(intent.backup);
        flush.AddFolder(intent.backup.parent_path());
        return;
    case Kind::PageSave:
        for (const fs::path& file : intent.files)
            flush.AddFile(file);
        if (!intent.files.empty()) {
            flush.AddFolder(intent.files.front().parent_path());
            flush.AddFolder(intent.files.front().parent_path().parent_path());
        }
        return;
    }
}

// Settles one parsed entry; true when its file may go.
bool SettleIntent(const fs::path& nodeResource, const COperationJournal::Intent& intent,
                  const COperationJournal::CourseState& state, bool* finished, bool commitOnDisk = false)
{
    bool known = false;
    const bool committed = IsCommitted(intent, state, known);
    if (!known)
        return false;
    if (finished)
        *finished = committed;
    return Apply(nodeResource, intent, state, committed, commitOnDisk && committed);
}

int LockEntry(const fs::path& file)
{
    return File::TryLockPath(file);
}

void RemoveEntryFile(const fs::path& file)
{
    Tamrovel::Fault::Step(Tamrovel::Fault::Op::Remove, file.native());
    ::unlink(file.c_str());
}

}  // namespace

std::int64_t NextOperationMark(CBookDatabase& database)
{
    const std::int64_t mark = database.GetOperationMark();
    return mark < 0 ? -1 : mark + 1;
}

COperationJournal::COperationJournal(fs::path dataFolder) : m_dataFolder(std::move(dataFolder)) {}

COperationJournal COperationJournal::OfNodeResource(const fs::path& nodeResource)
{
    // A folder named with a closing separator ("NodeResource/") has an empty last part: the same
    // course's journal must not move one folder down.
    const fs::path folder = nodeResource.has_filename() ? nodeResource : nodeResource.parent_path();
    return COperationJournal(folder.parent_path().parent_path());
}

fs::path COperationJournal::GetNodeResourceFolder() const
{
    return m_dataFolder / "Courseware" / "NodeResource";
}

COperationJournal COperationJournal::OfCourse(ICourseContext& course)
{
    return OfNodeResource(course.GetNodeResourceFolder());
}

COperationJournal::CourseState COperationJournal::StateOf(ICourseContext& course)
{
    return {&course.GetDatabase(), course.GetTemplateName()};
}

COperationJournal::CEntry COperationJournal::BeginNewSections(CBookDatabase& database,
                                                              const CBookDatabase::CBatch& batch, bool withStage) const
{
    Intent intent;
    intent.kind = Kind::NewSections;
    intent.mark = NextOperationMark(database);
    intent.firstId = batch.HasBegun() ? database.GetNextNodeId() : -1;
    if (withStage)
        intent.stage = FreshFolderName(GetNodeResourceFolder(), StageTag);
    if (intent.mark < 0 || intent.firstId < 0 || !database.SetOperationMark(intent.mark))
        throw CRunException("数据库操作失败！\n" + database.GetLastError());
    return Begin(intent);
}

COperationJournal::CEntry COperationJournal::Begin(const Intent& intent) const
{
    static std::atomic<unsigned> counter{0};
    char name[96];
    snprintf(name, sizeof name, "%.*s%010lld-%d-%u%.*s", static_cast<int>(kEntryPrefix.size()), kEntryPrefix.data(),
             static_cast<long long>(std::time(nullptr)), static_cast<int>(::getpid()), counter.fetch_add(1),
             static_cast<int>(kEntrySuffix.size()), kEntrySuffix.data());
    const fs::path file = m_dataFolder / name;
    try {
        File::WriteWholeFile(file, Serialize(m_dataFolder, intent));
        // The entry's name is on the disk before the operation touches anything it would undo.
        File::FlushPath(m_dataFolder);
    } catch (const std::exception& error) {
        RethrowIfNoSpace(error, m_dataFolder);
        throw;
    }
    const int lock = LockEntry(file);
    if (lock < 0) {
        const int error = errno;
        ::unlink(file.c_str());
        throw File::CFileException(File::Errno(error), "无法写入文件 %s ！", file.c_str());
    }
    return CEntry(*this, file, intent, lock);
}

COperationJournal::CEntry::CEntry(const COperationJournal& journal, fs::path file, Intent intent, int lock)
    : m_dataFolder(journal.m_dataFolder),
      m_file(std::move(file)),
      m_intent(std::move(intent)),
      m_lock(lock)
{
}

COperationJournal::CEntry::CEntry(CEntry&& other) noexcept
    : m_dataFolder(std::move(other.m_dataFolder)),
      m_file(std::move(other.m_file)),
      m_intent(std::move(other.m_intent)),
      m_lock(std::exchange(other.m_lock, -1)),
      m_bCommitOnDisk(other.m_bCommitOnDisk)
{
}

COperationJournal::CEntry::~CEntry()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

bool COperationJournal::CEntry::Commit(const std::function<bool()>& commit)
{
    File::CDiskFlush flush;
    const fs::path nodeResource = COperationJournal(m_dataFolder).GetNodeResourceFolder();
    AddReachable(flush, nodeResource, m_intent);
    try {
        flush.Flush();
    } catch (const std::exception& error) {
        RethrowIfNoSpace(error, nodeResource);
        throw;
    }
    return commit();
}

bool COperationJournal::CEntry::Commit(CBookDatabase::CBatch& batch)
{
    try {
        // The connection flushed its folder before the commit returned: the settling need not.
        m_bCommitOnDisk = Commit([&] { return batch.Commit(); });
        return m_bCommitOnDisk;
    } catch (...) {
        batch.Rollback();
        throw;
    }
}

void COperationJournal::CEntry::CommitAndSettle(CBookDatabase::CBatch& batch, const CourseState& state)
{
    const fs::path nodeResource = COperationJournal(m_dataFolder).GetNodeResourceFolder();
    // The failure is taken as it stands before the settling, whose own reads of the database
    // would clear its reason.
    std::exception_ptr failure;
    try {
        if (!Commit(batch)) {
            if (state.database)
                ThrowDatabaseFailure(*state.database);
            throw CRunException("数据库操作失败！");
        }
    } catch (const CNoSpaceException&) {
        failure = std::current_exception();
    } catch (const std::exception& error) {
        failure = IsNoSpace(error) ? std::make_exception_ptr(CNoSpaceException(nodeResource)) : std::current_exception();
    }
    // A commit that went in though its flush failed leaves the course holding the operation.
    if (!Settle(state) && failure)
        std::rethrow_exception(failure);
}

bool COperationJournal::CEntry::Settle(const CourseState& state)
{
    if (m_lock < 0)
        return false;
    bool finished = false;
    if (SettleIntent(COperationJournal(m_dataFolder).GetNodeResourceFolder(), m_intent, state, &finished,
                     m_bCommitOnDisk)) {
        RemoveEntryFile(m_file);
        ::close(m_lock);
        m_lock = -1;
    }
    return finished;
}

bool COperationJournal::CEntry::Undo(const CourseState& state)
{
    if (m_lock < 0 || !Apply(COperationJournal(m_dataFolder).GetNodeResourceFolder(), m_intent, state, false, false))
        return false;
    RemoveEntryFile(m_file);
    ::close(m_lock);
    m_lock = -1;
    return true;
}

size_t COperationJournal::Recover(const CourseState& state, std::vector<fs::path>* unowned) const
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(m_dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > kEntryPrefix.size() + kEntrySuffix.size() && name.starts_with(kEntryPrefix) &&
            name.ends_with(kEntrySuffix))
            entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    const fs::path nodeResource = GetNodeResourceFolder();
    size_t settled = 0;
    bool unsettled = false;
    for (const fs::path& file : entries) {
        const int lock = LockEntry(file);
        if (lock < 0) {
            unsettled = unsettled || Exists(file);
            continue;
        }
        Intent intent;
        std::string text;
        try {
            text = File::ReadWholeFile(file);
        } catch (const std::exception&) {
        }
        if (!Parse(m_dataFolder, text, intent) || SettleIntent(nodeResource, intent, state, nullptr)) {
            RemoveEntryFile(file);
            ++settled;
        } else {
            // An entry that waits keeps its stage and backup folders for its own settling.
            unsettled = true;
        }
        ::close(lock);
    }
    if (unsettled)
        return settled;
    // An entry, a copy or a stage a kill cut short before it had its name.
    File::RemoveOrphanedTempFiles(m_dataFolder, false);
    File::RemoveOrphanedTempFiles(nodeResource.parent_path(), false);
    File::RemoveOrphanedTempFiles(nodeResource, false);
    // Leftovers no entry explains: hidden, so no composed site takes them, and never a teacher's.
    std::unordered_set<int> owned;
    const bool rowsKnown = state.database && RowIds(*state.database, owned);
    for (fs::directory_iterator it(nodeResource, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(std::string(".") + StageTag + "-")) {
            RemoveNoThrow(it->path());
        } else if (rowsKnown && name.size() > 10 && name.starts_with(".N") && name.ends_with(".deleting")) {
            // A delete of an older version moved the folder aside before its row went.
            const int id = CCourseFolder::SectionIdOfFolderName(name.substr(1, name.size() - 10));
            const fs::path folder = SectionFolder(nodeResource, id);
            if (id > 0 && owned.count(id) && !Exists(folder))
                File::TryRename(it->path(), folder);
            else
                RemoveNoThrow(it->path());
        } else if (const int id = CCourseFolder::SectionIdOfFolderName(name);
                   unowned && rowsKnown && id >= 0 && !owned.count(id)) {
            std::error_code kind;
            if (it->is_directory(kind) && !it->is_symlink(kind))
                unowned->push_back(it->path());
        }
    }
    for (fs::directory_iterator it(nodeResource.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(std::string(".") + BackupTag + "-"))
            RemoveNoThrow(it->path());
    return settled;
}

fs::path COperationJournal::FreshFolderName(const fs::path& parent, const std::string& tag)
{
    for (unsigned n = static_cast<unsigned>(::getpid());; ++n) {
        fs::path path = parent / ("." + tag + "-" + std::to_string(n));
        if (!Exists(path))
            return path;
    }
}
