// ctest-labels: crash
// A course survives a kill at any moment of each operation that changes both its database and its
// files. The operation runs in a child process that ends at its N-th file-system step (the fault
// seam), for every N until it runs to its end; then the course is opened again (its journal
// settled as the opening does) and checked: the database's integrity, rows and section folders
// both ways, the whole course exactly as before or exactly as after the operation, nothing hidden
// left behind, and the operation run again ends as an uninterrupted one does.
// CRASH_STEP_STRIDE=n kills at every n-th step only; CRASH_TIMED_KILLS=n sets how many SIGKILLs
// at moments spread over each run follow (8); scripts/crash-soak runs it long.

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"
#include "coursestore/CourseSession.h"
#include "coursestore/NodeFile.h"
#include "coursestore/NodeTransferTask.h"
#include "coursestore/OperationJournal.h"
#include "coursestore/SiteTemplates.h"
#include "coursestore/SqliteConnection.h"
#include "coursestore/UserPrompt.h"
#include "coursestudio/EditorSave.h"
#include "coursestudio/TemplateSkinCopy.h"
#include "foundation/FaultPoint.h"
#include "foundation/tests/support/FlushOrderRecorder.h"
#include "foundation/tests/support/SeamSteps.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <set>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace fs = std::filesystem;
namespace Fault = Tamrovel::Fault;

