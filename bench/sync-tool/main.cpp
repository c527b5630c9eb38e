// Helper of bench/sync and bench/plan: MirrorAgent's synchronisation job without its window.
//   bench-sync data <folder>                 a course server's data folder: school 砚湖大学, user
//                                            "teacher" (password "secret1") with course 101, whose
//                                            package on the server is empty
//   bench-sync make <package> <nodes> <MiB>  a classroom package of that many nodes, one file of
//                                            random bytes each, that many MiB in all
//   bench-sync up|down <server url> <package> <temporary folder>
//                                            logs in, enters course 101 and runs the job that
//                                            uploads the package, or downloads into it
//   bench-sync list <NodeList.xml> <nodes> [time]
//                                            a node list of that many sections under the root,
//                                            each last changed at that time (50 unless given)
//   bench-sync diff <package> <data folder>  the tree diff alone: opens the package's node list
//                                            and the one in the folder as a job does and diffs
//                                            them for an upload; prints the count of sections
//   bench-sync flushes <package> <folder>    what a download into the package flushes, done again
//                                            in the folder: a line of the node list's log for
//                                            each node, each flushed, then the list once
#include "sync/mirroragent/NodeListLog.h"
#include "sync/mirroragent/SyncJob.h"
#include "sync/mirroragent/TreeDiff.h"

#include "foundation/IniFile.h"
#include "foundation/MD5Digest.h"
#include "foundation/Text.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

constexpr const char* School = "砚湖大学";
constexpr long CourseId = 101;
const char* kEmptyList = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\"/></Book>";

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
    void TaskFailed(QueuedTask*, const char* text) override
    {
        std::fprintf(stderr, "task failed: %s\n", text), Finish(false);
    }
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

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

int Data(const fs::path& folder)
{
    const Tamrovel::CIniFile courses(folder / "CourseMgr" / "Courses.ini");
    fs::create_directories(folder / "CourseMgr");
    fs::create_directories(folder / "Login");
    courses.WriteIniValue(std::to_string(CourseId), "Province", "11");
    courses.WriteIniValue(std::to_string(CourseId), "School", School);
    courses.WriteIniValue(std::to_string(CourseId), "Name", "大学物理");
    courses.WriteIniValue(std::to_string(CourseId), "Teacher", "王老师");
    const Tamrovel::CIniFile users(folder / "Login" / "Users.ini");
    users.WriteIniValue("teacher", "School", School);
    users.WriteIniValue("teacher", "Password", Tamrovel::MD5HexOfBytes(Tamrovel::ToCp936("secret1")));
    users.WriteIniValue("teacher", "Courses", std::to_string(CourseId));
    WriteText(folder / "BookData" / std::to_string(CourseId) / "Data" / "DataBase" / "Book" / "NodeList.xml", kEmptyList);
    return 0;
}

int Make(const fs::path& package, int nodes, long long totalMiB)
{
    const long long perNode = totalMiB * 1024 * 1024 / nodes;
    std::string list = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">";
    std::mt19937_64 random(7);
    std::string block(1 << 20, '\0');
    for (int i = 1; i <= nodes; ++i) {
        list += "<Node Id=\"" + std::to_string(i) + "\" Title=\"n" + std::to_string(i) + "\" ContentSize=\"" +
                std::to_string(perNode) + "\"/>";
        const fs::path file = package / "Data" / "Courseware" / "Book" / std::to_string(i) / "data.bin";
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        for (long long left = perNode; left > 0; left -= static_cast<long long>(block.size())) {
            for (size_t k = 0; k < block.size(); k += 8)
                *reinterpret_cast<std::uint64_t*>(&block[k]) = random();
            out.write(block.data(), static_cast<std::streamsize>(std::min<long long>(left, block.size())));
        }
    }
    list += "</Node></Book>";
    WriteText(package / "Data" / "DataBase" / "Book" / "NodeList.xml", list);
    return 0;
}

// The session stays open at the end: the peer's replay of the same requests goes on using it.
int Run(long direction, const std::string& server, const fs::path& package, const fs::path& temporary)
{
    CLoginSession login(server);
    login.OpenSession(School);
    login.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
    login.EnterCourse(CourseId);
    Waiter waiter;
    SyncJob job(&waiter, &waiter, direction, &waiter, &login, CourseId, package, temporary);
    job.Start();
    const bool ok = waiter.Wait();
    job.Stop();
    return ok ? 0 : 1;
}

int List(const fs::path& file, int nodes, long time)
{
    std::string list = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">";
    const std::string modified = "\" TimeLastModified=\"" + std::to_string(time) + "\"/>";
    for (int i = 1; i <= nodes; ++i)
        list += "<Node Id=\"" + std::to_string(i) + "\" Title=\"n" + std::to_string(i) + modified;
    list += "</Node></Book>";
    WriteText(file, list);
    return 0;
}

// The peer of a download flushes the same data as often as the job: the log's lines the job
// flushes one by one as its nodes finish, and the list it writes once at its end.
int Flushes(const fs::path& package, const fs::path& folder)
{
    CXmlBookStore store;
    store.Open(package / "Data" / "DataBase" / "Book", package / "Data" / "Courseware" / "Book");
    fs::create_directories(folder);
    {
        Tamrovel::Sync::CNodeListLog log(folder / "NodeList.log", store.GetNodeListPath());
        for (const xmlNodePtr element : store.SelectNodes([](xmlNodePtr) { return true; })) {
            const long id = CXmlValue::Text(GetAttributeText(element, "Id", "0")).ToLong();
            CBookNode node;
            if (id != 0 && node.Open(&store, &id))
                log.NodeFinished(node);
        }
    }
    store.GetDocument().Save(folder / "NodeList.xml", Tamrovel::File::CAtomicFile::Flush::Yes, false);
    return 0;
}

int Diff(const fs::path& package, const fs::path& serverData)
{
    CXmlBookStore local, server;
    local.Open(package / "Data" / "DataBase" / "Book", package / "Data" / "Courseware" / "Book");
    server.Open(serverData, serverData / "res");
    const long rootId = 0;
    CBookNode localRoot, serverRoot;
    if (!localRoot.Open(&local, &rootId) || !serverRoot.Open(&server, &rootId)) {
        std::fprintf(stderr, "bench-sync: a list without its root\n");
        return 1;
    }
    std::printf("%zu sections diffed\n", DiffTrees(localRoot, serverRoot).size());
    // MirrorAgent goes on with the lists: they are not freed here either.
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "data" && argc == 3)
            return Data(argv[2]);
        if (command == "make" && argc == 5)
            return Make(argv[2], std::atoi(argv[3]), std::atoll(argv[4]));
        if ((command == "up" || command == "down") && argc == 5)
            return Run(command == "up" ? 0 : 1, argv[2], argv[3], argv[4]);
        if (command == "flushes" && argc == 4)
            return Flushes(argv[2], argv[3]);
        if (command == "list" && (argc == 4 || argc == 5))
            return List(argv[2], std::atoi(argv[3]), argc == 5 ? std::atol(argv[4]) : 50);
        if (command == "diff" && argc == 4)
            return Diff(argv[2], argv[3]);
        if (command == "tdiff" && argc == 4) {
            int rc = 0;
            std::thread t([&] { rc = Diff(argv[2], argv[3]); });
            t.join();
            return rc;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-sync: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench-sync data <folder> | make <package> <nodes> <MiB> | "
                         "up|down <server url> <package> <temporary folder> | list <file> <nodes> [time] | "
                         "diff <package> <data folder> | flushes <package> <folder>\n");
    return 2;
}
