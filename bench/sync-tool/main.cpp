// bench-sync [nodes] [total MiB]: uploads, then downloads, a classroom package through the
// synchronisation job to tools/courseserver on loopback, and sends and fetches the same files
// with curl (one request per file, one curl run). Prints the times and
// "ratio sync-up/curl: X" and "ratio sync-down/curl: Y".
#include "sync/mirroragent/SyncJob.h"

#include "serversession/tests/support/LoginServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <unistd.h>

using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

class Waiter : public IJobView, public ITaskListener, public ITaskTable {
public:
    void OnStarting() override {}
    void OnPlanning() override {}
    void OnPlanned() override {}
    void OnRunning() override {}
    void OnAllDone() override { Finish(true); }
    void OnFailed(const char* text) override { std::fprintf(stderr, "job failed: %s\n", text), Finish(false); }
    void TaskStarted(QueuedTask*) override {}
    void TaskProgress(QueuedTask*, long, long) override {}
    void TaskCompleted(QueuedTask*) override {}
    void TaskFailed(QueuedTask*, const char* text) override { std::fprintf(stderr, "task failed: %s\n", text), Finish(false); }
    void TaskCancelled(QueuedTask*) override {}
    void TaskAdded(QueuedTask*) override {}
    bool Wait()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_ended; });
        return m_ok;
    }

private:
    void Finish(bool ok)
    {
        std::lock_guard guard(m_lock);
        if (!m_ended)
            m_ok = ok;
        m_ended = true;
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ended = false, m_ok = false;
};

double Seconds(const std::function<bool()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
        std::fprintf(stderr, "run failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* kEmptyList = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\"/></Book>";

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv)
{
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 200;
    const long long totalMiB = argc > 2 ? std::atoll(argv[2]) : 1024;
    const long long perNode = totalMiB * 1024 * 1024 / nodes;
    CLoginServer server;
    const fs::path work = fs::temp_directory_path() / ("bench-sync-" + std::to_string(::getpid()));
    fs::create_directories(work / "tmp");
    WriteText(server.Server().DataDir() / "BookData" / "101" / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);

    // The package: one file of perNode bytes per node.
    std::string list = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">";
    std::mt19937_64 random(7);
    std::string block(1 << 20, '\0');
    std::string curlUp;
    for (int i = 1; i <= nodes; ++i) {
        list += "<Node Id=\"" + std::to_string(i) + "\" Title=\"n" + std::to_string(i) + "\" ContentSize=\"" +
                std::to_string(perNode) + "\"/>";
        const fs::path file = work / "pkg" / "Data" / "Courseware" / "Book" / std::to_string(i) / "data.bin";
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        for (long long left = perNode; left > 0; left -= static_cast<long long>(block.size())) {
            for (size_t k = 0; k < block.size(); k += 8)
                *reinterpret_cast<std::uint64_t*>(&block[k]) = random();
            out.write(block.data(), static_cast<std::streamsize>(std::min<long long>(left, block.size())));
        }
        curlUp += std::string(i > 1 ? "next\n" : "") + "url = \"" + server.Url() + "test/size\"\nform = \"File=@" + file.string() + "\"\noutput = \"/dev/null\"\nheader = \"Expect:\"\n";
    }
    list += "</Node></Book>";
    WriteText(work / "pkg" / "Data" / "DataBase" / "Book" / "NodeList.xml", list);
    WriteText(work / "curl-up.cfg", curlUp);

    CLoginSession login(server.Url());
    login.OpenSession(CLoginServer::School);
    login.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
    login.EnterCourse(101);
    auto runJob = [&](long direction, const fs::path& package) {
        Waiter waiter;
        SyncJob job(&waiter, &waiter, direction, &waiter, &login, 101, package, work / "tmp");
        job.Start();
        const bool ok = waiter.Wait();
        job.Stop();
        return ok;
    };

    const double up = Seconds([&] { return runJob(0, work / "pkg"); });
    const double curlUpTime = Seconds([&] {
        return std::system(("curl -s --fail --http1.0 -K '" + (work / "curl-up.cfg").string() + "'").c_str()) == 0;
    });

    // The server's copies, served as plain files for curl.
    std::string curlDown;
    const fs::path serverRes = server.Server().DataDir() / "BookData" / "101" / "Data" / "Courseware" / "Book";
    for (int i = 1; i <= nodes; ++i) {
        const fs::path served = server.Server().DataDir() / "www" / std::to_string(i) / "data.bin";
        fs::create_directories(served.parent_path());
        fs::create_hard_link(serverRes / std::to_string(i) / "data.bin", served);
        curlDown += std::string(i > 1 ? "next\n" : "") + "url = \"" + server.Url() + std::to_string(i) + "/data.bin\"\noutput = \"" +
                    (work / "curl" / (std::to_string(i) + ".bin")).string() + "\"\n";
    }
    fs::create_directories(work / "curl");
    WriteText(work / "curl-down.cfg", curlDown);
    WriteText(work / "copy" / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);
    const double down = Seconds([&] { return runJob(1, work / "copy"); });
    const double curlDownTime = Seconds([&] {
        return std::system(("curl -s --fail --http1.0 -K '" + (work / "curl-down.cfg").string() + "'").c_str()) == 0;
    });
    for (int i = 1; i <= nodes; ++i) {
        const auto a = work / "pkg" / "Data" / "Courseware" / "Book" / std::to_string(i) / "data.bin";
        const auto b = work / "copy" / "Data" / "Courseware" / "Book" / std::to_string(i) / "data.bin";
        if (fs::file_size(a) != fs::file_size(b)) {
            std::fprintf(stderr, "node %d came back with another size\n", i);
            return 1;
        }
    }
    fs::remove_all(work);
    std::printf("package: %d nodes, %lld MiB\n", nodes, totalMiB);
    std::printf("sync-up %.3f s, curl %.3f s\nsync-down %.3f s, curl %.3f s\n", up, curlUpTime, down, curlDownTime);
    std::printf("ratio sync-up/curl: %.2f\nratio sync-down/curl: %.2f\n", up / curlUpTime, down / curlDownTime);
    return 0;
}
