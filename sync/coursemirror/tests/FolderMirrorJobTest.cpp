// ctest-labels: sync courseserver
#include "sync/coursemirror/FolderMirrorJob.h"

#include "support/SiteServer.h"

#include "coursestore/StorableText.h"
#include "foundation/Text.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;
using Tamrovel::Sync::QueuedTask;

namespace {

// One call to TaskAdded, kept in call order so tests can check the plan and look tasks up by id.
struct AddedTask {
    long id;
    std::string localPath;
    std::string remotePath;
    long kind;
};

// Records what the job reports and lets the test wait for it.
class Recorder : public Tamrovel::Sync::IJobView, public Tamrovel::Sync::ITaskListener, public IMirrorTaskTable {
public:
    // Set by StartJob; OnPlanned needs it to read the resume file.
    FolderMirrorJob* job = nullptr;
    // Where the job keeps its resume lines; empty means no resume lines are read.
    fs::path progressLog;
    // Runs once the plan is made, before any task.
    std::function<void()> planned;

    void OnStarting() override {}
    void OnPlanning() override {}
    void OnPlanned() override
    {
        // The resume file is read after the plan exists and before any task runs, so saved
        // positions reach the tasks they name.
        if (!progressLog.empty())
            job->ReadProgressLog(progressLog);
        if (planned)
            planned();
    }
    void OnRunning() override {}
    void OnAllDone() override
    {
        Note([&] { allDone = true; });
    }
    void OnFailed(const char* text) override
    {
        Note([&] { failure = text; });
    }

    void TaskStarted(QueuedTask*) override {}
    // Each report is kept as a (percent, bytes in that piece) pair under the task's id, in arrival
    // order.
    void TaskProgress(QueuedTask* task, long percent, long amount) override
    {
        Note([&] { progress[task->id].push_back({percent, amount}); });
    }
    void TaskCompleted(QueuedTask* task) override
    {
        Note([&] { completed.push_back(task->id); });
    }
    void TaskFailed(QueuedTask* task, const char* text) override
    {
        Note([&] { failed[task->id] = text; });
    }
    void TaskCancelled(QueuedTask*) override {}

    void TaskAdded(long id, const std::string& local, const std::string& remote, long kind) override
    {
        added.push_back({id, local, remote, kind});
    }

