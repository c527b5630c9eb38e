// ctest-labels: courseserver
// The copy of the server's node list that the job cannot write fails the job with its message:
// nothing is planned from a list that is not there whole.
#include "sync/mirroragent/SyncJob.h"

#include "foundation/tests/support/FileSizeLimit.h"
#include "serversession/tests/support/LoginServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

// Keeps what the job reports as failed and counts the tasks it plans.
class FailureLog : public IJobView, public ITaskListener, public ITaskTable {
public:
    void OnStarting() override {}
    void OnPlanning() override {}
    void OnPlanned() override {}
    void OnRunning() override {}
    void OnAllDone() override {}
    void OnFailed(const char* text) override { failures.push_back(text); }
    void TaskStarted(QueuedTask*) override {}
    void TaskProgress(QueuedTask*, long, long) override {}
    void TaskCompleted(QueuedTask*) override {}
    void TaskFailed(QueuedTask*, const char* text) override { failures.push_back(text); }
    void TaskCancelled(QueuedTask*) override {}
    void TaskAdded(QueuedTask*) override { ++added; }

    std::vector<std::string> failures;
    int added = 0;
};

TEST(SyncJobList, AServerListThatCannotBeWrittenFailsThePlan)
{
    CLoginServer server;
    const fs::path work = fs::temp_directory_path() / ("syncjoblist-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "tmp");
    const fs::path serverList = server.Server().DataDir() / "BookData" / "101" / "Data" / "DataBase" / "Book";
    fs::create_directories(serverList);
    // A list longer than the files this process may write below.
    std::ofstream(serverList / "NodeList.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\" Title=\"course\">"
        << std::string(4096, ' ') << "</Node></Book>";
    CLoginSession login(server.Url());
    login.OpenSession(CLoginServer::School);
    login.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
    login.EnterCourse(101);

    FailureLog log;
    {
        SyncJob job(&log, &log, 1, &log, &login, 101, work / "local", work / "tmp");
        Testing::CFileSizeLimit limit(1024);
        job.Start();
        job.Stop();
    }
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0], "写入临时文件失败！");
    EXPECT_EQ(log.added, 0);
    // Neither the short list nor its folder stays behind.
    EXPECT_TRUE(fs::is_empty(work / "tmp"));
    fs::remove_all(work);
}

}  // namespace
