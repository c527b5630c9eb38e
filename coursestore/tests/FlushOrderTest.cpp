// ctest-labels: crash
// A power cut keeps what reached the disk: each operation of the course store commits only once
// what the commit makes reachable is there (copies, new folders, folders renamed into place, the
// names of all of them), its journal entry is on the disk before anything it undoes happens,
// nothing is removed or moved after the commit before the commit itself is on the disk, and what a
// finish or an undo removed is on the disk before its entry goes. Every database commit is on the
// disk. Judged by the flush-order recorder as the operations run, without a plug pulled.

#include "support/TestCourse.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/NodeFile.h"
#include "coursestore/NodeTransferTask.h"
#include "coursestore/OperationJournal.h"
#include "foundation/FaultPoint.h"
#include "foundation/FolderOps.h"
#include "foundation/tests/support/FlushOrderRecorder.h"
#include "foundation/tests/support/SeamSteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
namespace Fault = Tamrovel::Fault;
using Recorder = Tamrovel::Testing::CFlushOrderRecorder;

namespace {

// Bytes that tell each file apart.
std::string Bytes(const std::string& name, size_t size)
{
    std::string bytes = name + " ";
    while (bytes.size() < size)
        bytes += name;
    return bytes;
}

// A course with a branch of pages with pictures, a page without pictures, a section without
// content, and the outside files the operations take in.
class CFlushCourse {
public:
    CFlushCourse()
    {
        CNodeFile root = course.Root();
        CNodeFile branch = root.AddChild("甲");
        this->branch = branch.GetId();
        MakePage(branch, "甲", 3);
        for (int i = 0; i < 4; ++i) {
            CNodeFile child = branch.AddChild("甲" + std::to_string(i));
            MakePage(child, "甲" + std::to_string(i), 1);
        }
        CNodeFile target = root.AddChild("乙");
        this->target = target.GetId();
        MakePage(target, "乙", 2);
        importParent = root.AddChild("丁").GetId();
        empty = root.AddChild("戊").GetId();
        CNodeFile bare = root.AddChild("己");
        this->bare = bare.GetId();
        MakePage(bare, "己", 0);

        CNodeTransferTask exporter;
        fs::create_directories(Export());
        if (!exporter.Execute(true, branch, Export(), nullptr))
            throw std::runtime_error("the branch cannot be exported: " + exporter.GetError());
        for (int i = 0; i < 6; ++i)
            MakeFile(Source() / ("第" + std::to_string(i) + "课.txt"), Bytes("lesson" + std::to_string(i), 3000));
        MakeFile(Source() / "附录" / "附0.txt", Bytes("appendix", 3000));
        MakeFile(Site() / "index.htm", "<p>site</p>");
        for (int i = 0; i < 20; ++i)
            MakeFile(Site() / "pages" / ("p" + std::to_string(i) + ".htm"), Bytes("page" + std::to_string(i), 2000));
        for (int i = 0; i < 3; ++i)
            MakeFile(Pictures() / ("图" + std::to_string(i) + ".png"), Bytes("picture" + std::to_string(i), 8000));
    }

    CNodeFile Section(int id)
    {
        const BookNodeInfo row = course.GetDatabase().GetNode(id);
        return CNodeFile(course, id, row.Title, row.Type);
    }
    fs::path CourseFolder() const { return course.Folder() / "course"; }
    fs::path Export() const { return course.Folder() / "export"; }
    fs::path Source() const { return course.Folder() / "source"; }
    fs::path Site() const { return course.Folder() / "site"; }
    fs::path Pictures() const { return course.Folder() / "pictures"; }
    fs::path PagePath(int id) { return Section(id).GetFolder() / "Content.htm"; }