    // Waits (at most a minute) until the condition holds under the lock.
    bool WaitFor(const std::function<bool()>& condition)
    {
        // The condition is checked under the same mutex that Note takes, so a change made between
        // checks is not missed.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool allDone = false;
    std::string failure;
    std::vector<AddedTask> added;
    std::map<long, std::vector<std::pair<long, long>>> progress;
    std::vector<long> completed;
    std::map<long, std::string> failed;

private:
    // The change is applied under the lock, and waiters are woken only after the lock is released.
    void Note(const std::function<void()>& change)
    {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

void SetTime(const fs::path& path, long time)
{
    // Sets access and modification time alike, in seconds, which is what the walk compares.
    const utimbuf times{time, time};
    ::utime(path.c_str(), &times);
}

class FolderMirrorJobTest : public ::testing::Test {
protected:
    // Runs one job over the local site until every task completed.
    std::unique_ptr<FolderMirrorJob> StartJob(Recorder& recorder)
    {
        // The recorder acts as view, task listener and task table all at once.
        auto job = std::make_unique<FolderMirrorJob>(&recorder, &recorder, 0, &recorder, session.get(),
                                                     local.Path().string());
        // Short pauses keep retried pieces and retried tasks from slowing the tests down.
        job->pieceRetryPause = std::chrono::milliseconds(20);
        job->SetRetryPause(std::chrono::milliseconds(20), std::chrono::milliseconds(100));
        recorder.job = job.get();
        recorder.progressLog = FolderMirrorJob::ProgressLogPath(local.Path().string());
        job->Start();
        return job;
    }

    void RunToEnd(Recorder& recorder)
    {
        auto job = StartJob(recorder);
        // A run ends either with OnAllDone or with a job failure; any failure text fails the test.
        ASSERT_TRUE(recorder.WaitFor([&] { return recorder.allDone || !recorder.failure.empty(); }));
        ASSERT_EQ("", recorder.failure);
        // Writing the resume file after a finished run leaves it empty, which later tests rely on.
        job->StopAndWriteProgressLog(recorder.progressLog);
    }

    CSiteServer server;
    // The session is opened against the fixture's own server, so a test may use it for hand-built
    // tasks.
    std::unique_ptr<CCourseMgrSession> session = server.OpenSession();
    Tamrovel::Testing::CTempFolder local;
};

// same.htm matches, and case.htm matches CASE.HTM when case is ignored, so neither is sent.
// time.htm differs by one second and is uploaded. Server-only entries are deleted, and the server
// file Media beside a local folder of that name is kept. The expected order puts the Pics entries
// before time.htm, and each folder's deletions after its uploads.
TEST_F(FolderMirrorJobTest, WalkComparesFolderPairs)
{
    // Server side as an earlier run left it.
    fs::create_directories(server.Site() / "gone");
    fs::create_directories(server.Site() / "Pics");
    std::ofstream(server.Site() / "same.htm") << "12345";
    std::ofstream(server.Site() / "time.htm") << "12345";
    std::ofstream(server.Site() / "CASE.HTM") << "abc";
    std::ofstream(server.Site() / "Pics" / "old.gif") << "x";
    std::ofstream(server.Site() / "Media") << "a server file named like a local folder";
    SetTime(server.Site() / "same.htm", 1000000);
    SetTime(server.Site() / "time.htm", 1000000);
    SetTime(server.Site() / "CASE.HTM", 2000000);

    SetTime(local.Write("same.htm", "12345"), 1000000);
    SetTime(local.Write("time.htm", "12345"), 1000001);
    SetTime(local.Write("case.htm", "abc"), 2000000);
    local.Write("Pics/new.gif", "gif");
    local.Write("Pics/empty.txt", "");
    fs::create_directories(local / "Media");
    local.Write(".hidden", "not sent");

    Recorder recorder;
    RunToEnd(recorder);

    std::vector<std::tuple<std::string, std::string, long>> tasks;
    for (const AddedTask& task : recorder.added)
        tasks.emplace_back(task.localPath.empty() ? "" : fs::path(task.localPath).filename().string(), task.remotePath,
                           task.kind);
    const std::vector<std::tuple<std::string, std::string, long>> expected = {
        {"empty.txt", "\\Pics\\empty.txt", 2},
        {"new.gif", "\\Pics\\new.gif", 2},
        {"", "\\Pics\\old.gif", 3},
        {"time.htm", "\\time.htm", 2},
        {"", "\\gone", 3},
    };
    EXPECT_EQ(expected, tasks);
    EXPECT_FALSE(fs::exists(server.Site() / "gone"));
    EXPECT_FALSE(fs::exists(server.Site() / ".hidden"));
    EXPECT_EQ("", local.Read(server.Site() / "Pics" / "empty.txt"));
    EXPECT_TRUE(fs::is_regular_file(server.Site() / "Media"));
    // An empty file still reports once: 100% and 0 bytes.
    const std::vector<std::pair<long, long>> emptyFile = {{100, 0}};
    EXPECT_EQ(emptyFile, recorder.progress[0]);
}

TEST_F(FolderMirrorJobTest, FileOf150000BytesTravelsInThreePieces)
{
    local.Write("big.bin", std::string(150000, 'b'));
    Recorder recorder;
    RunToEnd(recorder);
    // 150000 = 65536 + 65536 + 18928. The percentages are truncated: 65536/150000 is 43.69, giving
    // 43, and 131072/150000 is 87.38, giving 87.
    const std::vector<std::pair<long, long>> expected = {{43, 65536}, {87, 65536}, {100, 18928}};
    EXPECT_EQ(expected, recorder.progress[0]);
    EXPECT_EQ(std::string(150000, 'b'), local.Read(server.Site() / "big.bin"));
    // Progress.txt of a finished run is empty.
    EXPECT_EQ("", local.Read("Progress.txt"));
}

TEST_F(FolderMirrorJobTest, StoppingWhileTheLinkStallsAnUploadEndsAtOnce)
{
    // Twenty pieces leave the task in the middle of its upload when the stall begins.
    local.Write("big.bin", std::string(20 * 65536, 'b'));
    Recorder recorder;
    auto job = StartJob(recorder);
    ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.progress[0].empty(); }));
    // From here the server answers nothing: the piece under way stands until the stop.
    server.Server().Misbehave("stall", 1000);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto stop = std::chrono::steady_clock::now();
    job->Stop();
    // Within a second of the stop (the bound is generous), not at the link's stall limit.
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(5));
    // A stopped task is not reported as failed.
    EXPECT_TRUE(recorder.failed.empty());
}

