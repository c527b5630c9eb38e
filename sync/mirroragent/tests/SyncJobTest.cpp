// ctest-labels: courseserver
// A classroom package sent to tools/courseserver by the job and fetched back into an empty one:
// Chinese names, empty files and 65537-byte files arrive byte-identical, attributes included. An
// upload cut mid-file never ends all done, its node's time stays off the server, and the next
// job finishes it byte for byte even when the server lists the half file as whole. What killed
// runs left is cleared when a job plans. A download killed after its first node leaves the
// package's node list as it was and the node in the list's log, which the next job reads back
// (a torn last line left out) and so does not fetch that node again.
#include "sync/mirroragent/SyncJob.h"

#include "serversession/tests/support/LoginServer.h"

#include "foundation/AtomicFile.h"
#include "foundation/Text.h"
#include "foundation/tests/support/KilledWriter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

class JobRecorder : public IJobView, public ITaskListener, public ITaskTable {
public:
    void OnStarting() override {}
    void OnPlanning() override {}
    void OnPlanned() override {}
    void OnRunning() override {}
    void OnAllDone() override { Set(allDone); }
    void OnFailed(const char* text) override
    {
        std::lock_guard guard(m_lock);
        failures.push_back(text);
        m_changed.notify_all();
    }
    void TaskStarted(QueuedTask*) override {}
    void TaskProgress(QueuedTask*, long, long) override {}
    void TaskCompleted(QueuedTask*) override { Set(completed); }
    void TaskFailed(QueuedTask*, const char* text) override
    {
        std::lock_guard guard(m_lock);
        failures.push_back(text);
        m_changed.notify_all();
    }
    void TaskCancelled(QueuedTask*) override {}
    void TaskAdded(QueuedTask*) override { ++added; }

    // The job's end, also one with tasks that failed for good.
    bool WaitSettled()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return allDone > 0; });
    }

    bool WaitAllDone()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return allDone > 0 || !failures.empty(); }) &&
               allDone > 0;
    }

    int allDone = 0, completed = 0, added = 0;
    std::vector<std::string> failures;

private:
    void Set(int& counter)
    {
        std::lock_guard guard(m_lock);
        ++counter;
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
};

void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kEmptyList = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\" Title=\"课程\"/></Book>";

class SyncJobTest : public ::testing::Test {
protected:
    SyncJobTest() : login(server.Url()), work(fs::temp_directory_path() / ("syncjob-" + std::to_string(::getpid())))
    {
        fs::remove_all(work);
        fs::create_directories(work / "tmp");
        WriteAll(ServerCourse() / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);
        login.OpenSession(CLoginServer::School);
        login.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
        login.EnterCourse(101);
        big.resize(65537);
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 31 + 7);
    }
    ~SyncJobTest() override { fs::remove_all(work); }

    fs::path ServerCourse() { return server.Server().DataDir() / "BookData" / "101"; }

    void MakePackage(const fs::path& package)
    {
        const fs::path data = package / "Data" / "DataBase" / "Book";
        const fs::path res = package / "Data" / "Courseware" / "Book";
        WriteAll(data / "NodeList.xml",
                 ToCp936("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\" Title=\"课程\">"
                         "<Node Id=\"5\" Title=\"第一章\" ContentSize=\"65540\" TimeLastModified=\"50\">"
                         "<Node Id=\"6\" Title=\"第一节 概述\" Keywords=\"力学\" TimeLastModified=\"50\"/></Node>"
                         "</Node></Book>"));
        WriteAll(data / "5.xml", "<html><body>一</body></html>");
        WriteAll(res / "5" / "讲义 全文.bin", big);
        WriteAll(res / "5" / "空.txt", "");
        WriteAll(res / "6" / "图片" / "图一.png", "png");
    }

    bool RunJob(long direction, const fs::path& package, JobRecorder& recorder)
    {
        SyncJob job(&recorder, &recorder, direction, &recorder, &login, 101, package, work / "tmp");
        job.transferRetryPause = std::chrono::milliseconds(0);
        job.SetRetryPause(std::chrono::milliseconds(0), std::chrono::milliseconds(10));
        job.Start();
        const bool done = recorder.WaitAllDone();
        job.Stop();
        return done;
    }

    // A job run to its end, also one with tasks that failed for good: their count, -1 when the
    // job did not end.
    long RunToEnd(long direction, const fs::path& package, JobRecorder& recorder)
    {
        SyncJob job(&recorder, &recorder, direction, &recorder, &login, 101, package, work / "tmp");
        job.transferRetryPause = std::chrono::milliseconds(0);
        job.SetRetryPause(std::chrono::milliseconds(0), std::chrono::milliseconds(10));
        job.Start();
        const long givenUp = recorder.WaitSettled() ? job.GivenUpCount() : -1;
        job.Stop();
        return givenUp;
    }

    CLoginServer server;
    CLoginSession login;
    fs::path work;
    std::string big;
};

