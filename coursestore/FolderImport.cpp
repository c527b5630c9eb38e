#include "coursestore/FolderImport.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/ImportReport.h"
#include "coursestore/NodeFile.h"
#include "coursestore/OperationJournal.h"
#include "coursestore/StorableText.h"
#include "coursestore/UserPrompt.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/WorkQueue.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

// What one call tells of an entry without following a link: its kind and its creation time in
// seconds (the last change time where the file system keeps no birth time).
struct EntryFacts {
    bool valid = false;
    bool isFolder = false;
    bool isFile = false;
    std::time_t created = 0;
};

EntryFacts StatEntry(const fs::path& path)
{
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_CTIME, &info) != 0)
        return {};
    const std::time_t created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    return {true, S_ISDIR(info.stx_mode), S_ISREG(info.stx_mode), created};
}

// A title holds no control characters: a TAB or a line end of a file name reads as a blank.
std::string TitleOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return Tamrovel::ControlCharactersAsBlanks(dot == std::string::npos ? name : name.substr(0, dot));
}

// A "<page>.files" folder beside its page "<page>.htm" or "<page>.html" belongs to that page.
bool IsPageCompanion(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    if (name.size() <= 6 || Tamrovel::ToLowerAscii(name.substr(name.size() - 6)) != ".files")
        return false;
    const std::string page = name.substr(0, name.size() - 6);
    const fs::path parent = folder.parent_path();
    return Tamrovel::File::IsFile(parent / (page + ".htm")) || Tamrovel::File::IsFile(parent / (page + ".html"));
}

}  // namespace

bool CImportFolderTask::Execute(CNodeFile& parent, const fs::path& folder, std::string_view filter, int openType,
                                Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    SetFilter(filter);
    m_nOpenType = openType;
    m_bResult = false;
    m_bCancelled = false;
    m_skipped.clear();
    IUserPrompt* prompt = parent.GetCourse().GetPrompt();
    Run(
        [&](CThreadTask&) {
            try {
                ImportJournaled(parent, folder);
                m_bResult = m_skipped.empty();
                if (!m_skipped.empty() && prompt)
                    prompt->ShowMessage(FormatSkippedImports(m_skipped), "提示", Tamrovel::MessageIcon::Warning);
            } catch (const Tamrovel::CException& error) {
                if (prompt)
                    prompt->ShowMessage(error.what(), "错误", Tamrovel::MessageIcon::Error);
                m_bResult = false;
            }
            return true;
        },
        callBack);
    return m_bResult;
}

void CImportFolderTask::ImportJournaled(CNodeFile& parent, const fs::path& folder)
{
    const COperationJournal journal = COperationJournal::OfCourse(parent.GetCourse());
    const COperationJournal::CourseState state = COperationJournal::StateOf(parent.GetCourse());
    journal.Recover(state);
    CBookDatabase& database = parent.GetDatabase();
    CBookDatabase::CBatch batch(database);
    // The folders of new sections are made before their rows, under Ids that only the batch keeps
    // from other programs; the journal names them from the first on, so that a kill before the
    // batch commits leaves none of them.
    COperationJournal::CEntry entry = journal.BeginNewSections(database, batch, false);
    m_nNextId = entry.GetIntent().firstId;
    Tamrovel::CWorkQueue copies(Tamrovel::CWorkQueue::FileJobThreads());
    m_pCopies = &copies;
    // The copies under way end before the journal settles what they made.
    const auto stopCopies = [&] {
        m_pCopies = nullptr;
        try {
            copies.Finish();
        } catch (...) {
        }
    };
    try {
        ImportTree(parent, folder, false);
    } catch (const CNoSpaceException&) {
        stopCopies();
        // A full disk keeps nothing of the import: its rows and its folders go. The teacher is
        // told of the course's section folder, which stays, rather than of a new one that went.
        batch.Rollback();
        entry.Settle(state);
        throw CNoSpaceException(journal.GetNodeResourceFolder());
    } catch (...) {
        stopCopies();
        // The sections imported before the failure stay, as their files do; the failure is told.
        try {
            entry.CommitAndSettle(batch, state);
        } catch (...) {
        }
        throw;
    }
    m_pCopies = nullptr;
    // Entries left out are no failure of the batch: the sections made stay.
    entry.CommitAndSettle(batch, state);
}