TEST_F(FolderMirrorJobTest, SiteWithChineseNamesAndEmptyFilesArrivesByteIdentical)
{
    // 12 chapters of 25 pages make 300 files, plus 首页.htm, for 301 tasks. Pages 0, 7, 14 and 21
    // are empty. Others take (chapter*4099 + page*131) % 90000 bytes; chapter 1, page 1 gives
    // 4230.
    for (int chapter = 0; chapter < 12; ++chapter) {
        for (int page = 0; page < 25; ++page) {
            std::string bytes;
            if (page % 7 != 0)
                bytes.assign(static_cast<size_t>((chapter * 4099 + page * 131) % 90000), static_cast<char>(page));
            local.Write(fs::path("第" + std::to_string(chapter) + "章") / ("页面" + std::to_string(page) + ".htm"),
                        bytes);
        }
    }
    local.Write("首页.htm", "<html>首页</html>");
    Recorder recorder;
    RunToEnd(recorder);
    EXPECT_EQ(301u, recorder.added.size());
    // The resume file is written locally after the upload, so it has to go before the trees can be
    // compared.
    fs::remove(local / "Progress.txt");
    EXPECT_EQ(ReadTree(local.Path()), ReadTree(server.Site()));

    // A second run finds nothing to do.
    Recorder again;
    RunToEnd(again);
    EXPECT_TRUE(again.added.empty());
}

class FolderMirrorResumeTest : public FolderMirrorJobTest {
protected:
    // Cuts the upload of a 150,000-byte file after its first piece and stops the job.
    void CutAfterFirstPiece()
    {
        file = local.Write("资料/大.bin", content);
        SetTime(file, 3000000);
        // The server's cut lets the first piece arrive but not the second.
        server.CutAt(100000);
        Recorder recorder;
        auto job = StartJob(recorder);
        ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.progress[0].empty(); }));
        // Stopping yields no error text, and the cut file's line is saved.
        EXPECT_EQ("", job->StopAndWriteProgressLog(recorder.progressLog));
        server.CutAt(-1);
        // The line carries the remote path in CP936, the position after one piece, the size and
        // the time.
        EXPECT_EQ(Tamrovel::ToCp936("\\资料\\大.bin,65536,150000,3000000\r\r\n"), local.Read("Progress.txt"));
        // The server shows no file cut short: a new one appears only when whole.
        EXPECT_FALSE(fs::exists(server.Site() / "资料" / "大.bin"));
    }

    std::string content = MakeContent('a');
    fs::path file;

    // Bytes follow seed + (i*7) % 251, so a piece written in the wrong place shows up in the
    // comparison.
    static std::string MakeContent(char seed)
    {
        std::string bytes(150000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(seed + i * 7 % 251);
        return bytes;
    }
};

TEST_F(FolderMirrorResumeTest, RerunResumesAtTheSavedPosition)
{
    CutAfterFirstPiece();
    Recorder recorder;
    RunToEnd(recorder);
    // Progress.txt itself travels too; the cut file is the first task and goes on at 65536.
    ASSERT_FALSE(recorder.progress[0].empty());
    // The first report after resuming is 87%: the second piece, from 65536 to 131072.
    EXPECT_EQ(std::make_pair(87L, 65536L), recorder.progress[0].front());
    EXPECT_EQ(content, local.Read(server.Site() / "资料" / "大.bin"));
}

TEST_F(FolderMirrorResumeTest, ChangedFileStartsAgainFromZero)
{
    CutAfterFirstPiece();
    content = MakeContent('z');
    local.Write("资料/大.bin", content);
    // A new time (and new content) no longer matches the saved line, so the upload starts at 43%,
    // the first piece.
    SetTime(file, 3000100);
    Recorder recorder;
    RunToEnd(recorder);
    EXPECT_EQ(std::make_pair(43L, 65536L), recorder.progress[0].front());
    EXPECT_EQ(content, local.Read(server.Site() / "资料" / "大.bin"));
}