TEST_F(SyncJobTest, UploadThenDownloadKeepsEveryByte)
{
    MakePackage(work / "local");
    JobRecorder up;
    ASSERT_TRUE(RunJob(0, work / "local", up)) << (up.failures.empty() ? "" : up.failures[0]);
    EXPECT_EQ(up.added, 2);
    EXPECT_EQ(up.completed, 2);
    const fs::path serverRes = ServerCourse() / "Data" / "Courseware" / "Book";
    EXPECT_EQ(ReadAll(serverRes / "5" / "讲义 全文.bin"), big);
    EXPECT_EQ(fs::file_size(serverRes / "5" / "空.txt"), 0u);
    EXPECT_EQ(ReadAll(serverRes / "6" / "图片" / "图一.png"), "png");
    EXPECT_EQ(ReadAll(ServerCourse() / "Data" / "DataBase" / "Book" / "5.xml"), "<html><body>一</body></html>");
    const std::string serverList = FromCp936(ReadAll(ServerCourse() / "Data" / "DataBase" / "Book" / "NodeList.xml"));
    EXPECT_NE(serverList.find("第一节 概述"), std::string::npos);
    EXPECT_NE(serverList.find("力学"), std::string::npos);
    // The per-run copy of the server's node list is gone.
    EXPECT_TRUE(fs::is_empty(work / "tmp"));

    // Into an empty package: the same nodes and files come back.
    WriteAll(work / "copy" / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);
    JobRecorder down;
    ASSERT_TRUE(RunJob(1, work / "copy", down)) << (down.failures.empty() ? "" : down.failures[0]);
    const fs::path copyRes = work / "copy" / "Data" / "Courseware" / "Book";
    EXPECT_EQ(ReadAll(copyRes / "5" / "讲义 全文.bin"), big);
    EXPECT_TRUE(fs::exists(copyRes / "5" / "空.txt"));
    EXPECT_EQ(ReadAll(copyRes / "6" / "图片" / "图一.png"), "png");
    const std::string copyList = FromCp936(ReadAll(work / "copy" / "Data" / "DataBase" / "Book" / "NodeList.xml"));
    EXPECT_NE(copyList.find("力学"), std::string::npos);

    // Nothing changed since: a second upload plans tasks that are done from the start.
    JobRecorder again;
    ASSERT_TRUE(RunJob(0, work / "local", again));
    EXPECT_EQ(again.completed, 0);
}

TEST_F(SyncJobTest, HostileServerFileListFailsTheNodeAndTouchesNothingOutside)
{
    MakePackage(work / "local");
    // The server's copy of node 5 names a file of another node.
    WriteAll(ServerCourse() / "Data" / "DataBase" / "Book" / "NodeList.xml",
             ToCp936("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\" Title=\"课程\">"
                     "<Node Id=\"5\" Title=\"第一章\" TimeLastModified=\"99\"/></Node></Book>"));
    WriteAll(work / "outside.txt", "keep");
    // A name that the server's listing turns into "5\..\..\..\..\..\outside.txt".
    WriteAll(ServerCourse() / "Data" / "Courseware" / "Book" / "5" / "..\\..\\..\\..\\..\\outside.txt", "evil");
    JobRecorder down;
    SyncJob job(&down, &down, 1, &down, &login, 101, work / "local", work / "tmp");
    job.SetRetryPause(std::chrono::milliseconds(0), std::chrono::milliseconds(10));
    job.maxRetries = 0;
    job.Start();
    // The name is refused alone, for good: the job ends by itself.
    EXPECT_TRUE(down.WaitSettled());
    EXPECT_EQ(job.GivenUpCount(), 1);
    job.Stop();
    ASSERT_FALSE(down.failures.empty());
    EXPECT_NE(down.failures[0].find("outside.txt"), std::string::npos) << down.failures[0];
    EXPECT_EQ(ReadAll(work / "outside.txt"), "keep");
}

