#pragma once
// A folder tree becomes child sections: one section per accepted file (its content a copy of the
// file) and one per sub-folder (whose entries become its children). Runs as a worker task; the
// callback (the thread status box "导入目录") shows the current file and offers Cancel.
//
// The worker uses the course database of the section while the calling thread only dispatches
// its events: nothing else may use that database until Execute returns.

#include "coursestore/ImportReport.h"
#include "foundation/ThreadTask.h"

#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CNodeFile;

namespace Tamrovel {
class CWorkQueue;
}

class CImportFolderTask : public Tamrovel::CThreadTask {
public:
    // One entry of a folder as collected before sections are made.
    struct Entry {
        std::string title;  // the name without its last extension
        std::filesystem::path path;
        bool isFolder = false;
        std::time_t created = 0;  // seconds; the last change time where the file system keeps no birth time
        std::string name;         // the file name, the order among entries made in the same second
    };

    // Imports below the parent; true when the import ran to its end or was cancelled (what was
    // imported before a cancel stays). An entry that cannot be stored (a name CP936 cannot hold,
    // a title too long, a file that cannot be copied) is left out with everything below it and
    // the import goes on; at the end every entry left out is shown in one message ("提示") and
    // the result is false. An error that ends the import is shown ("错误") and gives false too.
    // callBack may be null.
    bool Execute(CNodeFile& parent, const std::filesystem::path& folder, std::string_view filter, int openType,
                 Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack);

    // ";"-separated patterns: "*.*" anywhere turns the filter off; "*.doc" keeps ".doc"; any
    // other piece (an empty one too) is kept as it stands.
    void SetFilter(std::string_view filter);
    // True when the filter is off or the extension (with its dot) equals a kept piece ignoring case.
    bool MatchFilter(std::string_view extension) const;
    // The accepted entries of the folder, oldest first (name order ignoring case among equal times).
    // The entries to import, in order; a folder or entry that cannot be read is recorded as skipped.
    std::vector<Entry> CollectEntries(const std::filesystem::path& folder);
    bool WasCancelled() const { return m_bCancelled; }
    // The entries the last run left out.
    const std::vector<SkippedImport>& GetSkipped() const { return m_skipped; }

private:
    struct PendingFile;
    class CCopyJobs;
    class CFolderLevel;

    // The import under the course's journal: one batch, committed at the end (also after a
    // failure, keeping what was imported), or rolled back for a full disk.
    void ImportJournaled(CNodeFile& parent, const std::filesystem::path& folder);
    // parentIsNew: the parent was made by this import and has no children yet.
    void ImportTree(CNodeFile& parent, const std::filesystem::path& folder, bool parentIsNew);
    // True when the entry's section stays in the course.
    bool ImportEntry(CNodeFile& parent, const Entry& entry);
    // A plain file's section, its folder and copy handed to the work queue, its row written when
    // it is finished.
    void StartFileCopy(CNodeFile& parent, Entry&& entry, CCopyJobs& jobs, std::deque<PendingFile>& pending);
    // The entry in the status box.
    void ShowEntry(const Entry& entry);
    // The entry's section below the parent; false (recorded as skipped) when it cannot be made.
    bool AddSection(CNodeFile& parent, const Entry& entry, std::unique_ptr<CNodeFile>& section);
    void Skip(const std::filesystem::path& path, const std::string& reason);
    // True (and remembered) once the user has cancelled.
    bool CheckCancel();

    std::vector<std::string> m_filters;
    bool m_bFilterActive = true;
    bool m_bResult = false;
    bool m_bCancelled = false;
    int m_nOpenType = 0;
    std::vector<SkippedImport> m_skipped;
    // The copies of plain files, while Execute runs.
    Tamrovel::CWorkQueue* m_pCopies = nullptr;
    // The Id of the next section made, while Execute runs.
    int m_nNextId = -1;
};