TEST_F(FolderMirrorJobTest, NamesTheServerCannotHoldFailTheirTask)
{
    // Three names the server cannot hold: one with a backslash, one with a character outside
    // GB2312, and one with a byte that is no UTF-8.
    local.Write("a\\b.htm", "x");
    local.Write("smile\xF0\x9F\x98\x80.htm", "y");
    // Bytes that are no UTF-8 are shown escaped.
    local.Write("raw\xFF.htm", "z");
    Recorder recorder;
    auto job = StartJob(recorder);
    // The run ends once each of them failed, none tried again.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.allDone; }));
    // Each fails once and is given up, with no retry.
    EXPECT_EQ(3u, recorder.failed.size());
    EXPECT_EQ(3, job->GivenUpCount());
    job->Stop();
    // Each failure text names the local path in its showable form.
    for (const auto& [id, text] : recorder.failed)
        EXPECT_NE(std::string::npos, text.find(Tamrovel::ShowableText(recorder.added[static_cast<size_t>(id)].localPath)))
            << text;
    EXPECT_TRUE(std::any_of(recorder.failed.begin(), recorder.failed.end(),
                            [](const auto& failed) { return failed.second.find("raw\\xFF.htm") != std::string::npos; }));
    // Every refusal happens before anything is sent, so the server site stays empty.
    EXPECT_TRUE(fs::is_empty(server.Site()));
}

TEST_F(FolderMirrorJobTest, AServerNameThatIsNoGb2312TextIsDeletedByTheBytesListed)
{
    // The name of the finding: "页\大 文件" and bytes that no GB2312 text holds.
    const std::string listed = Tamrovel::ToCp936("大 文件") + "\xFF\xFE\x80\xA1.bin";
    fs::create_directories(server.Site() / "页");
    std::ofstream(server.Site() / "页" / listed) << "on the server";
    local.Write("页/新.htm", "new");
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"deleted", false}, {"refused by the server", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(server.Site() / "页" / listed) << "on the server";
        Recorder recorder;
        // The refusal is switched on only after the plan, so the listing succeeds and only the
        // delete meets code 512.
        recorder.planned = [&] { server.Refuse(c.refused ? 512 : 0); };
        auto job = StartJob(recorder);
        ASSERT_TRUE(recorder.WaitFor([&] { return recorder.allDone || !recorder.failure.empty(); }));
        job->Stop();
        server.Refuse(0);
        ASSERT_EQ("", recorder.failure);
        const auto deletion = std::find_if(recorder.added.begin(), recorder.added.end(), [](const AddedTask& task) {
            return task.kind == MirrorFileTask::KindDelete;
        });
        ASSERT_NE(deletion, recorder.added.end());
        // Stray bytes are shown as \xHH, while 0x80 shows as "€", its CP936 reading.
        EXPECT_EQ("\\页\\大 文件\\xFF\\xFE€\\xA1.bin", deletion->remotePath);
        if (!c.refused) {
            EXPECT_TRUE(recorder.failed.empty());
            EXPECT_FALSE(fs::exists(server.Site() / "页" / listed));
            continue;
        }
        // Failed for good, with the name shown escaped: the run ended rather than trying again.
        ASSERT_EQ(1u, recorder.failed.count(deletion->id));
        // The failure quotes the escaped remote path, and the file stays on the server.
        EXPECT_NE(std::string::npos, recorder.failed[deletion->id].find(deletion->remotePath))
            << recorder.failed[deletion->id];
        EXPECT_TRUE(fs::exists(server.Site() / "页" / listed));
    }
}