TEST_F(SyncJobTest, AnUploadCutMidFileNeverEndsDoneAndTheNextJobFinishesItWhateverTheServerLists)
{
    MakePackage(work / "local");
    std::string bytes(5 * 65536 + 3, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 5 + i / 1000);
    const fs::path localFile = work / "local" / "Data" / "Courseware" / "Book" / "5" / "讲义 全文.bin";
    WriteAll(localFile, bytes);
    const fs::path cut = server.Server().DataDir() / "BookData" / "CutAt.txt";
    WriteAll(cut, "200000");
    const fs::path serverList = ServerCourse() / "Data" / "DataBase" / "Book" / "NodeList.xml";
    {
        JobRecorder first;
        SyncJob job(&first, &first, 0, &first, &login, 101, work / "local", work / "tmp");
        job.transferRetryPause = std::chrono::milliseconds(0);
        job.SetRetryPause(std::chrono::milliseconds(0), std::chrono::milliseconds(10));
        job.maxRetries = 0;
        job.Start();
        EXPECT_FALSE(first.WaitAllDone());
        job.Stop();
        EXPECT_EQ(first.allDone, 0);
    }
    // The node's time never reached the server: its files are not all there.
    EXPECT_EQ(FromCp936(ReadAll(serverList)).find("TimeLastModified=\"50\""), std::string::npos);
    const std::string record = ReadAll(SyncJob::RecordPath(work / "local"));
    EXPECT_NE(record.find("Node,0,5"), std::string::npos) << record;
    EXPECT_NE(record.find("Upload,2,196608,"), std::string::npos) << record;

    // A server that writes in place would list the half file with its whole size and time.
    const fs::path serverFile = ServerCourse() / "Data" / "Courseware" / "Book" / "5" / "讲义 全文.bin";
    WriteAll(serverFile, std::string(bytes.size(), '\0'));
    fs::last_write_time(serverFile, fs::last_write_time(localFile));
    fs::remove(cut);
    JobRecorder second;
    ASSERT_TRUE(RunJob(0, work / "local", second)) << (second.failures.empty() ? "" : second.failures[0]);
    EXPECT_TRUE(ReadAll(serverFile) == bytes);
    EXPECT_NE(FromCp936(ReadAll(serverList)).find("TimeLastModified=\"50\""), std::string::npos);
    EXPECT_EQ(ReadAll(SyncJob::RecordPath(work / "local")), "");
}

// The name of the finding in a section's folder on the server: "5\" and bytes that no GB2312 text
// holds. An upload deletes that file by the bytes the server listed; a download has no name for it
// here and refuses it alone, shown escaped, while the section's other files arrive; a local name
// the server cannot hold is refused alone the same way. A section so refused fails for good: the
// job ends rather than trying it again.
TEST_F(SyncJobTest, NamesOneSideCannotHoldAreDeletedByTheBytesListedOrRefusedAlone)
{
    const std::string listed = "\xFF\xFE\x80\xA1"
                               "bad.bin";
    const fs::path serverRes = ServerCourse() / "Data" / "Courseware" / "Book";
    const fs::path localRes = work / "local" / "Data" / "Courseware" / "Book";
    MakePackage(work / "local");
    JobRecorder first;
    ASSERT_TRUE(RunJob(0, work / "local", first)) << (first.failures.empty() ? "" : first.failures[0]);

    WriteAll(serverRes / "5" / listed, "on the server");
    const fs::path localList = work / "local" / "Data" / "DataBase" / "Book" / "NodeList.xml";
    std::string nodes = ReadAll(localList);
    const std::string older = "TimeLastModified=\"50\"";
    const size_t time = nodes.find(older);
    ASSERT_NE(time, std::string::npos);
    nodes.replace(time, older.size(), "TimeLastModified=\"60\"");
    WriteAll(localList, nodes);
    WriteAll(localRes / "5" / "新.txt", "new");
    WriteAll(localRes / "5" / "笑😀.txt", "emoji");
    JobRecorder up;
    ASSERT_EQ(RunToEnd(0, work / "local", up), 1) << (up.failures.empty() ? "" : up.failures[0]);
    EXPECT_FALSE(fs::exists(serverRes / "5" / listed));
    EXPECT_EQ(ReadAll(serverRes / "5" / "新.txt"), "new");
    EXPECT_FALSE(fs::exists(serverRes / "5" / "笑😀.txt"));
    ASSERT_EQ(up.failures.size(), 1u);
    EXPECT_NE(up.failures[0].find("5\\笑😀.txt"), std::string::npos) << up.failures[0];

    WriteAll(serverRes / "5" / listed, "on the server");
    WriteAll(work / "copy" / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);
    JobRecorder down;
    ASSERT_EQ(RunToEnd(1, work / "copy", down), 1) << (down.failures.empty() ? "" : down.failures[0]);
    ASSERT_EQ(down.failures.size(), 1u);
    EXPECT_NE(down.failures[0].find("5\\\\xFF\\xFE€\\xA1bad.bin"), std::string::npos) << down.failures[0];
    const fs::path copyRes = work / "copy" / "Data" / "Courseware" / "Book";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(copyRes / "5"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"新.txt", "空.txt", "讲义 全文.bin"}));
    EXPECT_EQ(ReadAll(copyRes / "5" / "讲义 全文.bin"), big);
    EXPECT_EQ(ReadAll(copyRes / "6" / "图片" / "图一.png"), "png");
}

