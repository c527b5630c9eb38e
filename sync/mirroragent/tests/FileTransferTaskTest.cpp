// ctest-labels: courseserver
// File transfers of a node against tools/courseserver: Chinese names, empty and 65537-byte files,
// uploads that go on where they stopped (in the same run, and in the next one through the
// package's transfer record), and downloads that keep the pieces they fetched and never leave a
// half file behind.
#include "sync/mirroragent/FileTransferTask.h"

#include "serversession/tests/support/LoginServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

// Records every callback of a task. The first OnProgress argument is summed into `bytes`, and the
// tests compare that sum with byte counts, so each call adds the bytes of one piece.
class Events : public ITaskEvents, public ICancelQuery {
public:
    void OnStart() override { ++starts; }
    void OnProgress(long percent, long) override
    {
        bytes += percent;
        // Runs once, at the first reported piece, and is then cleared so that later pieces do not
        // run it again.
        if (afterFirstPiece) {
            afterFirstPiece();
            afterFirstPiece = nullptr;
        }
        // A cancelAfterBytes of -1 turns this off. A value of 1 cancels as soon as the first piece
        // has been reported.
        if (cancelAfterBytes >= 0 && bytes >= cancelAfterBytes)
            cancelled = true;
    }
    void OnComplete() override { ++completions; }
    void OnError(const char* text) override { errors.push_back(text); }
    void OnCancel() override { ++cancels; }
    void OnRetrying(const char* text) override { retries.push_back(text); }
    bool IsCancelled() const override { return cancelled; }
    // Returns at once without waiting. It answers false once cancelled, which is what ends a
    // retry.
    bool PauseUnlessCancelled(std::chrono::milliseconds) override { return !cancelled; }

    int starts = 0, completions = 0, cancels = 0;
    long bytes = 0;
    long cancelAfterBytes = -1;
    bool cancelled = false;
    std::vector<std::string> errors;
    std::vector<std::string> retries;
    std::function<void()> afterFirstPiece;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileTransferTaskTest : public ::testing::Test {
protected:
    // The folder name carries the process id. It is emptied before each test and removed after it.
    FileTransferTaskTest()
        : login(server.Url()),
          root(fs::temp_directory_path() / ("transfer-" + std::to_string(::getpid())))
    {
        login.OpenSession(CLoginServer::School);
        login.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
        login.EnterCourse(101);
        session = std::make_unique<CCourseDataSession>(login, 101);
        fs::remove_all(root);
        big.resize(65537);
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 13 + 1);
    }
    ~FileTransferTaskTest() override { fs::remove_all(root); }

    // Direction 0 uploads and 1 downloads. The time is fixed at 1500000000 so that server listings
    // and file times can be checked. A zero retryPause lets retries run without waiting.
    FileTransferTask Transfer(long direction, const fs::path& local, const std::string& name, std::int64_t size)
    {
        FileTransferTask task;
        task.direction = direction;
        task.data = session.get();
        task.localPath = local.string();
        task.name = name;
        task.size = size;
        task.time = 1500000000;
        task.retryPause = std::chrono::milliseconds(0);
        task.sink = &events;
        task.cancel = &events;
        return task;
    }
    fs::path ServerFile(const std::string& relative)
    {
        return server.Server().DataDir() / "BookData" / "101" / "Data" / "Courseware" / "Book" / fs::path(relative);
    }

    CLoginServer server;
    CLoginSession login;
    std::unique_ptr<CCourseDataSession> session;
    fs::path root;
    std::string big;
    Events events;
};