namespace {

constexpr long kCourseId = 7;
const CourseInfo kCourse{kCourseId, "物理", "王老师"};

void Put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Get(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Bytes that tell each file apart and that a cut copy does not match.
std::string Picture(const std::string& name, size_t size = 20000)
{
    std::string bytes = "PNG " + name + " ";
    while (bytes.size() < size)
        bytes += name;
    return bytes;
}

// The course as the checks see it.
struct Snapshot {
    std::map<int, std::string> rows;           // Id: the columns an operation changes
    std::map<std::string, std::string> files;  // below Data/Courseware: the bytes; a folder ends with "/"
    std::string templateName;
    bool operator==(const Snapshot&) const = default;
};

// A file copied into a section is named by the minute it was copied in: runs in other minutes
// give other names for the same course.
Snapshot WithoutTimeNames(const Snapshot& snapshot)
{
    static const std::regex minute("[0-9]{12}");
    Snapshot plain;
    plain.templateName = snapshot.templateName;
    for (const auto& [id, row] : snapshot.rows)
        plain.rows[id] = std::regex_replace(row, minute, "#");
    for (const auto& [path, bytes] : snapshot.files)
        plain.files[std::regex_replace(path, minute, "#")] = bytes;
    return plain;
}

// The first difference of two snapshots, for a failure's message.
std::string FirstDifference(const Snapshot& a, const Snapshot& b)
{
    if (a.templateName != b.templateName)
        return "template " + a.templateName + " / " + b.templateName;
    for (const auto& [id, row] : a.rows)
        if (!b.rows.count(id) || b.rows.at(id) != row)
            return "row " + std::to_string(id) + ": " + row + " / " + (b.rows.count(id) ? b.rows.at(id) : "none");
    for (const auto& [id, row] : b.rows)
        if (!a.rows.count(id))
            return "row " + std::to_string(id) + ": none / " + row;
    for (const auto& [path, bytes] : a.files)
        if (!b.files.count(path) || b.files.at(path) != bytes)
            return "file " + path + (b.files.count(path) ? " differs" : " only in the first");
    for (const auto& [path, bytes] : b.files)
        if (!a.files.count(path))
            return "file " + path + " only in the second";
    return "none";
}

// One course folder (project file, Data) with its database open: what a section object needs.
class CCrashCourse : public ICourseContext {
public:
    CCrashCourse(const fs::path& folder, CAppInfo& appInfo)
        : m_folder(folder / "course.ktp"),
          m_appInfo(appInfo),
          m_database(m_folder.GetDatabasePath(), 1, "school", kCourseId)
    {
        if (!m_database.Open())
            throw std::runtime_error("cannot open the course database: " + m_database.GetLastError());
    }

    CBookDatabase& GetDatabase() override { return m_database; }
    fs::path GetNodeResourceFolder() const override { return m_folder.GetNodeResourceFolder(); }
    std::string GetTemplateName() const override
    {
        CCourseProjectFile file;
        return file.SetFileName(m_folder.GetProjectPath()) && file.Read() ? file.GetTemplateName() : "";
    }
    CourseInfo GetCourseInfo() const override { return kCourse; }
    CAppInfo& GetAppInfo() override { return m_appInfo; }
    IUserPrompt* GetPrompt() override { return m_prompt; }
    void SetPrompt(IUserPrompt* prompt) { m_prompt = prompt; }
    void PostNodeFolderChanged(int) override {}

    // As the course session stores it: a full disk is told as such.
    bool StoreTemplateName(const std::string& name) const
    {
        CCourseProjectFile file;
        if (file.SetFileName(m_folder.GetProjectPath()) && file.SetCourseInfo(kCourse) && file.SetTemplateName(name) &&
            file.Write())
            return true;
        if (file.LastFailedForSpace())
            throw CNoSpaceException(m_folder.GetFolder());
        return false;
    }
    CNodeFile Section(int id)
    {
        const BookNodeInfo row = m_database.GetNode(id);
        return CNodeFile(*this, id, row.Title, row.Type);
    }
    // What the course's opening does before it reads the course.
    void Open() { CCourseSession::SettleKilledWork(m_folder, {&m_database, GetTemplateName()}); }
    const CCourseFolder& Folder() const { return m_folder; }

private:
    CCourseFolder m_folder;
    CAppInfo& m_appInfo;
    CBookDatabase m_database;
    IUserPrompt* m_prompt = nullptr;
};

// The messages a course shows, kept; questions are answered no.
class CKeptMessages : public IUserPrompt {
public:
    bool QueryYesNoAll(const std::string&, bool& always) override
    {
        always = false;
        return false;
    }
    void ShowMessage(const std::string& text, const std::string&, Tamrovel::MessageIcon) override
    {
        messages.push_back(text);
    }
    std::vector<std::string> messages;
};

// A file system of its own for a course, small enough to be filled: a tmpfs mounted for the test,
// which only root may do. Reason() tells why there is none.
class CSmallDisk {
public:
    CSmallDisk(const fs::path& at, size_t bytes) : m_at(at)
    {
        fs::create_directories(at);
        if (::geteuid() != 0) {
            m_reason = "mounting a small file system needs root; the test runs as user " + std::to_string(::geteuid());
            return;
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_reason = "tmpfs cannot be mounted here: " + std::string(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~CSmallDisk()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    bool IsMounted() const { return m_mounted; }
    const std::string& Reason() const { return m_reason; }
    std::uint64_t FreeBytes() const
    {
        struct statvfs info {};
        return ::statvfs(m_at.c_str(), &info) == 0 ? std::uint64_t{info.f_bavail} * info.f_frsize : 0;
    }
    // A file that takes all the free space but that many bytes.
    void FillLeaving(std::uint64_t bytes)
    {
        const fs::path filler = m_at / "filler";
        fs::remove(filler);
        const std::uint64_t free = FreeBytes();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(free > bytes ? free - bytes : 0)), 0);
        ::close(fd);
    }

private:
    fs::path m_at;
    bool m_mounted = false;
    std::string m_reason;
};

// Every file below the folder with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        files[it->path().lexically_relative(folder).string() + (it->is_directory() ? "/" : "")] = it->is_regular_file()
                                                                                                      ? Get(it->path())
                                                                                                      : "";
    return files;
}

using Operation = std::function<void(CCrashCourse&)>;

class CourseCrashTest : public ::testing::Test {
protected:
    // Thousands of runs each flush their journal entry and commit: in memory the flushes cost
    // nothing, and a kill leaves the files as it would on a disk.
    // The editor takes no pictures from below /dev: they lie in the usual temporary folder.
    static void SetUpTestSuite()
    {
        s_pictureFolder = std::make_unique<Tamrovel::Testing::CTempFolder>();
        if (::access("/dev/shm", W_OK | X_OK) == 0)
            ::setenv("TMPDIR", "/dev/shm", 1);
    }
    static void TearDownTestSuite() { s_pictureFolder.reset(); }

    void SetUp() override
    {
        const fs::path program = m_temp / "bin";
        Put(program / "AppInfo.ini", "[SysInfo]\r\nProvince=1\r\nSchoolName=school\r\n");
        m_appInfo = std::make_unique<CAppInfo>(program / "CourseStudio");
        MakeTemplates();
        MakeBaseCourse();
    }

    void MakeTemplates()
    {
        for (const char* name : {"蓝天", "新"}) {
            const fs::path root = m_templates / name;
            for (int i = 0; i < 14; ++i) {
                Put(root / "eht" / "htm" / ("页面" + std::to_string(i) + ".htm"),
                    Picture(std::string(name) + "htm" + std::to_string(i), 3000));
                Put(root / "eht" / "images" / ("i" + std::to_string(i) + ".gif"),
                    Picture(std::string(name) + "gif" + std::to_string(i), 6000));
            }
            for (int i = 0; i < 3; ++i)
                Put(root / "Skin" / "Css" / ("s" + std::to_string(i) + ".css"),
                    Picture(std::string(name) + "css" + std::to_string(i), 2000));
        }
    }

    // A page with its pictures, made the way a course holds one.
    void MakePage(CCrashCourse& course, CNodeFile& section, const std::string& tag, int pictures)
    {
        std::string page = "<p>" + tag + "</p>";
        for (int i = 0; i < pictures; ++i) {
            const std::string name = tag + "-" + std::to_string(i) + ".png";
            Put(section.GetFolder() / "res" / name, Picture(name));
            page += "<img src=\"res/" + name + "\">";
        }
        Put(section.GetFolder() / "Content.htm", page);
        course.GetDatabase().SetNodeContent(section.GetId(), NodeContentPage,
                                            "N" + std::to_string(section.GetId()) + "\\Content.htm", 0, "", "");
    }

    void MakeBaseCourse()
    {
        const fs::path data = m_base / "Data";
        fs::create_directories(data / "DataBase");
        fs::create_directories(data / "Courseware" / "NodeResource");
        fs::copy_file(fs::path(SUITE_PROGRAM_DIR) / "SysData" / "Data" / "DataBase" / "KTCourse.mdb",
                      data / "DataBase" / "KTCourse.mdb");
        CCrashCourse course(m_base, *m_appInfo);
        ASSERT_TRUE(course.StoreTemplateName("蓝天"));
        ASSERT_TRUE(course.GetDatabase().SetFixedTitles("school", kCourse.Name, kCourse.TeacherName));
        ASSERT_EQ(CopyTemplateFiles(CSiteTemplates(m_templates), "蓝天", course.GetNodeResourceFolder()),
                  TemplateCopyResult::Done);
        CNodeFile root = course.Section(CBookDatabase::RootId);

        CNodeFile branch = root.AddChild("甲");
        m_branch = branch.GetId();
        MakePage(course, branch, "甲", 4);
        for (int i = 0; i < 10; ++i) {
            CNodeFile child = branch.AddChild("甲" + std::to_string(i));
            MakePage(course, child, "甲" + std::to_string(i), 2);
        }
        CNodeFile target = root.AddChild("乙");
        m_target = target.GetId();
        MakePage(course, target, "乙", 5);
        CNodeFile edited = root.AddChild("丙");
        m_edited = edited.GetId();
        MakePage(course, edited, "丙", 1);
        m_importParent = root.AddChild("丁").GetId();
        m_empty = root.AddChild("戊").GetId();
        // A page without pictures has no resource folder yet.
        CNodeFile bare = root.AddChild("己");
        m_bare = bare.GetId();
        MakePage(course, bare, "己", 0);

        CNodeTransferTask exporter;
        fs::create_directories(m_export);
        ASSERT_TRUE(exporter.Execute(true, branch, m_export, nullptr));
        for (int i = 0; i < 20; ++i)
            Put(m_source / ("第" + std::to_string(i) + "课.txt"), Picture("lesson" + std::to_string(i), 4000));
        for (int i = 0; i < 5; ++i)
            Put(m_source / "附录" / ("附" + std::to_string(i) + ".txt"), Picture("appendix" + std::to_string(i), 4000));
        for (int i = 0; i < 8; ++i)
            Put(m_pictures / ("图" + std::to_string(i) + ".png"), Picture("picture" + std::to_string(i), 30000));
        Put(m_site / "index.htm", "<p>site</p>");
        for (int i = 0; i < 12; ++i)
            Put(m_site / "pages" / ("p" + std::to_string(i) + ".htm"), Picture("site page" + std::to_string(i), 5000));
    }

    // A fresh copy of the course as it was before the operation.
    fs::path Fresh(const std::string& name)
    {
        const fs::path folder = m_temp / name;
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::copy(m_base, folder, fs::copy_options::recursive);
        return folder;
    }

    Snapshot Take(CCrashCourse& course)
    {
        Snapshot snapshot;
        CSqliteConnection connection;
        connection.Open(course.Folder().GetDatabasePath(), true);
        auto rows = connection.Prepare("SELECT Id, ParentId, \"Index\", Title, Type, Path, OpenType FROM Book");
        while (rows.Step())
            snapshot.rows[rows.ColumnInt(0)] = rows.ColumnText(1) + "|" + rows.ColumnText(2) + "|" +
                                               rows.ColumnText(3) + "|" + rows.ColumnText(4) + "|" +
                                               rows.ColumnText(5) + "|" + rows.ColumnText(6);
        const fs::path courseware = course.Folder().GetDataFolder() / "Courseware";
        for (auto it = fs::recursive_directory_iterator(courseware); it != fs::recursive_directory_iterator(); ++it) {
            const std::string path = it->path().lexically_relative(courseware).string();
            if (it->is_regular_file())
                snapshot.files[path] = Get(it->path());
            else if (it->is_directory())
                snapshot.files[path + "/"] = "";
        }
        snapshot.templateName = course.GetTemplateName();
        return snapshot;
    }

    // What holds after every opening, whatever the operation.
    void CheckSound(CCrashCourse& course, const std::string& where)
    {
        SCOPED_TRACE(where);
        CSqliteConnection connection;
        connection.Open(course.Folder().GetDatabasePath(), true);
        auto check = connection.Prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.ColumnText(0), "ok");
        std::vector<int> ids;
        ASSERT_TRUE(course.GetDatabase().GetRowIds(ids));
        std::set<int> sections;
        for (int id : ids)
            if (CBookDatabase::IsSection(id)) {
                sections.insert(id);
                EXPECT_TRUE(fs::is_directory(course.GetNodeResourceFolder() / ("N" + std::to_string(id))))
                    << "row " << id << " without its folder";
            }
        for (const auto& entry : fs::directory_iterator(course.GetNodeResourceFolder())) {
            const int id = CCourseFolder::SectionIdOfFolderName(entry.path().filename().string());
            EXPECT_TRUE(id < 0 || sections.count(id)) << entry.path() << " without its row";
        }
        // Nothing beside the project file: no temporary of a killed write of it.
        std::set<std::string> courseFolder;
        for (const auto& entry : fs::directory_iterator(course.Folder().GetFolder()))
            courseFolder.insert(entry.path().filename().string());
        EXPECT_EQ(courseFolder, (std::set<std::string>{"course.ktp", "Data"}));
        const fs::path data = course.Folder().GetDataFolder();
        for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            EXPECT_FALSE(name.front() == '.' || name.ends_with(".journal") || name == "UnownedSections")
                << it->path() << " left behind";
        }
    }

