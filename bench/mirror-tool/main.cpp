// bench-mirror SERVER-URL COURSE-ID NAME TEACHER SITE-FOLDER
// Mirrors the site folder into the course's folder on the course server as CourseMirror does
// (course check, course session, the folder mirror job, four files at a time) without windows.
// Exit status 0 when every task completed.
#include "sync/coursemirror/FolderMirrorJob.h"

#include "coursestore/CourseMgrClient.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Waiter is passed as the job's view, task listener and task table all at once, and turns the
// first report of completion or failure into a result that main's thread waits for.
class Waiter : public Tamrovel::Sync::IJobView, public Tamrovel::Sync::ITaskListener, public IMirrorTaskTable {
public:
    void OnStarting() override {}
    void OnPlanning() override {}
    void OnPlanned() override {}
    void OnRunning() override {}
    // An empty failure text is what main reads as success.
    void OnAllDone() override { End(""); }
    void OnFailed(const char* text) override { End(text); }
    void TaskStarted(Tamrovel::Sync::QueuedTask*) override {}
    void TaskProgress(Tamrovel::Sync::QueuedTask*, long, long) override {}
    void TaskCompleted(Tamrovel::Sync::QueuedTask*) override {}
    // A null text still counts as a failure, with a fixed message, so a failed task can never look
    // like success.
    void TaskFailed(Tamrovel::Sync::QueuedTask*, const char* text) override { End(text ? text : "task failed"); }
    void TaskCancelled(Tamrovel::Sync::QueuedTask*) override {}
    void TaskAdded(long, const std::string&, const std::string&, long) override {}

    std::string Wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate also covers End running before Wait starts, and wakeups that come without
        // a change.
        m_changed.wait(lock, [this] { return m_ended; });
        return m_failure;
    }

private:
    void End(const std::string& failure)
    {
        {
            std::lock_guard lock(m_mutex);
            // Only the first report counts: later failures, or a completion after a failure, leave
            // m_failure unchanged.
            if (m_ended)
                return;
            m_ended = true;
            m_failure = failure;
        }
        // Notifying after the lock is released lets the woken thread take it at once.
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::string m_failure;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench-mirror SERVER-URL COURSE-ID NAME TEACHER SITE-FOLDER\n");
        return 2;
    }
    try {
        CourseInfo course{std::atol(argv[2]), argv[3], argv[4]};
        CCourseMgrClient client;
        client.SetServerURL(argv[1]);
        client.SetSettingsFile("/nonexistent/AppInfo.ini");
        client.CheckCourseInfo(course, CCourseMgrClient::CheckAtOpen, -1, -1, -1.0);
        CCourseMgrSession session(argv[1]);
        session.GetCourseSessionId(course);
        Waiter waiter;
        FolderMirrorJob job(&waiter, &waiter, 0, &waiter, &session, argv[5]);
        job.Start();
        // This blocks until the job reports all done or its first failure; the job is stopped only
        // after that.
        const std::string failure = waiter.Wait();
        job.Stop();
        if (!failure.empty()) {
            std::fprintf(stderr, "bench-mirror: %s\n", failure.c_str());
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench-mirror: %s\n", failure.what());
        return 1;
    }
    return 0;
}