TEST_F(FileTransferTaskTest, UploadThenDownloadChineseNamesEmptyAndPiecedFiles)
{
    WriteAll(root / "up" / "7" / "课件" / "第一节.bin", big);
    WriteAll(root / "up" / "7" / "空文件.txt", "");
    auto one = Transfer(0, root / "up" / "7" / "课件" / "第一节.bin", "7\\课件\\第一节.bin", 65537);
    auto empty = Transfer(0, root / "up" / "7" / "空文件.txt", "7\\空文件.txt", 0);
    EXPECT_TRUE(one.Run());
    EXPECT_TRUE(empty.Run());
    EXPECT_EQ(events.completions, 2);
    // The empty file adds nothing to the byte count, so the count equals the big file's 65537
    // bytes.
    EXPECT_EQ(events.bytes, 65537);
    EXPECT_EQ(ReadAll(ServerFile("7/课件/第一节.bin")), big);
    EXPECT_TRUE(fs::exists(ServerFile("7/空文件.txt")));
    EXPECT_EQ(fs::file_size(ServerFile("7/空文件.txt")), 0u);

    auto back = Transfer(1, root / "down" / "7" / "课件" / "第一节.bin", "7\\课件\\第一节.bin", 65537);
    auto backEmpty = Transfer(1, root / "down" / "7" / "空文件.txt", "7\\空文件.txt", 0);
    EXPECT_TRUE(back.Run());
    EXPECT_TRUE(backEmpty.Run());
    EXPECT_EQ(ReadAll(root / "down" / "7" / "课件" / "第一节.bin"), big);
    EXPECT_EQ(fs::file_size(root / "down" / "7" / "空文件.txt"), 0u);
    struct stat info {};
    ASSERT_EQ(::stat((root / "down" / "7" / "课件" / "第一节.bin").c_str(), &info), 0);
    // The downloaded file takes the task's time as its modification time.
    EXPECT_EQ(info.st_mtime, 1500000000);
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(FileTransferTaskTest, StoppedUploadGoesOnWhereItStoppedOnRerun)
{
    WriteAll(root / "7" / "a.bin", big);
    auto task = Transfer(0, root / "7" / "a.bin", "7\\a.bin", 65537);
    events.cancelAfterBytes = 1;
    // Cancelling after the first piece leaves position at 65536. Running the same task again sends
    // only the rest.
    EXPECT_FALSE(task.Run());
    EXPECT_EQ(events.cancels, 1);
    EXPECT_EQ(task.position, 65536);
    events.cancelled = false;
    events.cancelAfterBytes = -1;
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(events.completions, 1);
    EXPECT_EQ(ReadAll(ServerFile("7/a.bin")), big);
}

TEST_F(FileTransferTaskTest, TheNextRunGoesOnFromTheRecordedPieceAndAFileUnderWayIsNeverListed)
{
    // 131074 bytes make three pieces. The record is kept in Progress.txt, so a new CTransferRecord
    // reads what the cancelled run wrote there.
    const std::string bytes = big + big;
    WriteAll(root / "7" / "r.bin", bytes);
    const long size = static_cast<long>(bytes.size());
    CTransferRecord record(root / "Progress.txt");
    {
        auto first = Transfer(0, root / "7" / "r.bin", "7\\r.bin", size);
        first.record = &record;
        events.cancelAfterBytes = 1;
        EXPECT_FALSE(first.Run());
    }
    // The server does not show the file before its last piece.
    FileList listed;
    session->GetFileList(listed, RootCourseware, "7\\");
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(fs::exists(ServerFile("7/r.bin")));

    // A new run reads the record from the package and sends from the second piece on.
    events.cancelled = false;
    events.cancelAfterBytes = -1;
    events.bytes = 0;
    CTransferRecord reread(root / "Progress.txt");
    EXPECT_EQ(reread.UploadPosition(RootCourseware, "7\\r.bin", size, 1500000000), 65536);
    auto second = Transfer(0, root / "7" / "r.bin", "7\\r.bin", size);
    second.record = &reread;
    EXPECT_TRUE(second.Run());
    // Only the bytes from 65536 on are reported, and once the file is whole the record drops its
    // entry.
    EXPECT_EQ(events.bytes, size - 65536);
    EXPECT_TRUE(ReadAll(ServerFile("7/r.bin")) == bytes);
    EXPECT_FALSE(CTransferRecord(root / "Progress.txt").HasUpload(RootCourseware, "7\\r.bin"));
    session->GetFileList(listed, RootCourseware, "7\\");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].size, static_cast<double>(size));
    EXPECT_EQ(listed[0].time, 1500000000);
}

