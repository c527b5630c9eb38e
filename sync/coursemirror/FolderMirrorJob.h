#pragma once
// CourseMirror's job: makes the course's site folder on the server a copy of the local site
// folder. Planning walks the local tree (subfolders first) and compares each folder's files with
// the server's listing: a file the server lacks or holds with another size or time becomes an
// upload task, a server file or folder the local folder lacks a delete task. Up to four tasks run
// at once.
//
// Progress.txt (CP936, lines ending CR CR LF, written through a temporary file) keeps the
// position of every partly sent file when the user stops the job; the next run applies it after
// planning.

#include "sync/coursemirror/CourseMgrSession.h"
#include "sync/coursemirror/MirrorFileTask.h"
#include "sync/taskqueue/TaskQueue.h"

#include <filesystem>
#include <functional>
#include <string>

class IMirrorTaskTable {
public:
    virtual void TaskAdded(long taskId, const std::string& localPath, const std::string& remotePath, long kind) = 0;

protected:
    ~IMirrorTaskTable() = default;
};

class FolderMirrorJob : public Tamrovel::Sync::TaskQueue {
public:
    FolderMirrorJob(Tamrovel::Sync::IJobView* jobView, Tamrovel::Sync::ITaskListener* taskListener, long value,
                    IMirrorTaskTable* taskTable, CCourseMgrSession* jobSession, std::string site);
    ~FolderMirrorJob() override;

    // Progress.txt of a site folder.
    static std::filesystem::path ProgressLogPath(const std::string& siteFolder);

    // The lines of the partly sent files (1 to 99 per cent) into the file, replacing it whole.
    // Throws CFileException when it cannot be written.
    void WriteProgressLog(const std::filesystem::path& path);
    // Applies the file's lines to the tasks: each task takes the first line of its path.
    void ReadProgressLog(const std::filesystem::path& path);
    // Stop, with Progress.txt written from the tasks once no worker runs and before they are
    // discarded. Returns the text of a failed write ("" when written).
    std::string StopAndWriteProgressLog(const std::filesystem::path& path, const std::function<void()>& pump = {});

    // The pause after a failed piece given to every new task (tests shorten it).
    std::chrono::milliseconds pieceRetryPause{1000};

    IMirrorTaskTable* table;
    CCourseMgrSession* session;
    std::string siteFolder;

protected:
    void OnTaskAdded(Tamrovel::Sync::QueuedTask* task) override;
    void Plan() override;
    void OnStopped() override;

private:
    void Walk(CCourseMgrSession& walkSession, const std::filesystem::path& localFolder, const std::string& remotePath);
    MirrorFileTask* WorkOf(long id) const;

    std::filesystem::path m_pendingLogPath;
    std::string m_strLogFailure;
};