void CImportFolderTask::SetFilter(std::string_view filter)
{
    m_filters.clear();
    m_bFilterActive = true;
    std::vector<std::string> pieces;
    Tamrovel::SplitToStringArray(filter, pieces, ';');
    for (auto& piece : pieces) {
        if (piece == "*.*")
            m_bFilterActive = false;
        else if (piece.rfind("*.", 0) == 0)
            m_filters.push_back(piece.substr(1));
        else
            m_filters.push_back(piece);
    }
}

bool CImportFolderTask::MatchFilter(std::string_view extension) const
{
    if (!m_bFilterActive)
        return true;
    return std::any_of(m_filters.begin(), m_filters.end(),
                       [&](const std::string& piece) { return Tamrovel::EqualsNoCase(piece, extension); });
}

std::vector<CImportFolderTask::Entry> CImportFolderTask::CollectEntries(const fs::path& folder)
{
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (Tamrovel::File::IsHiddenName(name))
            continue;
        const EntryFacts facts = StatEntry(it->path());
        if (!facts.valid) {
            Skip(it->path(), "无法读取该文件的信息。");
            continue;
        }
        if (facts.isFolder) {
            if (IsPageCompanion(it->path()))
                continue;
        } else if (!facts.isFile || !MatchFilter(it->path().extension().string())) {
            continue;
        }
        entries.push_back({TitleOf(name), it->path(), facts.isFolder, facts.created, name});
    }
    if (ec)
        Skip(folder, "无法读取该文件夹：" + ec.message());
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.created != b.created)
            return a.created < b.created;
        return Tamrovel::LessNoCase(a.name, b.name);
    });
    return entries;
}

// A plain file's section whose folder and copy are made on the work queue; its row is written
// once they are.
struct CImportFolderTask::PendingFile {
    Entry entry;
    std::shared_ptr<CNodeFile::CNewFileSection> section;
    std::shared_future<void> made;
};

// Copies handed to the work queue a few at a time: a hand-over between threads costs about what
// a small copy does. Where the import may run on one processor only, a copy thread would only take
// turns with the import's own, so the copies are made at once, on the import's thread.
class CImportFolderTask::CCopyJobs {
public:
    explicit CCopyJobs(Tamrovel::CWorkQueue& queue)
        : m_queue(queue),
          m_bAtOnce(Tamrovel::CWorkQueue::FileJobThreads() == 1)
    {
    }
    // Ready once the copy is done.
    std::shared_future<void> Add(std::shared_ptr<CNodeFile::CNewFileSection> copy)
    {
        if (m_bAtOnce) {
            copy->Make();
            if (!m_made.valid()) {
                std::promise<void> made;
                made.set_value();
                m_made = made.get_future().share();
            }
            return m_made;
        }
        if (!m_done) {
            m_done = std::make_shared<std::promise<void>>();
            m_copied = m_done->get_future().share();
        }
        m_copies.push_back(std::move(copy));
        const std::shared_future<void> copied = m_copied;
        if (m_copies.size() == kCopiesPerJob)
            Send();
        return copied;
    }
    // Hands over the copies not yet sent.
    void Send()
    {
        if (m_copies.empty())
            return;
        m_queue.Add([copies = std::move(m_copies), done = std::move(m_done)]() mutable {
            for (const auto& copy : copies)
                copy->Make();
            // The import's thread keeps the last hold on each section, so a folder left unused
            // goes before that thread makes the next one.
            copies.clear();
            done->set_value();
        });
        m_copies.clear();
        m_done.reset();
    }

private:
    static constexpr size_t kCopiesPerJob = 8;
    Tamrovel::CWorkQueue& m_queue;
    const bool m_bAtOnce;
    // Ready from the start, for the copies made at once.
    std::shared_future<void> m_made;
    std::vector<std::shared_ptr<CNodeFile::CNewFileSection>> m_copies;
    std::shared_ptr<std::promise<void>> m_done;
    std::shared_future<void> m_copied;
};