    CTestCourse course;
    int branch = 0, target = 0, importParent = 0, empty = 0, bare = 0;

private:
    void MakePage(CNodeFile& section, const std::string& tag, int pictures)
    {
        std::string page = "<p>" + tag + "</p>";
        for (int i = 0; i < pictures; ++i) {
            const std::string name = tag + "-" + std::to_string(i) + ".png";
            MakeFile(section.GetFolder() / "res" / name, Bytes(name, 6000));
            page += "<img src=\"res/" + name + "\">";
        }
        if (!section.SavePage(page) ||
            !course.GetDatabase().SetNodeContent(section.GetId(), NodeContentPage,
                                                 "N" + std::to_string(section.GetId()) + "\\Content.htm", 0, "", ""))
            throw std::runtime_error("the page cannot be made");
    }
};

using Operation = std::function<void(CFlushCourse&)>;

// The section's page saved with a copy of each picture, committed through the course's journal as
// the editor commits a save: the copies and the folder made for them named first, the page's
// replacement the commit point, the settling after.
void SavePageWithCopies(CFlushCourse& c, int id)
{
    CNodeFile section = c.Section(id);
    const fs::path page = section.GetFolder() / "Content.htm";
    const fs::path res = section.GetFolder() / "res";
    COperationJournal::Intent intent;
    intent.kind = COperationJournal::Kind::PageSave;
    intent.page = page;
    struct stat info {};
    intent.pageInode = ::stat(page.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
    std::string text = "<p>new</p>";
    for (const auto& entry : fs::directory_iterator(c.Pictures())) {
        intent.files.push_back(res / ("new-" + entry.path().filename().string()));
        text += "<img src=\"res/new-" + entry.path().filename().string() + "\">";
    }
    if (!fs::exists(res))
        intent.folders.push_back(res);
    const COperationJournal::CourseState state = COperationJournal::StateOf(c.course);
    COperationJournal::CEntry entry = COperationJournal::OfCourse(c.course).Begin(intent);
    try {
        for (const fs::path& folder : intent.folders)
            Tamrovel::File::MakeFolder(folder);
        size_t i = 0;
        for (const auto& picture : fs::directory_iterator(c.Pictures()))
            Tamrovel::File::CopyOneFileWhole(picture.path(), intent.files[i++]);
        entry.Commit([&] { return section.SavePage(text); });
    } catch (...) {
        entry.Settle(state);
        throw;
    }
    entry.Settle(state);
}

void ImportFolder(CFlushCourse& c)
{
    c.Section(c.importParent).ImportFolder(c.Source(), "*.*", 0);
}

void DeleteBranch(CFlushCourse& c)
{
    if (!c.Section(c.branch).Delete())
        throw std::runtime_error("delete failed");
}

void ClearContent(CFlushCourse& c)
{
    if (!c.Section(c.target).ClearContent())
        throw std::runtime_error("clear content failed");
}

// The operation meeting a full disk (the seam) from the step a trial run on a fresh course gives
// on; it is expected to fail.
Operation FullFrom(const Operation& operation, std::int64_t (*at)(const Tamrovel::Testing::SeamSteps&))
{
    return [operation, at](CFlushCourse& c) {
        CFlushCourse trial;
        const std::int64_t step = at(Tamrovel::Testing::CountSeamSteps([&] { operation(trial); }));
        if (!Tamrovel::Testing::RunOnFullDisk(step, [&] { operation(c); }))
            throw std::runtime_error("the operation met no full disk");
    };
}

std::int64_t Midway(const Tamrovel::Testing::SeamSteps& steps)
{
    return steps.count / 2;
}

std::int64_t LastDatabaseCommit(const Tamrovel::Testing::SeamSteps& steps)
{
    return steps.lastCommit;
}

}  // namespace

// The store's operations, each as the course runs it, and each undone on a full disk: the commit
// point (a database commit, or the page's replacement for a save) comes after the flush of what it
// makes reachable, and every other rule of the order holds.
TEST(FlushOrderTest, CommitsComeAfterTheFlushOfWhatTheyMakeReachable)
{
    struct Case {
        const char* name;
        Operation operation;
        int CFlushCourse::*page = nullptr;  // the section whose page's replacement is the commit point (else a database commit)
        bool commits = true;                // the commit point is reached (not for an undone operation)
        size_t databaseCommits = 0;  // at least so many database commits are seen
    };
    const Operation importFolder = ImportFolder;
    const auto savePage = [](CFlushCourse& c) { SavePageWithCopies(c, c.bare); };
    const std::vector<Case> cases = {
        {"folder import", importFolder},
        {"section import",
         [](CFlushCourse& c) {
             CNodeFile target = c.Section(c.target);
             CNodeTransferTask task;
             if (!task.Execute(false, target, c.Export(), nullptr))
                 throw std::runtime_error("section import failed: " + task.GetError());
         }},
        {"new content from a site",
         [](CFlushCourse& c) {
             NodeFileParam site;
             site.nCreateType = CreateSite;
             site.strSiteFolder = c.Site().string();
             site.strSiteHomePage = (c.Site() / "index.htm").string();
             c.Section(c.target).CreateContent(site);
         }},
        {"new content from a file",
         [](CFlushCourse& c) {
             NodeFileParam file;
             file.nCreateType = CreateOutsideFile;
             file.strOutsideFile = (c.Source() / "第3课.txt").string();
             c.Section(c.empty).CreateContent(file);
         }},
        {"clear content", ClearContent},
        {"delete", DeleteBranch},
        {"page save with copies", savePage, &CFlushCourse::bare, true, 1},
        {"page save with copies over a page with pictures", [](CFlushCourse& c) { SavePageWithCopies(c, c.target); },
         &CFlushCourse::target, true, 1},
        {"folder import undone on a full disk", FullFrom(importFolder, Midway), nullptr, false},
        {"folder import undone at its last commit", FullFrom(importFolder, LastDatabaseCommit), nullptr, false},
        {"page save undone on a full disk", FullFrom(savePage, Midway), &CFlushCourse::bare, false},
        {"page save undone at its size update", FullFrom(savePage, LastDatabaseCommit), &CFlushCourse::bare, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CFlushCourse c;
        Recorder::ExpectOrderKept(
            c.CourseFolder(),
            test.page ? Recorder::RenameOnto(c.PagePath(c.*test.page)) : Recorder::CommitTest(Recorder::IsDatabaseCommit),
            [&] { test.operation(c); }, test.commits, test.databaseCommits);
    }
}

// A commit is on the disk once the connection flushed the database's folder after it: the settling
// of the operation does not flush that folder again, so each commit costs the folder one flush.
TEST(FlushOrderTest, TheDatabasesFolderIsFlushedOncePerCommit)
{
    const std::pair<const char*, Operation> cases[] = {
        {"delete", DeleteBranch},
        {"folder import", ImportFolder},
        {"clear content", ClearContent},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        CFlushCourse c;
        const std::string databaseFolder = c.course.GetDatabase().GetDatabasePath().parent_path().string();
        Recorder recorder(c.CourseFolder(), Recorder::IsDatabaseCommit);
        operation(c);
        size_t flushes = 0;
        for (const Recorder::Flushed& flush : recorder.Flushes())
            flushes += flush.path == databaseFolder;
        EXPECT_GE(recorder.DatabaseCommits(), 1u);
        EXPECT_EQ(flushes, recorder.DatabaseCommits());
    }
}