// What no retry mends fails its task for good and the run ends by itself, the other files sent: a
// 403, the page's refusal, a server name listed with a character the server cannot hold. A delete
// whose answer was cut is asked again, also one naming its file by the bytes listed.
TEST_F(FolderMirrorJobTest, FailuresNoRetryMendsEndTheRunAndACutDeleteIsAskedAgain)
{
    local.Write("a.htm", "a");
    local.Write("b.htm", "b");
    const std::string listed = "\xFF\xFE\x80\xA1gone.bin";
    const struct {
        const char* name;
        const char* fault;       // on b.htm's announcement
        const char* serverFile;  // below the site on the server
        const char* failure;     // "": the run completes
    } cases[] = {
        {"403", "forbidden", nullptr, "Http 403 错误"},
        // The course site's table words its refusal as a server failure.
        {"the page's refusal", "refused", nullptr, "对不起，服务器出错"},
        {"a name outside GB2312", nullptr, "emoji😀.bin", "emoji&#128512;.bin"},
        {"a cut delete of a name that is no CP936 text", nullptr, listed.c_str(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty server site.
        fs::remove_all(server.Site());
        fs::create_directories(server.Site());
        if (c.fault)
            server.Server().Misbehave(c.fault, 1000000, "ApplyUploadFile", std::nullopt, "b.htm");
        if (c.serverFile) {
            std::ofstream(server.Site() / c.serverFile) << "on the server";
            // The first DeleteFile answer comes back cut short; the delete must be asked again
            // until the file is gone.
            server.Server().Misbehave("short", 1, "DeleteFile");
        }
        Recorder recorder;
        auto job = StartJob(recorder);
        ASSERT_TRUE(recorder.WaitFor([&] { return recorder.allDone || !recorder.failure.empty(); }));
        // The count is read before Stop.
        const long givenUp = job->GivenUpCount();
        job->Stop();
        server.Server().Misbehave("none");
        ASSERT_EQ("", recorder.failure);
        EXPECT_EQ("a", local.Read(server.Site() / "a.htm"));
        // An empty expected failure marks the case in which the run completes with nothing failed.
        if (!*c.failure) {
            EXPECT_TRUE(recorder.failed.empty());
            EXPECT_FALSE(fs::exists(server.Site() / c.serverFile));
            continue;
        }
        EXPECT_EQ(1, givenUp);
        ASSERT_EQ(1u, recorder.failed.size());
        EXPECT_NE(std::string::npos, recorder.failed.begin()->second.find(c.failure)) << recorder.failed.begin()->second;
    }
}

TEST_F(FolderMirrorJobTest, FilesTooLargeOrShrunkFailInsteadOfSendingForever)
{
    // 2 GiB (a sparse file): the wire's 32-bit sizes cannot carry it.
    const fs::path huge = local / "huge.bin";
    std::ofstream(huge).close();
    // 1 << 31 bytes is one more than the largest 32-bit signed size, 2147483647. The task is
    // refused with text naming "2GB", and nothing appears on the server.
    fs::resize_file(huge, std::uint64_t{1} << 31);
    Recorder recorder;
    auto job = StartJob(recorder);
    ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.failed.empty(); }));
    job->Stop();
    EXPECT_NE(std::string::npos, recorder.failed[0].find("2GB")) << recorder.failed[0];
    EXPECT_FALSE(fs::exists(server.Site() / "huge.bin"));

    // A file shorter than the walk saw: the task ends as a failure after the bytes there are.
    MirrorFileTask task(*session);
    task.localPath = local.Write("short.bin", std::string(1000, 's')).string();
    task.remotePath = "\\short.bin";
    task.size = 150000;
    task.lastWriteTime = 5;
    EXPECT_FALSE(task.Run());
    EXPECT_EQ(1000, task.position);
}

TEST_F(FolderMirrorJobTest, AResumeTheServerNoLongerHoldsSendsTheFileFromItsStart)
{
    // Progress.txt of an earlier run names a position, but this server never had its pieces.
    const std::string bytes(150000, 'r');
    MirrorFileTask task(*session);
    task.localPath = local.Write("resumed.bin", bytes).string();
    task.remotePath = "\\resumed.bin";
    task.size = static_cast<long>(bytes.size());
    task.lastWriteTime = 5;
    task.retryPause = std::chrono::milliseconds(1);
    // The matching line sets the position to 65536. Because the server refuses that first piece,
    // the task announces the file again and sends all 150000 bytes.
    task.ApplyResumeLine("\\resumed.bin,65536,150000,5");
    ASSERT_EQ(65536, task.position);
    EXPECT_TRUE(task.Run());
    std::ifstream in(server.Site() / "resumed.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST(MirrorFileTaskResume, LinesApplyOnlyToTheSameFile)
{
    CCourseMgrSession session("127.0.0.1:1");
    const struct {
        const char* line;
        bool matches;
        long position;
    } rows[] = {
        {"\\A\\b.bin,65536,150000,77", true, 65536}, {"\\a\\B.BIN,65536,150000,77\r", true, 65536},
        {"\\a\\b.bin,65536,150001,77", true, 0},     {"\\a\\b.bin,65536,150000,78", true, 0},
        {"\\a\\b.bin,150000,150000,77", true, 0},    {"\\a\\b.bin,65536", true, 0},
        {"\\a\\c.bin,65536,150000,77", false, 0},    {"no comma", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        MirrorFileTask task(session);
        task.remotePath = "\\a\\b.bin";
        task.size = 150000;
        task.lastWriteTime = 77;
        EXPECT_EQ(row.matches, task.MatchesResumeLine(row.line));
        if (row.matches)
            task.ApplyResumeLine(row.line);
        EXPECT_EQ(row.position, task.position);
    }
}

}  // namespace