// The import of one folder below its section. Files are copied on the work queue while the next
// entries are looked at; each is finished in order, so the rows, the sections left out and the
// titles given free are those of a copy made at once. A file is shown when it is finished: its
// folder is there by then. Rows of finished copies are written a few at a time, after one look at
// the siblings' highest Index, and before anything else is done to the parent.
class CImportFolderTask::CFolderLevel {
public:
    CFolderLevel(CImportFolderTask& task, CNodeFile& parent, bool parentIsNew)
        : m_task(task),
          m_parent(parent),
          m_jobs(*task.m_pCopies)
    {
        // Nothing else writes the course while the import runs, so the parent's titles are read
        // once and kept up to date here rather than asked of the database for every entry.
        if (parentIsNew)
            return;
        CNodeFileList children;
        parent.GetChildren(children);
        for (const auto& child : children)
            m_titles.insert(child->GetTitle());
    }

    void Import(const fs::path& folder)
    {
        try {
            for (Entry& entry : m_task.CollectEntries(folder))
                if (!ImportOne(std::move(entry)))
                    break;
            FinishAll();
        } catch (const CNoSpaceException&) {
            // Nothing of the import stays: its batch is rolled back.
            m_pending.clear();
            m_finished.clear();
            throw;
        } catch (...) {
            // What stays after a failure is whole: a copy under way has no row yet, and its folder
            // goes with it; the files shown keep their sections.
            m_pending.clear();
            try {
                StoreFinished();
            } catch (...) {
                m_finished.clear();
            }
            throw;
        }
    }

private:
    // False once the import is cancelled.
    bool ImportOne(Entry&& entry)
    {
        if (m_task.CheckCancel())
            return false;
        // A title taken by a file still being copied is free again should that copy fail.
        if (m_titles.count(entry.title) && IsPending(entry.title))
            FinishAll();
        const bool titleFree = m_titles.insert(entry.title).second;
        if (titleFree && !entry.isFolder && CNodeFile::CFileCopy::IsPlainFile(entry.path)) {
            m_task.StartFileCopy(m_parent, std::move(entry), m_jobs, m_pending);
            if (m_pending.size() >= kMostPending)
                FinishOldest();
            return true;
        }
        // What is imported at once, or left out, comes after the copies before it.
        FinishAll();
        if (m_task.CheckCancel())
            return false;
        m_task.ShowEntry(entry);
        // Listed with the other entries left out, at the end, instead of one box each.
        if (!titleFree) {
            m_task.Skip(entry.path, Tamrovel::FormatText("已有名为%s的节点存在，该文件导入失败！",
                                                         Tamrovel::ShowableText(entry.title).c_str()));
            return true;
        }
        if (!m_task.ImportEntry(m_parent, entry))
            m_titles.erase(entry.title);
        return !m_task.m_bCancelled;
    }

    bool IsPending(const std::string& title) const
    {
        const auto named = [&](const PendingFile& file) { return file.entry.title == title; };
        return std::any_of(m_pending.begin(), m_pending.end(), named) ||
               std::any_of(m_finished.begin(), m_finished.end(), named);
    }

    void FinishOldest()
    {
        m_jobs.Send();
        PendingFile file = std::move(m_pending.front());
        m_pending.pop_front();
        file.made.get();
        // What was not shown before a cancel goes with its folder.
        if (m_task.CheckCancel())
            return;
        m_task.ShowEntry(file.entry);
        if (!file.section->IsMade()) {
            StoreFinished();
            StoreOne(file);
            return;
        }
        m_finished.push_back(std::move(file));
        if (m_finished.size() == CBookDatabase::RowsPerInsert)
            StoreFinished();
    }

    void FinishAll()
    {
        while (!m_pending.empty())
            FinishOldest();
        StoreFinished();
    }

