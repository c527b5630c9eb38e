// A composition over an earlier site: the site is made beside the target and takes its place
// whole, so a cancel or a kill at any moment leaves the earlier site byte for byte and a finished
// run leaves the new one; only the folders of the sections in the tree go into the site.
#include "support/ComposeCourse.h"

#include "coursestore/CourseFolder.h"
#include "foundation/MD5Digest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every entry below the folder: a file by its bytes' digest, a folder, a link by its target.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    if (!fs::exists(folder))
        return entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            entries[relative] = "link " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[relative] = "folder";
        else
            entries[relative] = Tamrovel::MD5HexOfBytes(ReadBytes(entry.path()));
    }
    return entries;
}

// The section folders N<Id> of a composed site's Content folder.
std::vector<int> SectionFoldersOf(const fs::path& site)
{
    std::vector<int> ids;
    for (const auto& entry : fs::directory_iterator(site / "Content"))
        if (entry.is_directory() && CCourseFolder::SectionIdOfFolderName(entry.path().filename().string()) >= 0)
            ids.push_back(CCourseFolder::SectionIdOfFolderName(entry.path().filename().string()));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The composition in a child process that kills itself at the given status report, as a user
// or a failing machine would end it. True when the child was killed, false when it completed.
bool ComposeKilledAt(const fs::path& project, const fs::path& target, int at)
{
    const pid_t child = ::fork();
    if (child == 0) {
        CRecordingCallBack callback;
        int seen = 0;
        callback.cancelWhen = [&](const std::string&, int) {
            if (++seen == at)
                ::raise(SIGKILL);
            return false;
        };
        const ComposeResult result = ComposeHtmlSite(project, target, &callback);
        ::_exit(result.State == 1 ? 0 : 3);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run at report " << at << " failed";
    return false;
}

class SiteReplacementTest : public ::testing::Test {
protected:
    // A course of pages, a file and a picture; the earlier site composed from it before a
    // section was added and a page changed, with a file of the teacher's beside it.
    SiteReplacementTest()
    {
        const int chapter = course.Add({3, "第一章"});
        course.AddFile("N5/Content.htm", "<html><body><img src='res/a.gif'></body></html>");
        course.AddFile("N5/res/a.gif", "GIF89a");
        course.Add({chapter, "第一节", 0, "N5\\Content.htm"});
        course.AddFile("N6/讲义.doc", "doc");
        course.Add({chapter, "讲义", 1, "N6\\讲义.doc", false, 0, "讲义.doc", "", 3});
        course.Close();
        EXPECT_EQ(ComposeHtmlSite(course.ProjectPath(), site).State, 1);
        WriteBytes(site / "mine.txt", "the teacher's");
        fs::create_directories(site / "mine" / "deeper");
        WriteBytes(site / "mine" / "deeper" / "notes.txt", "notes");

        course.Database().Open();
        course.AddFile("N7/Content.htm", "<html><body>新的一页</body></html>");
        course.Add({3, "第二章", 0, "N7\\Content.htm"});
        course.AddFile("N5/Content.htm", "<html><body>改过的一页</body></html>");
        course.Close();
        earlier = Snapshot(site);
        EXPECT_EQ(ComposeHtmlSite(course.ProjectPath(), temp / "reference").State, 1);
        composed = Snapshot(temp / "reference");
        for (const auto& [path, digest] : Snapshot(site))
            if (path.rfind("mine", 0) == 0)
                composed[path] = digest;
        EXPECT_NE(earlier, composed);
    }

    void ExpectNoWorkLeft()
    {
        EXPECT_FALSE(fs::exists(temp / ".site.composing"));
        EXPECT_FALSE(fs::exists(site / "KTCourse.mdb"));
    }

    CTempDir temp;
    fs::path site = temp / "site";
    CCourseBuilder course{temp.Path(), "A", {9, "课程", "教师"}};
    std::map<std::string, std::string> earlier;
    std::map<std::string, std::string> composed;
};

}  // namespace

TEST_F(SiteReplacementTest, ACancelAtAnyReportLeavesTheEarlierSite)
{
    int at = 1;
    for (;; ++at) {
        CRecordingCallBack callback;
        int seen = 0;
        callback.cancelWhen = [&](const std::string&, int) { return ++seen == at; };
        const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site, &callback);
        if (result.State == 1)
            break;
        ASSERT_EQ(result.State, 2) << at << " " << result.Error;
        ASSERT_EQ(Snapshot(site), earlier) << "cancel at report " << at;
        ExpectNoWorkLeft();
    }
    EXPECT_GT(at, 10);
    EXPECT_EQ(Snapshot(site), composed);
    ExpectNoWorkLeft();
}

TEST_F(SiteReplacementTest, AKillAtAnyReportLeavesTheEarlierSiteOrTheNewOne)
{
    int at = 1;
    int killedEarlier = 0;
    for (; ComposeKilledAt(course.ProjectPath(), site, at); ++at) {
        const auto now = Snapshot(site);
        ASSERT_TRUE(now == earlier || now == composed) << "killed at report " << at;
        killedEarlier += now == earlier ? 1 : 0;
        EXPECT_FALSE(fs::exists(site / "KTCourse.mdb")) << at;
    }
    EXPECT_GT(killedEarlier, 10);
    // The run that completed removed what the killed ones left beside the target.
    EXPECT_EQ(Snapshot(site), composed);
    ExpectNoWorkLeft();
}

TEST_F(SiteReplacementTest, OnlyTheFoldersOfSectionsInTheTreeAreShipped)
{
    // Folders whose rows an interrupted import rolled back, and a section cut off from the tree
    // (its video step is not tried, so it is not reported lost).
    course.Database().Open();
    course.AddFile("N40/copied.doc", "left by a killed import");
    course.AddFile("n41/Content.htm", "left too");
    course.AddFile("N8/Template.prj", "[OutputStream]\r\nFileName=Lecture\r\n");
    const int cutOff = course.Add({3, "孤立的录像", 4, "N8"});
    ASSERT_EQ(cutOff, 8);
    course.SetParent(cutOff, 999);
    course.AddFile("Pub/logo.gif", "GIF89a");
    course.Close();
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    EXPECT_EQ(result.Problems.Unreachable, std::vector<int>{cutOff});
    EXPECT_TRUE(result.Problems.LostSections.empty());
    EXPECT_EQ(SectionFoldersOf(site), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(ReadBytes(site / "Content" / "Pub" / "logo.gif"), "GIF89a");
    EXPECT_FALSE(fs::exists(site / "Content" / "N40"));
    EXPECT_FALSE(fs::exists(site / "Content" / "n41"));
    EXPECT_FALSE(fs::exists(site / "Content" / "N8"));
    // The teacher's files beside the site stay; what the composer makes is made anew.
    EXPECT_EQ(ReadBytes(site / "mine" / "deeper" / "notes.txt"), "notes");
    ExpectNoWorkLeft();
}

TEST_F(SiteReplacementTest, ATargetThatHoldsTheCourseIsRefusedAndLeftAlone)
{
    const fs::path courseRoot = temp / "A";
    const auto before = Snapshot(courseRoot);
    for (const fs::path& target : {courseRoot, courseRoot / "Data", temp.Path()}) {
        const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), target);
        EXPECT_EQ(result.State, 0) << target;
        EXPECT_NE(result.Error.find("存放着课程数据库"), std::string::npos) << result.Error;
        EXPECT_EQ(Snapshot(courseRoot), before) << target;
    }
}