TEST_F(FileTransferTaskTest, ARecordThatNoLongerHoldsStartsTheFileAgain)
{
    WriteAll(root / "7" / "s.bin", big);
    CTransferRecord record(root / "Progress.txt");
    // The file changed since its upload was recorded: its size is another.
    record.SetUpload(RootCourseware, "7\\s.bin", 65536, 999999, 1500000000);
    auto changed = Transfer(0, root / "7" / "s.bin", "7\\s.bin", 65537);
    changed.record = &record;
    EXPECT_TRUE(changed.Run());
    EXPECT_EQ(events.bytes, 65537);
    EXPECT_TRUE(ReadAll(ServerFile("7/s.bin")) == big);

    // The server lost the upload (another announcement of the file took its place): the pieces
    // it refuses start the file again.
    events.bytes = 0;
    auto stopped = Transfer(0, root / "7" / "s.bin", "7\\s.bin", 65537);
    stopped.record = &record;
    events.cancelAfterBytes = 1;
    EXPECT_FALSE(stopped.Run());
    // A new announcement with another size and time replaces the upload under way on the server.
    // The resumed run's pieces are refused, so it sends all 65537 bytes again.
    session->ApplyUploadFile(RootCourseware, "7\\s.bin", 10, 1);
    events.cancelled = false;
    events.cancelAfterBytes = -1;
    events.bytes = 0;
    auto resumed = Transfer(0, root / "7" / "s.bin", "7\\s.bin", 65537);
    resumed.record = &record;
    EXPECT_TRUE(resumed.Run());
    EXPECT_EQ(events.bytes, 65537);
    EXPECT_TRUE(ReadAll(ServerFile("7/s.bin")) == big);
}

TEST_F(FileTransferTaskTest, ConnectionCutMidFileGoesOnAtRerun)
{
    WriteAll(root / "7" / "cut.bin", big);
    auto task = Transfer(0, root / "7" / "cut.bin", "7\\cut.bin", 65537);
    // With maxFailuresAtPosition at 1, a single bad reply after the first piece ends the run with
    // one error and keeps position at 65536 for the rerun.
    task.maxFailuresAtPosition = 1;
    events.afterFirstPiece = [this] { server.Server().Misbehave("bad-length", 1); };
    EXPECT_FALSE(task.Run());
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(task.position, 65536);
    EXPECT_EQ(events.completions, 0);
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(events.completions, 1);
    EXPECT_EQ(ReadAll(ServerFile("7/cut.bin")), big);
}