    // A copy that failed: its failure is recorded (a full disk ends the import).
    void StoreOne(PendingFile& file)
    {
        try {
            if (file.section->Store())
                return;
            if (m_parent.GetDatabase().LastFailedForSpace())
                ThrowDatabaseFailure(m_parent.GetDatabase());
            m_task.Skip(file.entry.path, WhyNotAdded(file.entry.title, m_parent.GetDatabase().GetLastError()));
        } catch (const CNoSpaceException&) {
            throw;
        } catch (const Tamrovel::CException& error) {
            m_task.Skip(file.entry.path, error.what());
        }
        m_titles.erase(file.entry.title);
    }

    void StoreFinished()
    {
        std::vector<CNodeFile::CNewFileSection*> sections;
        for (const PendingFile& file : m_finished)
            sections.push_back(file.section.get());
        CBookDatabase& database = m_parent.GetDatabase();
        for (size_t stored = 0; stored < m_finished.size();) {
            stored += CNodeFile::CNewFileSection::StoreAll({sections.begin() + stored, sections.end()});
            if (stored == m_finished.size())
                break;
            if (database.LastFailedForSpace())
                ThrowDatabaseFailure(database);
            const Entry& refused = m_finished[stored++].entry;
            m_task.Skip(refused.path, WhyNotAdded(refused.title, database.GetLastError()));
            m_titles.erase(refused.title);
        }
        m_finished.clear();
    }

    static constexpr size_t kMostPending = 64;
    CImportFolderTask& m_task;
    CNodeFile& m_parent;
    std::set<std::string> m_titles;
    CCopyJobs m_jobs;
    std::deque<PendingFile> m_pending;
    std::vector<PendingFile> m_finished;
};

void CImportFolderTask::ImportTree(CNodeFile& parent, const fs::path& folder, bool parentIsNew)
{
    if (CheckCancel())
        return;
    CFolderLevel level(*this, parent, parentIsNew);
    level.Import(folder);
}

void CImportFolderTask::StartFileCopy(CNodeFile& parent, Entry&& entry, CCopyJobs& jobs, std::deque<PendingFile>& pending)
{
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.nOpenType = m_nOpenType;
    param.strOutsideFile = entry.path.string();
    auto section = std::make_shared<CNodeFile::CNewFileSection>(parent, m_nNextId++, entry.title, param);
    PendingFile file{std::move(entry), std::move(section), {}};
    file.made = jobs.Add(file.section);
    pending.push_back(std::move(file));
}

void CImportFolderTask::ShowEntry(const Entry& entry)
{
    // The text is made only for a status box that shows it.
    if (m_pCallBack)
        ShowStatus("正在导入\n" + Tamrovel::CompactPath(Tamrovel::ShowableText(entry.path.string()), 50, '/'));
}

bool CImportFolderTask::AddSection(CNodeFile& parent, const Entry& entry, std::unique_ptr<CNodeFile>& section)
{
    try {
        section = std::make_unique<CNodeFile>(parent.AddChild(entry.title));
        m_nNextId = std::max(m_nNextId, section->GetId() + 1);
        return true;
    } catch (const CNoSpaceException&) {
        throw;
    } catch (const Tamrovel::CException& error) {
        const std::string reason = parent.GetDatabase().GetLastError();
        Skip(entry.path, WhyNotAdded(entry.title, reason.empty() ? error.what() : reason));
        return false;
    }
}

bool CImportFolderTask::ImportEntry(CNodeFile& parent, const Entry& entry)
{
    std::unique_ptr<CNodeFile> child;
    if (!AddSection(parent, entry, child))
        return false;
    if (entry.isFolder) {
        ImportTree(*child, entry.path, true);
        return true;
    }
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.nOpenType = m_nOpenType;
    param.strOutsideFile = entry.path.string();
    try {
        child->CreateContent(param);
    } catch (const CNoSpaceException&) {
        throw;
    } catch (const Tamrovel::CException& error) {
        // A section without the file it stands for would look imported; it goes with the file.
        child->Delete();
        Skip(entry.path, error.what());
        return false;
    }
    return true;
}

void CImportFolderTask::Skip(const fs::path& path, const std::string& reason)
{
    m_skipped.push_back({Tamrovel::ShowableText(path.string()), reason});
}

bool CImportFolderTask::CheckCancel()
{
    if (IsCancelled())
        m_bCancelled = true;
    return m_bCancelled;
}