    enum class Ended { Done, Killed, Failed };

    // Runs the operation on the course folder in a child process: ended by the seam at the given
    // step (0: never), or by SIGKILL killAfter its start (negative: never). took: from its start
    // to its end.
    Ended RunInChild(const fs::path& folder, const Operation& operation, int step, std::chrono::microseconds killAfter,
                     std::chrono::microseconds* took = nullptr)
    {
        int started[2];
        if (::pipe(started) != 0)
            return Ended::Failed;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(started[0]);
            int status = 0;
            try {
                CCrashCourse course(folder, *m_appInfo);
                if (step > 0)
                    Fault::Arm(step, Fault::Action::Exit);
                const char go = 1;
                if (::write(started[1], &go, 1) != 1)
                    ::_exit(1);
                operation(course);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        ::close(started[1]);
        char go = 0;
        const bool running = child > 0 && ::read(started[0], &go, 1) == 1;
        ::close(started[0]);
        const auto start = std::chrono::steady_clock::now();
        if (running && killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        if (child <= 0 || ::waitpid(child, &status, 0) != child)
            return Ended::Failed;
        if (took)
            *took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return Ended::Done;
        if ((WIFEXITED(status) && WEXITSTATUS(status) == Fault::ExitStatus) ||
            (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            return Ended::Killed;
        return Ended::Failed;
    }

    // The course a killed run left, opened: sound, and old or new; the old one, run again, new.
    // True when it was the old one.
    bool CheckAfterKill(const fs::path& folder, const Operation& operation, const std::string& where,
                        const Snapshot& before, const std::function<bool(const Snapshot&)>& matchesAfter)
    {
        CCrashCourse course(folder, *m_appInfo);
        course.Open();
        CheckSound(course, where);
        const Snapshot now = Take(course);
        if (now != before) {
            EXPECT_TRUE(matchesAfter(now)) << where << ": neither the old course nor the new one ("
                                           << FirstDifference(WithoutTimeNames(now), WithoutTimeNames(m_after)) << ")";
            return false;
        }
        operation(course);
        CheckSound(course, where + ", run again");
        const Snapshot again = Take(course);
        EXPECT_TRUE(matchesAfter(again)) << where << ": run again it differs from an uninterrupted run ("
                                         << FirstDifference(WithoutTimeNames(again), WithoutTimeNames(m_after)) << ")";
        return true;
    }

    // Runs the operation killed at each step in turn, until it runs to its end, then killed with
    // SIGKILL at moments spread over its run; isAfter tells the course after the operation,
    // compared against an uninterrupted run's.
    void KillAtEveryStep(const std::string& name, const Operation& operation,
                         const std::function<bool(const Snapshot&, const Snapshot&, const Snapshot&)>& isAfter = {})
    {
        Snapshot before, after;
        {
            CCrashCourse course(Fresh(name), *m_appInfo);
            before = Take(course);
            operation(course);
            after = Take(course);
        }
        m_after = after;
        ASSERT_NE(before, after);
        const auto matchesAfter = [&](const Snapshot& now) {
            return isAfter ? isAfter(before, after, now) : WithoutTimeNames(now) == WithoutTimeNames(after);
        };
        const char* strideText = std::getenv("CRASH_STEP_STRIDE");
        const int stride = strideText ? std::max(1, std::atoi(strideText)) : 1;
        const std::chrono::microseconds never{-1};
        int killed = 0, old = 0;
        for (int step = 1;; step += stride) {
            const fs::path folder = Fresh(name);
            const Ended ended = RunInChild(folder, operation, step, never);
            ASSERT_NE(ended, Ended::Failed) << name << " failed at step " << step;
            if (ended == Ended::Done)
                break;
            ++killed;
            old += CheckAfterKill(folder, operation, name + " killed at step " + std::to_string(step), before,
                                  matchesAfter);
            if (HasFailure())
                return;
        }
        EXPECT_GT(killed, 10) << name << " took too few steps to test";
        EXPECT_GT(old, 0);

        std::chrono::microseconds took{};
        ASSERT_EQ(RunInChild(Fresh(name), operation, 0, never, &took), Ended::Done);
        const char* killsText = std::getenv("CRASH_TIMED_KILLS");
        const int kKills = killsText ? std::max(0, std::atoi(killsText)) : 8;
        int timedKills = 0;
        for (int i = 1; i <= kKills; ++i) {
            const fs::path folder = Fresh(name);
            const auto at = took * i / (kKills + 1);
            const Ended ended = RunInChild(folder, operation, 0, at);
            ASSERT_NE(ended, Ended::Failed) << name << " failed";
            if (ended != Ended::Killed)
                continue;
            ++timedKills;
            CheckAfterKill(folder, operation, name + " killed " + std::to_string(at.count()) + " µs in", before,
                           matchesAfter);
            if (HasFailure())
                return;
        }
        std::cout << name << ": killed at " << killed << " steps (" << old << " left the old course) and " << timedKills
                  << " times by SIGKILL in " << took.count() << " µs\n";
    }

    // The operations, each as a test runs it; one that fails throws.
    Operation ImportFolder() const
    {
        return [this](CCrashCourse& course) { course.Section(m_importParent).ImportFolder(m_source, "*.*", 0); };
    }
    Operation DeleteBranch() const
    {
        return [this](CCrashCourse& course) {
            if (!course.Section(m_branch).Delete())
                throw std::runtime_error("delete failed");
        };
    }
    Operation ImportSections() const
    {
        return [this](CCrashCourse& course) {
            CNodeFile target = course.Section(m_target);
            CNodeTransferTask task;
            if (!task.Execute(false, target, m_export, nullptr))
                throw std::runtime_error("section import failed: " + task.GetError());
        };
    }
    Operation NewContentFromSite(int id) const
    {
        return [this, id](CCrashCourse& course) {
            NodeFileParam site;
            site.nCreateType = CreateSite;
            site.strSiteFolder = m_site.string();
            site.strSiteHomePage = (m_site / "index.htm").string();
            course.Section(id).CreateContent(site);
        };
    }
    static Operation NewContentFromFile(int id, const fs::path& source)
    {
        return [id, source](CCrashCourse& course) {
            NodeFileParam file;
            file.nCreateType = CreateOutsideFile;
            file.strOutsideFile = source.string();
            course.Section(id).CreateContent(file);
        };
    }
    Operation ClearContent() const
    {
        return [this](CCrashCourse& course) {
            if (!course.Section(m_target).ClearContent())
                throw std::runtime_error("clear content failed");
        };
    }
    Operation ChangeTemplate() const
    {
        return [this](CCrashCourse& course) {
            const TemplateChange change = ChangeCourseTemplate(
                course.GetTemplateName(), "新", CSiteTemplates(m_templates), course.GetNodeResourceFolder(),
                [&](const std::string& name) { return course.StoreTemplateName(name); });
            if (change.result != TemplateChange::Done)
                throw std::runtime_error("template change failed: " + change.message);
        };
    }
    // The section's page saved with a picture of each in the picture folder, as the editor saves
    // it; the text the teacher reads when it failed, "saved" when it did not.
    std::string SavePageTold(CCrashCourse& course, int id) const
    {
        CNodeFile section = course.Section(id);
        std::string content = "<p>new</p>";
        PageAddresses addresses;
        for (const auto& entry : fs::directory_iterator(m_pictures)) {
            const std::string path = entry.path().string();
            content += "<img src=\"" + path + "\">";
            addresses.images.push_back({path, "file://" + path});
        }
        CEditorSave editorSave(PagePath(course, id), course.GetNodeResourceFolder());
        if (!editorSave.Prepare(content, addresses, "<p>old</p>"))
            return "nothing to save";
        editorSave.CopyResources({});
        if (!editorSave.Write([&](std::string_view text) { return section.SavePage(text); }))
            return editorSave.WriteFailureMessage();
        return editorSave.FailedSources().empty() ? "saved" : editorSave.FailureMessage();
    }
    Operation SavePage(int id) const
    {
        return [this, id](CCrashCourse& course) {
            if (const std::string told = SavePageTold(course, id); told != "saved")
                throw std::runtime_error("save failed: " + told);
        };
    }
    static fs::path PagePath(CCrashCourse& course, int id) { return course.Section(id).GetFolder() / "Content.htm"; }
    // The operation meeting a full disk (the seam) from the middle of its steps on, so that it
    // undoes what it made; the middle is counted on a fresh course of its own.
    Operation FullDiskMidway(const Operation& operation)
    {
        return [this, operation](CCrashCourse& course) {
            CCrashCourse trial(Fresh("steps"), *m_appInfo);
            const std::int64_t steps = Tamrovel::Testing::CountSeamSteps([&] { operation(trial); }).count;
            if (!Tamrovel::Testing::RunOnFullDisk(steps / 2, [&] { operation(course); }))
                throw std::runtime_error("the operation met no full disk");
        };
    }

    // One operation as the teacher meets it: the text it ends with.
    using Run = std::function<std::string(CCrashCourse&)>;

    // The step of the run's last database commit, counted on a fresh course of its own.
    std::int64_t LastDatabaseCommit(const Run& run)
    {
        CCrashCourse trial(Fresh("steps"), *m_appInfo);
        return Tamrovel::Testing::CountSeamSteps([&] { run(trial); }).lastCommit;
    }
    Run FolderImportTold()
    {
        return [this](CCrashCourse& course) -> std::string {
            CKeptMessages prompt;
            course.SetPrompt(&prompt);
            ImportFolder()(course);
            course.SetPrompt(nullptr);
            return prompt.messages.empty() ? "no message" : prompt.messages.back();
        };
    }

    std::vector<std::pair<const char*, Run>> FullDiskCases(const fs::path& big)
    {
        const auto thrown = [](const Operation& operation) -> Run {
            return [operation](CCrashCourse& course) -> std::string {
                try {
                    operation(course);
                } catch (const std::exception& error) {
                    return error.what();
                }
                return "no failure";
            };
        };
        return {
            {"folder import", FolderImportTold()},
            {"template change",
             [this](CCrashCourse& course) {
                 return ChangeCourseTemplate(course.GetTemplateName(), "新", CSiteTemplates(m_templates),
                                             course.GetNodeResourceFolder(),
                                             [&](const std::string& name) { return course.StoreTemplateName(name); })
                     .message;
             }},
            {"new content from a site", thrown(NewContentFromSite(m_target))},
            {"new content from a file", thrown(NewContentFromFile(m_empty, big))},
            {"editor save with pictures", [this](CCrashCourse& course) { return SavePageTold(course, m_edited); }},
            {"editor save, no res before", [this](CCrashCourse& course) { return SavePageTold(course, m_bare); }},
        };
    }

    // The text told and the course's folder after a failed run: the full disk named with a folder of
    // the course the teacher finds there, and every file and folder as before.
    void CheckToldAndUnchanged(const std::string& name, const fs::path& folder, const std::string& message,
                               const std::map<std::string, std::string>& before)
    {
        static const std::regex noSpace("磁盘空间不足，无法写入文件夹“(.+?)”！请释放磁盘空间后重试。(.*)");
        std::smatch match;
        const bool told = std::regex_match(message, match, noSpace);
        EXPECT_TRUE(told) << message;
        // A folder of the course the teacher finds there, not one the undone operation made.
        if (told) {
            EXPECT_TRUE(match[1].str().starts_with(folder.string())) << match[1].str();
            EXPECT_TRUE(fs::is_directory(match[1].str())) << match[1].str();
            // A template change goes on to name the template the course keeps.
            EXPECT_EQ(match[2].str(), name == "template change" ? "课程仍使用原模板\"蓝天\"。" : "");
        }
        const auto after = FilesBelow(folder);
        if (after != before) {
            for (const auto& [path, bytes] : after)
                if (!before.count(path) || before.at(path) != bytes) {
                    ADD_FAILURE() << "the course changed: " << path << (before.count(path) ? " differs" : " is new");
                    return;
                }
            for (const auto& [path, bytes] : before)
                if (!after.count(path)) {
                    ADD_FAILURE() << "the course changed: " << path << " is gone";
                    return;
                }
        }
    }

    Tamrovel::Testing::CTempFolder m_temp;
    fs::path m_templates = m_temp / "Templates";
    fs::path m_base = m_temp / "base";
    fs::path m_export = m_temp / "export";
    fs::path m_source = m_temp / "source";
    fs::path m_site = m_temp / "site";
    static inline std::unique_ptr<Tamrovel::Testing::CTempFolder> s_pictureFolder;
    fs::path m_pictures = s_pictureFolder->Path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::unique_ptr<CAppInfo> m_appInfo;
    Snapshot m_after;
    int m_branch = 0, m_target = 0, m_edited = 0, m_importParent = 0, m_empty = 0, m_bare = 0;
};

TEST_F(CourseCrashTest, FolderImport)
{
    KillAtEveryStep("import", ImportFolder());
}

TEST_F(CourseCrashTest, DeleteABranch)
{
    KillAtEveryStep("delete", DeleteBranch());
}

TEST_F(CourseCrashTest, SectionImportIntoASectionWithAPage)
{
    KillAtEveryStep("section import", ImportSections());
    // The new course has the export's files copied over the section's: the page of the export,
    // its pictures, and the section's own pictures, which the export does not have.
    const std::string folder = "NodeResource/N" + std::to_string(m_target) + "/";
    const std::pair<std::string, std::string> files[] = {
        {"Content.htm", Get(m_export / "0" / "Content.htm")},
        {"res/甲-0.png", Picture("甲-0.png")},
        {"res/乙-0.png", Picture("乙-0.png")},
        {"res/乙-4.png", Picture("乙-4.png")},
    };
    for (const auto& [name, bytes] : files) {
        const auto found = m_after.files.find(folder + name);
        ASSERT_NE(found, m_after.files.end()) << name;
        EXPECT_EQ(found->second, bytes) << name;
    }
}

// Over a page with pictures, and into a section that had no content (its folder empty).
TEST_F(CourseCrashTest, NewContentForASectionWithAPageOrWithNone)
{
    for (const auto& [name, id] : {std::pair{"new content", m_target}, std::pair{"new content, none before", m_empty}}) {
        KillAtEveryStep(name, NewContentFromSite(id));
        if (HasFailure())
            return;
    }
}

TEST_F(CourseCrashTest, ClearContentOfASectionWithAPage)
{
    KillAtEveryStep("clear content", ClearContent());
}

// Killed at every step, the project file's one write among them: the opening leaves nothing of
// a killed write beside the project file (CheckSound).
TEST_F(CourseCrashTest, TemplateChange)
{
    KillAtEveryStep("template", ChangeTemplate());
}

// Into a page whose resource folder holds pictures, and into one without a resource folder: a
// kill before the page is written leaves the section's folder exactly as it was, no resource
// folder included.
TEST_F(CourseCrashTest, EditorSaveWithPictures)
{
    for (const auto& [name, id] : {std::pair{"save", m_edited}, std::pair{"save, no res before", m_bare}}) {
        // The new copies carry names of their own: the page after the save names each new picture,
        // each holds the bytes of its source, and nothing else is new but the resource folder.
        const std::string folder = "NodeResource/N" + std::to_string(id) + "/";
        const std::string pageKey = folder + "Content.htm";
        const auto isAfter = [&](const Snapshot& before, const Snapshot&, const Snapshot& now) {
            if (now.rows != before.rows || now.templateName != before.templateName || !now.files.count(pageKey) ||
                now.files.at(pageKey) == before.files.at(pageKey))
                return false;
            std::multiset<std::string> copied, sources;
            for (const auto& [path, bytes] : now.files) {
                if (before.files.count(path)) {
                    if (path != pageKey && before.files.at(path) != bytes)
                        return false;
                    continue;
                }
                if (path == folder + "res/")
                    continue;
                if (now.files.at(pageKey).find(fs::path(path).filename().string()) == std::string::npos)
                    return false;
                copied.insert(bytes);
            }
            for (const auto& entry : fs::directory_iterator(m_pictures))
                sources.insert(Get(entry.path()));
            return copied == sources;
        };
        KillAtEveryStep(name, SavePage(id), isAfter);
        if (HasFailure())
            return;
    }
}

// A power cut keeps what reached the disk: every operation commits only once what the commit makes
// reachable is there (copies, new folders, folders renamed into place, the names of all of them),
// its journal entry is on the disk before anything it undoes happens, nothing is removed or moved
// after the commit before the commit itself is on the disk, and what a finish or an undo removed
// is on the disk before its entry goes. Every database commit is on the disk, an editor save's
// size update too. Both ways of flushing are met: a few paths one by one (a file, a save of eight
// pictures), many with one flush of the file system.
TEST_F(CourseCrashTest, CommitsComeAfterTheFlushOfWhatTheyMakeReachable)
{
    using Recorder = Tamrovel::Testing::CFlushOrderRecorder;
    struct Case {
        const char* name;
        Operation operation;
        std::function<Recorder::CommitTest(CCrashCourse&)> commit;
        bool commits = true;         // the commit point is reached (not for an undone operation)
        size_t databaseCommits = 0;  // at least so many database commits are seen
    };
    const auto database = [](CCrashCourse&) -> Recorder::CommitTest { return Recorder::IsDatabaseCommit; };
    const auto page = [this](int id) {
        return [id](CCrashCourse& course) { return Recorder::RenameOnto(PagePath(course, id)); };
    };
    const std::vector<Case> cases = {
        {"folder import", ImportFolder(), database},
        {"section import", ImportSections(), database},
        {"template change", ChangeTemplate(),
         [](CCrashCourse& course) { return Recorder::RenameOnto(course.Folder().GetProjectPath()); }},
        {"editor save", SavePage(m_edited), page(m_edited), true, 1},
        {"editor save, no res before", SavePage(m_bare), page(m_bare), true, 1},
        {"new content from a site", NewContentFromSite(m_target), database},
        {"new content from a file", NewContentFromFile(m_empty, m_source / "第3课.txt"), database},
        {"clear content", ClearContent(), database},
        {"delete", DeleteBranch(), database},
        {"folder import undone on a full disk", FullDiskMidway(ImportFolder()), database, false},
        {"editor save undone on a full disk", FullDiskMidway(SavePage(m_bare)), page(m_bare), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CCrashCourse course(Fresh("flush order"), *m_appInfo);
        Recorder::ExpectOrderKept(
            course.Folder().GetFolder(), test.commit(course), [&] { test.operation(course); }, test.commits,
            test.databaseCommits);
    }
}

// A full disk met anywhere in an operation (a copy on a worker thread, a folder made, the
// database, the journal) ends it with the text that names the folder, and leaves the course
// exactly as it was, folders included, with the space the operation took free again. A save whose
// pictures cannot be copied for lack of space saves nothing. On a small file system of its own
// (root only), and through the file-system seam at every writing step of each operation.
TEST_F(CourseCrashTest, AFullDiskLeavesTheCourseAsItWasWithItsSpaceFree)
{
    CSmallDisk disk(m_temp / "small", 24 << 20);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason();
    const fs::path big = m_temp / "大文件.bin";
    Put(big, Picture("big", 400000));
    for (const auto& [name, run] : FullDiskCases(big)) {
        SCOPED_TRACE(name);
        const fs::path folder = m_temp / "small" / "course";
        fs::remove_all(folder);
        fs::copy(m_base, folder, fs::copy_options::recursive);
        // Room for the journal entry, not for what the operation copies.
        disk.FillLeaving(48 << 10);
        const auto before = FilesBelow(folder);
        const std::uint64_t free = disk.FreeBytes();
        std::string message;
        {
            CCrashCourse course(folder, *m_appInfo);
            message = run(course);
        }
        CheckToldAndUnchanged(name, folder, message, before);
        EXPECT_EQ(disk.FreeBytes(), free) << "the operation's space is not free again";
    }
}

// The same without root: the seam fails every writing step from the n-th on with ENOSPC, for
// every n until the operation no longer meets it. CRASH_STEP_STRIDE=n tries every n-th only.
TEST_F(CourseCrashTest, AFullDiskMetAtAnyWritingStepLeavesTheCourseAsItWas)
{
    const fs::path big = m_temp / "大文件.bin";
    Put(big, Picture("big", 400000));
    const char* strideText = std::getenv("CRASH_STEP_STRIDE");
    const int stride = strideText ? std::max(1, std::atoi(strideText)) : 1;
    for (const auto& [name, run] : FullDiskCases(big)) {
        int failed = 0;
        for (int step = 1;; step += stride) {
            SCOPED_TRACE(std::string(name) + ", full from step " + std::to_string(step));
            const fs::path folder = Fresh("seam");
            const auto before = FilesBelow(folder);
            std::string message;
            bool reached = false, full = false;
            {
                CCrashCourse course(folder, *m_appInfo);
                Fault::Arm(step, Fault::Action::NoSpace);
                message = run(course);
                reached = Fault::Count() >= step;
                full = Fault::FailedSteps() > 0;
                Fault::Disarm();
            }
            if (!reached)
                break;
            if (!full)
                continue;
            ++failed;
            CheckToldAndUnchanged(name, folder, message, before);
            if (HasFailure())
                return;
        }
        EXPECT_GT(failed, 2) << name << " met the full disk too seldom to test";
    }
}
// The two windows where everything but the database fits: an editor save whose page and pictures
// are written but whose size update finds the disk full, and a folder import whose files are all
// copied but whose final commit finds it full. Each says the full disk, and the course is as it
// was: the page and its copies undone, the imported folders gone.
TEST_F(CourseCrashTest, AFullDiskMetOnlyByTheDatabaseSaysSoAndLeavesTheCourseAsItWas)
{
    const std::pair<const char*, Run> cases[] = {
        {"editor save, full at the size update", [this](CCrashCourse& course) { return SavePageTold(course, m_edited); }},
        {"editor save without res before, full at the size update",
         [this](CCrashCourse& course) { return SavePageTold(course, m_bare); }},
        {"folder import, full at the final commit", FolderImportTold()},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        const std::int64_t commit = LastDatabaseCommit(run);
        ASSERT_GT(commit, 0) << "no database commit";
        const fs::path folder = Fresh("database full");
        const auto before = FilesBelow(folder);
        std::string message;
        {
            CCrashCourse course(folder, *m_appInfo);
            Fault::Arm(commit, Fault::Action::NoSpace);
            message = run(course);
            EXPECT_EQ(Fault::FailedSteps(), 1) << "only the database met the full disk";
            Fault::Disarm();
        }
        CheckToldAndUnchanged(name, folder, message, before);
    }
}
}  // namespace