// Ends its process as a kill does once the job completed its first task.
class KilledAfterFirstTask : public JobRecorder {
public:
    void TaskCompleted(QueuedTask*) override { ::kill(::getpid(), SIGKILL); }
};

TEST_F(SyncJobTest, ADownloadKilledAfterANodeResumesFromTheListsLog)
{
    MakePackage(work / "local");
    JobRecorder up;
    ASSERT_TRUE(RunJob(0, work / "local", up)) << (up.failures.empty() ? "" : up.failures[0]);
    const fs::path copy = work / "copy";
    const fs::path list = copy / "Data" / "DataBase" / "Book" / "NodeList.xml";
    WriteAll(list, kEmptyList);
    const pid_t child = ::fork();
    if (child == 0) {
        KilledAfterFirstTask killed;
        SyncJob job(&killed, &killed, 1, &killed, &login, 101, copy, work / "tmp");
        job.Start();
        killed.WaitAllDone();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The list is written at the job's end only; the finished chapter is in the log.
    EXPECT_EQ(ReadAll(list), kEmptyList);
    const fs::path log = copy / "NodeList.log";
    ASSERT_NE(ReadAll(log).find("\nNode,0,5,"), std::string::npos) << ReadAll(log);
    // What a crash in the middle of the next line leaves.
    std::ofstream(log, std::ios::binary | std::ios::app) << "Node,0,77,Title=torn";

    JobRecorder again;
    ASSERT_TRUE(RunJob(1, copy, again)) << (again.failures.empty() ? "" : again.failures[0]);
    // Only the section: the chapter was in step from the start.
    EXPECT_EQ(again.completed, 1);
    const std::string copyList = FromCp936(ReadAll(list));
    EXPECT_NE(copyList.find("第一章"), std::string::npos) << copyList;
    EXPECT_NE(copyList.find("力学"), std::string::npos) << copyList;
    EXPECT_EQ(copyList.find("Id=\"77\""), std::string::npos) << copyList;
    EXPECT_FALSE(fs::exists(log));
    const fs::path copyRes = copy / "Data" / "Courseware" / "Book";
    EXPECT_EQ(ReadAll(copyRes / "5" / "讲义 全文.bin"), big);
    EXPECT_EQ(ReadAll(copyRes / "6" / "图片" / "图一.png"), "png");
}

TEST_F(SyncJobTest, WhatKilledRunsLeftIsClearedWhenAJobPlans)
{
    MakePackage(work / "copy");
    const fs::path resource = work / "copy" / "Data" / "Courseware" / "Book" / "5";
    ASSERT_TRUE(Tamrovel::Testing::LeaveTempOfKilledWriter(resource / "讲义 全文.bin", "half"));
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            File::CTemporaryFolder folder(work / "tmp" / "NodeList");
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(std::distance(fs::directory_iterator(work / "tmp"), fs::directory_iterator()), 1);
    JobRecorder down;
    SyncJob job(&down, &down, 1, &down, &login, 101, work / "copy", work / "tmp");
    job.Start();
    ASSERT_TRUE(down.WaitAllDone()) << (down.failures.empty() ? "" : down.failures[0]);
    job.Stop();
    EXPECT_TRUE(fs::is_empty(work / "tmp"));
    for (const auto& entry : fs::recursive_directory_iterator(work / "copy"))
        EXPECT_FALSE(File::TempFileWriter(entry.path().filename().string())) << entry.path();

    // The temporary folder of the program folder is made when it went missing.
    JobRecorder again;
    fs::remove_all(work / "tmp");
    ASSERT_TRUE(RunJob(1, work / "copy", again)) << (again.failures.empty() ? "" : again.failures[0]);
    EXPECT_TRUE(fs::is_directory(work / "tmp"));
}

// A list that lacks its root (the node with Id 0), or whose Id is no section number, is refused
// in the words of every damaged list, naming the package's file or the server's list it is.
TEST_F(SyncJobTest, ADamagedListIsRefusedNamingThePackagesFileOrTheServersList)
{
    MakePackage(work / "local");
    const std::string localList = (work / "local" / "Data" / "DataBase" / "Book" / "NodeList.xml").string();
    const std::string serverList = login.GetServerUrl() + CCourseDataSession::Page + "GetNodeXml（课程 101）";
    const std::string noRoot = "<?xml version=\"1.0\"?>\n<Book><Node Id=\"5\" Title=\"a\"/></Book>";
    const struct {
        const char* name;
        std::string local, server;  // the lists; empty: as they are
        std::string failure;
    } cases[] = {
        {"no root in the package", noRoot, "", "节点列表 " + localList + " 已损坏：没有根栏目（栏目编号 0）。"},
        {"no root on the server", "", noRoot, "节点列表 " + serverList + " 已损坏：没有根栏目（栏目编号 0）。"},
        {"an Id in hexadecimal on the server", "",
         "<?xml version=\"1.0\"?>\n<Book><Node Id=\"0\"><Node Id=\"0x10\"/></Node></Book>",
         "节点列表 " + serverList + " 已损坏：栏目编号 “0x10” 不是十进制整数的规范写法（栏目 0 的第 1 个子节点）。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakePackage(work / "local");
        WriteAll(ServerCourse() / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);
        if (!c.local.empty())
            WriteAll(localList, c.local);
        if (!c.server.empty())
            WriteAll(ServerCourse() / "Data" / "DataBase" / "Book" / "NodeList.xml", c.server);
        JobRecorder recorder;
        EXPECT_FALSE(RunJob(0, work / "local", recorder));
        ASSERT_EQ(recorder.failures.size(), 1u);
        EXPECT_EQ(recorder.failures[0], c.failure);
    }
}

}  // namespace

// Answers that no retry mends end their section's task for good, and the job ends by itself with
// the section named, while the section's other files and the other sections arrive: a 403, the
// server's refusal, a folder where the file goes, a name the server lists with a character it
// cannot hold, and listed names that leave the section (".." and an empty first piece, as an
// absolute name has).
TEST_F(SyncJobTest, FailuresNoRetryMendsEndTheJobWhileTheOtherFilesArrive)
{
    MakePackage(work / "local");
    JobRecorder up;
    ASSERT_TRUE(RunJob(0, work / "local", up)) << (up.failures.empty() ? "" : up.failures[0]);
    const fs::path serverRes = ServerCourse() / "Data" / "Courseware" / "Book";
    const fs::path copyRes = work / "copy" / "Data" / "Courseware" / "Book";
    const struct {
        const char* name;
        const char* fault;       // on the downloads of "讲义 全文.bin"
        const char* serverFile;  // a file below the server's 5/ as its disk names it
        bool folderInPlace;      // a folder where "讲义 全文.bin" arrives
        const char* failure;
    } cases[] = {
        {"403", "forbidden", nullptr, false, "Http 403 错误"},
        {"the server's refusal", "refused", nullptr, false, "无权进行此操作"},
        {"a folder in the file's place", nullptr, nullptr, true, "讲义 全文.bin"},
        {"a name outside GB2312", nullptr, "emoji😀.bin", false, "emoji&#128512;.bin"},
        {"..", nullptr, "..\\..\\x.txt", false, "5\\..\\..\\x.txt"},
        {"an absolute name", nullptr, "\\abs.txt", false, "5\\\\abs.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work / "copy");
        WriteAll(work / "copy" / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);
        if (c.fault)
            server.Server().Misbehave(c.fault, 1000000, "DownloadFile", std::nullopt, ".bin");
        if (c.serverFile)
            WriteAll(serverRes / "5" / c.serverFile, "odd");
        if (c.folderInPlace)
            WriteAll(copyRes / "5" / "讲义 全文.bin" / "mine.txt", "mine");
        JobRecorder down;
        EXPECT_EQ(RunToEnd(1, work / "copy", down), 1);
        server.Server().Misbehave("none");
        if (c.serverFile)
            fs::remove(serverRes / "5" / c.serverFile);
        ASSERT_EQ(down.failures.size(), 1u);
        EXPECT_NE(down.failures[0].find(c.failure), std::string::npos) << down.failures[0];
        EXPECT_TRUE(fs::exists(copyRes / "5" / "空.txt"));
        EXPECT_EQ(ReadAll(copyRes / "6" / "图片" / "图一.png"), "png");
        if (c.folderInPlace) {
            EXPECT_TRUE(fs::is_directory(copyRes / "5" / "讲义 全文.bin"));
        } else if (!c.fault) {
            EXPECT_EQ(ReadAll(copyRes / "5" / "讲义 全文.bin"), big);
        }
        EXPECT_FALSE(fs::exists(copyRes.parent_path() / "x.txt"));
    }
}

// A delete whose answer was cut is asked again, also one that names its file by the bytes the
// server listed: the server took the first, and the job ends well.
TEST_F(SyncJobTest, ACutDeleteIsAskedAgainWhicheverWayItNamesItsFile)
{
    const fs::path serverRes = ServerCourse() / "Data" / "Courseware" / "Book";
    MakePackage(work / "local");
    JobRecorder first;
    ASSERT_TRUE(RunJob(0, work / "local", first)) << (first.failures.empty() ? "" : first.failures[0]);
    const fs::path localList = work / "local" / "Data" / "DataBase" / "Book" / "NodeList.xml";
    const std::string original = ReadAll(localList);
    const std::string older = "TimeLastModified=\"50\"";
    const struct {
        const char* name;
        std::string serverName;
    } cases[] = {
        {"a CP936 name", "gone.bin"},
        {"bytes that are no CP936 text", "\xFF\xFE\x80\xA1gone.bin"},
    };
    int time = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(serverRes / "5" / c.serverName, "on the server");
        std::string nodes = original;
        nodes.replace(nodes.find(older), older.size(), "TimeLastModified=\"" + std::to_string(time++) + "\"");
        WriteAll(localList, nodes);
        server.Server().Misbehave("short", 1, "DeleteFile");
        JobRecorder up;
        EXPECT_TRUE(RunJob(0, work / "local", up)) << (up.failures.empty() ? "" : up.failures[0]);
        EXPECT_FALSE(fs::exists(serverRes / "5" / c.serverName));
    }
}

// A link in the package is never followed: a link to a file, to a folder and a package's own section
// folder that is a link are named in the section's text and nothing of what they point to reaches
// the server, while the section's other files do; a stray file in KTSkin/ is not sent either.
TEST_F(SyncJobTest, AnUploadFollowsNoLinkAndNamesEach)
{
    MakePackage(work / "local");
    const fs::path res = work / "local" / "Data" / "Courseware" / "Book";
    WriteAll(work / "secret.txt", "private");
    WriteAll(work / "private" / "p.txt", "private");
    fs::create_symlink(work / "secret.txt", res / "5" / "leak.txt");
    fs::create_directory_symlink(work / "private", res / "5" / "leakdir");
    fs::remove_all(res / "6");
    fs::create_directory_symlink(work / "private", res / "6");
    WriteAll(res / "KTSkin" / "stray.txt", "stray");
    JobRecorder up;
    ASSERT_EQ(RunToEnd(0, work / "local", up), 2);
    std::string texts;
    for (const auto& text : up.failures)
        texts += text + "\n";
    for (const char* name : {"5\\leak.txt", "5\\leakdir", "本地的 6 "})
        EXPECT_NE(texts.find(name), std::string::npos) << name << " in " << texts;
    const fs::path serverRes = ServerCourse() / "Data" / "Courseware" / "Book";
    EXPECT_EQ(ReadAll(serverRes / "5" / "讲义 全文.bin"), big);
    for (const auto& entry : fs::recursive_directory_iterator(ServerCourse()))
        EXPECT_FALSE(entry.is_regular_file() && ReadAll(entry.path()) == "private") << entry.path();
    EXPECT_FALSE(fs::exists(serverRes / "KTSkin"));
}
