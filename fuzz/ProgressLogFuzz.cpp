// CourseMirror's Progress.txt as a killed run or a hand edit may leave it: a line resumes a task
// only at a position inside its file, and the positions the job writes read back as they were.
#include "FuzzKit.h"

#include "sync/coursemirror/FolderMirrorJob.h"

using namespace Tamrovel;

namespace {

struct Job {
    CCourseMgrSession session{"http://127.0.0.1:9/"};
    // The job is never started: it needs no view, listener or task table.
    FolderMirrorJob job{nullptr, nullptr, 0, nullptr, &session, Fuzz::Scratch().string()};
    std::vector<MirrorFileTask*> tasks;

    Job()
    {
        struct File {
            const char* remotePath;
            long size;
            long time;
            long kind;
        };
        for (const File& file : {File{"\\资料\\大.bin", 150000, 3000000, MirrorFileTask::KindTransfer},
                                 File{"\\index.htm", 70000, 1700000000, MirrorFileTask::KindTransfer},
                                 File{"\\Old", 0, 0, MirrorFileTask::KindDelete}}) {
            auto* task = new MirrorFileTask(session);
            task->remotePath = file.remotePath;
            task->localPath = file.kind == MirrorFileTask::KindDelete ? "" : "local";
            task->size = file.size;
            task->lastWriteTime = file.time;
            task->kind = file.kind;
            job.AddTask(task, -1, Sync::StateNotStarted);
            tasks.push_back(task);
        }
    }

    std::vector<long> Positions() const
    {
        std::vector<long> positions;
        for (const MirrorFileTask* task : tasks)
            positions.push_back(task->position);
        return positions;
    }

    void Rewind()
    {
        for (MirrorFileTask* task : tasks)
            task->position = 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Job job;
    job.Rewind();
    const auto log = Fuzz::WriteScratch("Progress.txt", Fuzz::Bytes(data, size));
    job.job.ReadProgressLog(log);
    const std::vector<long> positions = job.Positions();
    for (const MirrorFileTask* task : job.tasks)
        Fuzz::Check(task->position == 0 || (task->position > 0 && task->position < task->size),
                    "a task resumes inside its file");

    for (long id = 0; id < job.job.TaskCount(); ++id)
        job.job.GetTask(id)->progress = job.tasks[static_cast<size_t>(id)]->position > 0 ? 50 : 0;
    job.job.WriteProgressLog(log);
    job.Rewind();
    job.job.ReadProgressLog(log);
    Fuzz::Check(job.Positions() == positions, "written positions read back");
    return 0;
}