TEST_F(FileTransferTaskTest, CutAtAChosenByteFailsCleanlyAndTheRerunEndsByteIdentical)
{
    // 5*65536+17 = 327697 bytes make six pieces. The i/65536 term makes each piece's pattern
    // differ.
    std::string bytes(5 * 65536 + 17, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 65536);
    WriteAll(root / "up" / "7" / "长.bin", bytes);
    const fs::path cut = server.Server().DataDir() / "BookData" / "CutAt.txt";
    WriteAll(cut, "200000");

    // The upload stops at the piece that reaches the cut and goes on from there.
    auto up = Transfer(0, root / "up" / "7" / "长.bin", "7\\长.bin", static_cast<std::int64_t>(bytes.size()));
    up.maxFailuresAtPosition = 1;
    EXPECT_FALSE(up.Run());
    ASSERT_EQ(events.errors.size(), 1u);
    // The cut at byte 200000 falls in the fourth piece (196608 to 262143), so three pieces, 196608
    // bytes, stay done.
    EXPECT_EQ(up.position, 3 * 65536) << events.errors[0];
    fs::remove(cut);
    EXPECT_TRUE(up.Run());
    EXPECT_TRUE(ReadAll(ServerFile("7/长.bin")) == bytes);

    // A download cut in its fourth piece leaves the old file; the three whole pieces stay in a
    // temporary of ours, and the rerun asks only for the rest.
    const fs::path local = root / "down" / "7" / "长.bin";
    WriteAll(local, "old");
    WriteAll(cut, "200000");
    {
        auto down = Transfer(1, local, "7\\长.bin", static_cast<std::int64_t>(bytes.size()));
        down.maxFailuresAtPosition = 1;
        EXPECT_FALSE(down.Run());
        EXPECT_EQ(events.errors.size(), 2u);
        EXPECT_EQ(ReadAll(local), "old");
        fs::remove(cut);
        const long before = events.bytes;
        EXPECT_TRUE(down.Run());
        EXPECT_TRUE(ReadAll(local) == bytes);
        // The rerun fetches 327697 - 196608 = 131089 bytes.
        EXPECT_EQ(events.bytes - before, static_cast<long>(bytes.size()) - 3 * 65536);
        EXPECT_EQ(events.completions, 2);
    }
    // Only the finished file is left in the folder; the temporary is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(local.parent_path()), fs::directory_iterator()), 1);

    // A task that ends before its file is whole takes its temporary with it.
    WriteAll(cut, "200000");
    {
        auto down = Transfer(1, local, "7\\长.bin", static_cast<std::int64_t>(bytes.size()));
        down.maxFailuresAtPosition = 1;
        EXPECT_FALSE(down.Run());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(local.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FileTransferTaskTest, ThroughConnectionsCutNowAndThenADownloadCompletes)
{
    // 6*65536+5 bytes make seven pieces. maxFailuresAtPosition is 4, one more than the three cut
    // replies.
    std::string bytes(6 * 65536 + 5, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 11 + i / 4096);
    WriteAll(root / "up" / "7" / "c.bin", bytes);
    auto up = Transfer(0, root / "up" / "7" / "c.bin", "7\\c.bin", static_cast<std::int64_t>(bytes.size()));
    ASSERT_TRUE(up.Run());
    // The three replies after the first piece end early: each attempt keeps what arrived whole. All
    // three cuts may land before another piece arrives, so the task may fail once more than that.
    const fs::path local = root / "down" / "c.bin";
    auto down = Transfer(1, local, "7\\c.bin", static_cast<std::int64_t>(bytes.size()));
    down.maxFailuresAtPosition = 4;
    events.afterFirstPiece = [this] { server.Server().Misbehave("short", 3); };
    EXPECT_TRUE(down.Run()) << (events.errors.empty() ? "" : events.errors[0]);
    EXPECT_TRUE(ReadAll(local) == bytes);
}

TEST_F(FileTransferTaskTest, TheCutReplyOfOnePieceAmongSeveralConnectionsIsFetchedAgain)
{
    std::string bytes(6 * 65536 + 9, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 5 + i / 65536 + 1);
    WriteAll(root / "up" / "p.bin", bytes);
    ASSERT_TRUE(Transfer(0, root / "up" / "p.bin", "7\\p.bin", static_cast<std::int64_t>(bytes.size())).Run());
    // Whichever connection asks for the second piece gets its reply cut short, while the others
    // fetch the rest: the file takes its place only with that piece in it.
    server.Server().Misbehave("short", 1, "DownloadFile", 65536);
    const fs::path local = root / "down" / "p.bin";
    auto down = Transfer(1, local, "7\\p.bin", static_cast<std::int64_t>(bytes.size()));
    EXPECT_TRUE(down.Run()) << (events.errors.empty() ? "" : events.errors[0]);
    EXPECT_TRUE(ReadAll(local) == bytes);
    EXPECT_EQ(events.retries, std::vector<std::string>{"连接中断，正在重试（第1次）"});
}

TEST_F(FileTransferTaskTest, ADownloadAnswerRefusedForWhatItIsEndsTheTransferAtOnce)
{
    WriteAll(root / "up" / "r.bin", big);
    ASSERT_TRUE(Transfer(0, root / "up" / "r.bin", "7\\r.bin", 65537).Run());
    const fs::path local = root / "down" / "r.bin";
    WriteAll(local, "teacher's own text");
    const struct {
        const char* fault;
        const char* text;
    } cases[] = {
        // A piece's answer is held to the piece.
        {"too-large", "服务器应答超过65536字节，请求已中止"},
        {"endless", "服务器应答超过65536字节，请求已中止"},
        {"chunked", "服务器应答超过65536字节，请求已中止"},
        {"redirect", "对不起，服务器出错，请您与系统管理员联系！"},
        {"refused", "对不起，您无权进行此操作，请您与系统管理员联系！"},
        {"server-error", "Http 500 错误"},
    };
    // Each fault is served three times, but the transfer ends at the first one: one error whose
    // text starts with the case's text, no retries, the local file unchanged and no temporary
    // left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        events.errors.clear();
        events.retries.clear();
        // The answer would be good again from the fourth request on: a transfer that asked again
        // would end well.
        server.Server().Misbehave(c.fault, 3, "DownloadFile");
        {
            auto down = Transfer(1, local, "7\\r.bin", 65537);
            EXPECT_FALSE(down.Run());
        }
        ASSERT_EQ(events.errors.size(), 1u);
        EXPECT_EQ(events.errors[0].rfind(c.text, 0), 0u) << events.errors[0];
        EXPECT_TRUE(events.retries.empty());
        EXPECT_EQ(ReadAll(local), "teacher's own text");
        EXPECT_EQ(std::distance(fs::directory_iterator(local.parent_path()), fs::directory_iterator()), 1);
        // Puts the server back to normal answers before the next case.
        server.Server().Misbehave("none");
    }
}

TEST_F(FileTransferTaskTest, ALinkThatStaysDownEndsTheTransferWithTheConnectionsTextAfterItsRetries)
{
    WriteAll(root / "up" / "d.bin", big);
    ASSERT_TRUE(Transfer(0, root / "up" / "d.bin", "7\\d.bin", 65537).Run());
    const std::string refused = "无法连接服务器：127.0.0.1:" + std::to_string(server.Server().Port());
    server.Server().Stop();
    for (long direction : {0L, 1L}) {
        SCOPED_TRACE(direction);
        events.errors.clear();
        events.retries.clear();
        auto task = Transfer(direction, root / (direction ? "down" : "up") / "d.bin", "7\\d.bin", 65537);
        // With the server stopped, a limit of 3 gives two retry notices and then one error
        // carrying the connection's text, in both directions.
        task.maxFailuresAtPosition = 3;
        EXPECT_FALSE(task.Run());
        ASSERT_EQ(events.errors.size(), 1u);
        EXPECT_EQ(events.errors[0], refused);
        EXPECT_EQ(events.retries,
                  (std::vector<std::string>{"连接中断，正在重试（第1次）", "连接中断，正在重试（第2次）"}));
    }
}

TEST_F(FileTransferTaskTest, FailedDownloadLeavesTheOldFileAndNoPart)
{
    const fs::path local = root / "7" / "old.txt";
    WriteAll(local, "teacher's own text");
    {
        // A file the server does not have ends the download with one error and no completion, and
        // the local file keeps its text.
        auto task = Transfer(1, local, "7\\missing.txt", 100);
        EXPECT_FALSE(task.Run());
        ASSERT_EQ(events.errors.size(), 1u);
        EXPECT_EQ(events.completions, 0);
        EXPECT_EQ(ReadAll(local), "teacher's own text");
    }
    // The part goes with the task that fetched it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "7"), fs::directory_iterator()), 1);

    // The server's file is shorter than the list said: a 0-byte piece is an error, not a hang.
    WriteAll(root / "up.txt", "abc");
    auto up = Transfer(0, root / "up.txt", "7\\short.txt", 3);
    ASSERT_TRUE(up.Run());
    // The task expects 10 bytes but the server has 3. The download fails with a second error, and
    // the local file is left as it was.
    auto shortDown = Transfer(1, local, "7\\short.txt", 10);
    EXPECT_FALSE(shortDown.Run());
    EXPECT_EQ(events.errors.size(), 2u);
    EXPECT_EQ(ReadAll(local), "teacher's own text");
}

TEST_F(FileTransferTaskTest, FilesOfTwoGigabytesOrMoreAreRefused)
{
    for (long direction : {0L, 1L}) {
        // 1<<31 is 2147483648 bytes. Both directions are refused: the first error names the 2GB
        // limit, and nothing reaches the server.
        auto task = Transfer(direction, root / "huge.bin", "7\\huge.bin", std::int64_t{1} << 31);
        EXPECT_FALSE(task.Run());
    }
    ASSERT_EQ(events.errors.size(), 2u);
    EXPECT_NE(events.errors[0].find("2GB"), std::string::npos);
    EXPECT_FALSE(fs::exists(ServerFile("7/huge.bin")));

    WriteAll(root / "shrunk.bin", "ab");
    // The local file holds 2 bytes while the task says 5. With two failures allowed at one
    // position, the upload ends with a third error.
    auto shrunk = Transfer(0, root / "shrunk.bin", "7\\shrunk.bin", 5);
    shrunk.maxFailuresAtPosition = 2;
    EXPECT_FALSE(shrunk.Run());
    EXPECT_EQ(events.errors.size(), 3u);
}

}  // namespace
