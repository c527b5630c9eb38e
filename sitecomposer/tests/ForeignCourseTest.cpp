// Courses from someone else, careless or with intent, composed both ways: sections whose folders or
// files are links, a page of 2 GB that takes a few kilobytes of the disk, a colleague's remembered
// target, and a target folder of the teacher's own. Nothing is left out without its name, no page
// is held beyond the bound of pages, and no file of the teacher's is removed.
#include "support/ComposeCourse.h"

#include "sitecomposer/BookHtmlCompiler.h"
#include "sitecomposer/BookTvkCompiler.h"
#include "sitecomposer/ComposingFolder.h"
#include "sitecomposer/SelectDestDirPageLogic.h"

#include "coursestore/CourseProjectFile.h"
#include "foundation/PageBound.h"
#include "foundation/Text.h"
#include "foundation/tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kTwoGigabytes = std::uint64_t{2} << 30;
// What a composition of these small courses takes, with room to spare; reading the page of 2 GB
// whole would take ten times as much.
constexpr std::uint64_t kMemoryBound = std::uint64_t{200} << 20;

struct Composed {
    int State = -1;
    std::string Error;
    fs::path Target;
};

// Each composition of the course into a fresh folder below temp, its peak memory bounded.
std::vector<std::pair<const char*, Composed>> ComposeBothWays(const fs::path& project, const fs::path& temp)
{
    std::vector<std::pair<const char*, Composed>> runs;
    for (const char* way : {"site", "package"}) {
        Composed run;
        run.Target = temp / way;
        CRecordingCallBack callback;
        EXPECT_TRUE(Tamrovel::Testing::ResetPeakResident());
        if (std::string(way) == "site") {
            const HtmlSiteResult result = ComposeHtmlCourseSite(
                {project, run.Target, CCourseBuilder::Province, CCourseBuilder::School, ShippedTemplatesFolder()},
                &callback);
            run.State = result.State;
            run.Error = result.ErrorText;
        } else {
            const ClassroomPackageResult result = ComposeClassroomPackage(
                {project, run.Target, CCourseBuilder::Province, CCourseBuilder::School, ShippedTemplatesFolder(),
                 SourceFolder() / "sysdata" / "SysData" / "TVKEmptyData"},
                &callback);
            run.State = result.State;
            run.Error = result.ErrorText;
        }
        EXPECT_LT(Tamrovel::Testing::PeakResidentBytes(), kMemoryBound) << way;
        runs.emplace_back(way, run);
    }
    return runs;
}

ComposeCommandLine Line(const std::string& argument)
{
    ComposeCommandLine line;
    EXPECT_TRUE(line.Parse(argument));
    return line;
}

// Bytes of the disk below the folder.
std::uint64_t DiskBytesBelow(const fs::path& folder)
{
    std::uint64_t bytes = 0;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            bytes += Tamrovel::Testing::DiskBytes(entry.path());
    return bytes;
}

}  // namespace

// A section whose folder, or the file it names, is a link has no content in either composition:
// each is named, and the run does not end as a success.
TEST(ForeignCourseTest, SectionsBehindLinksAreNamedAndTheRunFails)
{
    CTempFolder temp;
    WriteBytes(temp / "private" / "Content.htm", "<p>private page</p>");
    WriteBytes(temp / "private" / "secret.doc", "secret");
    CCourseBuilder course(temp.Path(), "Course", {51, "链接", "教师"});
    const int page = course.Add({3, "链接的文件夹", 0, "N4\\Content.htm"});
    const int file = course.Add({3, "链接的文件", 1, "N5\\secret.doc"});
    course.Add({3, "普通页面", 0, "N6\\Content.htm"});
    course.Close();
    fs::create_directory_symlink(temp / "private", course.NodeResource() / ("N" + std::to_string(page)));
    fs::create_directories(course.NodeResource() / ("N" + std::to_string(file)));
    fs::create_symlink(temp / "private" / "secret.doc",
                       course.NodeResource() / ("N" + std::to_string(file)) / "secret.doc");
    course.AddFile("N6/Content.htm", "<p>一页</p>");

    for (const auto& [way, run] : ComposeBothWays(course.ProjectPath(), temp.Path())) {
        SCOPED_TRACE(way);
        EXPECT_EQ(run.State, 0);
        EXPECT_NE(run.Error.find("栏目【链接的文件夹】的 " + (course.NodeResource() / "N4").string() +
                                 " 是符号链接，内容没有合成。"),
                  std::string::npos)
            << run.Error;
        EXPECT_NE(run.Error.find("栏目【链接的文件】的 " + (course.NodeResource() / "N5" / "secret.doc").string() +
                                 " 是符号链接，内容没有合成。"),
                  std::string::npos)
            << run.Error;
        for (const auto& entry :
             fs::exists(run.Target) ? fs::recursive_directory_iterator(run.Target) : fs::recursive_directory_iterator())
            EXPECT_FALSE(entry.is_regular_file() && ReadBytes(entry.path()) == "secret") << entry.path();
    }
    // The site shows the section as one without content.
    EXPECT_NE(ReadBytes(temp / "site" / "Content" / ("ViewContent" + std::to_string(page) + ".htm"))
                  .find(Tamrovel::ToCp936("暂无内容")),
              std::string::npos);
}

// A page of 2 GB (a few kilobytes on the disk) is refused by name and size, and neither composition
// holds it or fills its holes; a page of that size in a file section goes along as a file.
TEST(ForeignCourseTest, APageOfTwoGigabytesIsRefusedByNameAndSize)
{
    CTempFolder temp;
    CCourseBuilder course(temp.Path(), "Course", {52, "大页面", "教师"});
    course.Add({3, "大页面", 0, "N4\\Content.htm"});
    course.Add({3, "大文件", 1, "N5\\big.htm"});
    course.Close();
    Tamrovel::Testing::MakeSparsePage(course.NodeResource() / "N4" / "Content.htm", kTwoGigabytes);
    Tamrovel::Testing::MakeSparsePage(course.NodeResource() / "N5" / "big.htm", kTwoGigabytes);

    for (const auto& [way, run] : ComposeBothWays(course.ProjectPath(), temp.Path())) {
        SCOPED_TRACE(way);
        EXPECT_EQ(run.State, 0);
        EXPECT_NE(run.Error.find("栏目【大页面】没有合成：网页 " + (course.NodeResource() / "N4" / "Content.htm").string() +
                                 " 有 2.0 GB，超过了上限 32 MB。"),
                  std::string::npos)
            << run.Error;
        EXPECT_EQ(run.Error.find("大文件"), std::string::npos) << run.Error;
        EXPECT_LT(DiskBytesBelow(run.Target), std::uint64_t{64} << 20);
    }
}

// A target folder of the teacher's own keeps the teacher's files when the site is composed into
// it, at any depth, that run and the next; what the site itself wrote before and no longer writes
// goes.
TEST(ForeignCourseTest, TheTeachersFilesInTheTargetStay)
{
    CTempFolder temp;
    CCourseBuilder course(temp.Path(), "Course", {53, "目标", "教师"});
    course.Add({3, "第一章", 0, "N4\\Content.htm"});
    const int removed = course.Add({3, "以后删除", 0, "N5\\Content.htm"});
    course.Close();
    course.AddFile("N4/Content.htm", "<p>一</p>");
    course.AddFile("N5/Content.htm", "<p>二</p>");
    const fs::path site = temp / "mine";
    const std::map<std::string, std::string> mine = {{"Index.htm", "<p>my own index</p>"},
                                                     {"Css/my.css", "body{}"},
                                                     {"Content/notes.txt", "notes"},
                                                     {"笔记.txt", "笔记"}};
    for (const auto& [file, bytes] : mine)
        WriteBytes(site / file, bytes);
    EXPECT_TRUE(CComposingFolder::HoldsOthersFiles(site));

    ASSERT_EQ(ComposeHtmlSite(course.ProjectPath(), site).State, 1);
    EXPECT_FALSE(CComposingFolder::HoldsOthersFiles(site));
    EXPECT_NE(ReadBytes(site / "Index.htm"), mine.at("Index.htm"));  // the site's own, as the question said
    EXPECT_TRUE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(removed) + ".htm")));

    course.Database().Open();
    ASSERT_TRUE(course.Database().DeleteNode(removed));
    course.Close();
    ASSERT_EQ(ComposeHtmlSite(course.ProjectPath(), site).State, 1);
    for (const auto& [file, bytes] : mine) {
        if (file != "Index.htm") {
            EXPECT_EQ(ReadBytes(site / file), bytes) << file;
        }
    }
    EXPECT_FALSE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(removed) + ".htm")));
    EXPECT_FALSE(fs::exists(site / "Content" / ("N" + std::to_string(removed))));
}

// The target page asks before a composition writes into a folder of someone's own, naming it, and
// tells that a remembered target comes from the course's settings; a remembered target that is no
// absolute path is not proposed.
TEST(ForeignCourseTest, TheTargetPageAsksAboutAFolderOfSomeonesOwn)
{
    CTempFolder temp;
    CCourseBuilder course(temp.Path(), "Course", {54, "目标", "教师"});
    course.Close();
    const auto lastDir = [&](const std::string& dir) {
        CCourseProjectFile project;
        project.SetFileName(course.ProjectPath());
        ASSERT_TRUE(project.Read());
        project.SetLastDir(dir);
        ASSERT_TRUE(project.Write());
    };
    CCompilerWizardLogic wizard(Line(course.ProjectPath().string() + "|H"), temp / "program",
                                temp / "program" / "Projects");
    CSelectDestDirPageLogic page(wizard);

    WriteBytes(temp / "home" / "照片.jpg", "jpg");
    EXPECT_TRUE(ComposeHtmlSite(course.ProjectPath(), temp / "earlier").State == 1);
    fs::create_directories(temp / "empty");
    struct Case {
        fs::path dir;
        bool asked;
    } cases[] = {{temp / "home", true}, {temp / "none", false}, {temp / "empty", false}, {temp / "earlier", false}};
    for (const Case& c : cases) {
        const Tamrovel::Message question = page.TargetQuestion(c.dir.string());
        EXPECT_EQ(static_cast<bool>(question), c.asked) << c.dir;
        if (question) {
            EXPECT_NE(question.text.find("目标文件夹 " + c.dir.string() + " 中已有别的文件"), std::string::npos);
            EXPECT_EQ(question.icon, Tamrovel::MessageIcon::Question);
            EXPECT_TRUE(question.noByDefault);
        }
    }

    EXPECT_EQ(page.ProposalNote(), "");
    lastDir((temp / "home").string());
    EXPECT_EQ(page.InitialDir(), (temp / "home").string());
    EXPECT_NE(page.ProposalNote().find("课程设置"), std::string::npos);
    lastDir("../../..");
    EXPECT_EQ(page.InitialDir(), (temp / "program" / "Projects" / "目标" / "合成").string());
    EXPECT_EQ(page.ProposalNote(), "");
}

// Every file below the folder by its relative path, with its bytes; one beyond the bound of pages
// with its size alone.
std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = entry.file_size() > Tamrovel::kMaxPageBytes
                                                                         ? std::to_string(entry.file_size()) + " 字节"
                                                                         : ReadBytes(entry.path());
    return files;
}

// Each hostile thing a section can hold, in a course beside a plain section, composed both ways:
// the run does not end as a success, its text names what was left out (a page beyond the bound with
// its size), nothing of it is in what was composed, and the package is not written: its target
// keeps the earlier package byte for byte, or stays absent.
TEST(ForeignCourseTest, WhatASectionLeavesOutIsNamedAndNothingOfItComposed)
{
    constexpr std::uint64_t kFortyMegabytes = std::uint64_t{40} << 20;
    const struct Case {
        const char* name;
        int type;
        // The stored path; "" keeps N<id>\Content.htm.
        const char* path;
        // Makes the hostile thing in the section's folder; returns the texts the run must show.
        std::function<std::vector<std::string>(const fs::path& section, const fs::path& temp)> make;
    } cases[] = {
        {"文件链接", 0, "",
         [](const fs::path& section, const fs::path& temp) {
             WriteBytes(section / "Content.htm", "<p>页</p><a href=\"res/leak.txt\">附件</a>");
             fs::create_directories(section / "res");
             fs::create_symlink(temp / "private" / "secret.txt", section / "res" / "leak.txt");
             return std::vector<std::string>{(section / "res" / "leak.txt").string(), "符号链接"};
         }},
        {"文件夹链接", 0, "",
         [](const fs::path& section, const fs::path& temp) {
             WriteBytes(section / "Content.htm", "<p>页</p><img src=\"res/secret.txt\">");
             fs::create_directory_symlink(temp / "private", section / "res");
             return std::vector<std::string>{(section / "res").string(), "符号链接"};
         }},
        {"路径上的文件夹链接", 1, "N5\\res\\secret.txt",
         [](const fs::path& section, const fs::path& temp) {
             fs::create_directory_symlink(temp / "private", section / "res");
             return std::vector<std::string>{(section / "res").string() + " 是符号链接，内容没有合成"};
         }},
        {"链接后的上一级", 0, "N5\\res\\..\\Content.htm",
         [](const fs::path& section, const fs::path& temp) {
             fs::create_directories(temp / "private" / "inner");
             WriteBytes(temp / "private" / "Content.htm", "secret");
             fs::create_directory_symlink(temp / "private" / "inner", section / "res");
             return std::vector<std::string>{(section / "res").string() + " 是符号链接，内容没有合成"};
         }},
        {"课程之外的文件", 1, "..\\..\\..\\private\\secret.txt",
         [](const fs::path&, const fs::path&) {
             return std::vector<std::string>{"..\\..\\..\\private\\secret.txt", "不在课程文件夹之内"};
         }},
        {"绝对路径的文件", 1, "/etc/passwd",
         [](const fs::path&, const fs::path&) {
             return std::vector<std::string>{"/etc/passwd", "不在课程文件夹之内"};
         }},
        {"栏目的大页面", 0, "",
         [=](const fs::path& section, const fs::path&) {
             Tamrovel::Testing::MakeSparsePage(section / "Content.htm", kFortyMegabytes);
             return std::vector<std::string>{Tamrovel::PageTooLargeText(section / "Content.htm", kFortyMegabytes)};
         }},
        {"页面旁的大页面", 0, "",
         [=](const fs::path& section, const fs::path&) {
             WriteBytes(section / "Content.htm", "<p>页</p><a href=\"big.htm\">大</a>");
             Tamrovel::Testing::MakeSparsePage(section / "big.htm", kFortyMegabytes);
             return std::vector<std::string>{Tamrovel::PageTooLargeText(section / "big.htm", kFortyMegabytes)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempFolder temp;
        WriteBytes(temp / "private" / "secret.txt", "secret");
        CCourseBuilder course(temp.Path(), "Course", {55, "外来", "教师"});
        course.Add({3, "普通页面", 0, "N4\\Content.htm"});
        const int id = course.Add({3, c.name, 0, "N5\\Content.htm"});
        ASSERT_EQ(id, 5);
        course.Close();
        course.AddFile("N4/Content.htm", "<p>一页</p>");
        course.AddFile("N5/Content.htm", "<p>二页</p>");
        const ClassroomPackageJob packageJob{
            course.ProjectPath(),   temp / "package",         CCourseBuilder::Province,
            CCourseBuilder::School, ShippedTemplatesFolder(), SourceFolder() / "sysdata" / "SysData" / "TVKEmptyData"};
        ASSERT_EQ(ComposeClassroomPackage(packageJob, nullptr).State, 1);
        const std::map<std::string, std::string> earlier = FilesBelow(temp / "package");

        if (*c.path) {
            course.Database().Open();
            ASSERT_TRUE(course.Database().SetNodeContent(id, c.type, c.path, 0, "", ""));
            course.Close();
        }
        const std::vector<std::string> named = c.make(course.NodeResource() / "N5", temp.Path());
        const auto runs = ComposeBothWays(course.ProjectPath(), temp.Path());
        for (const auto& [way, run] : runs) {
            SCOPED_TRACE(way);
            EXPECT_EQ(run.State, 0);
            for (const std::string& text : named)
                EXPECT_NE(run.Error.find(text), std::string::npos) << text << "\n" << run.Error;
            EXPECT_EQ(run.Error.find("合成成功完成"), std::string::npos);
            for (const auto& [file, bytes] : FilesBelow(run.Target)) {
                EXPECT_NE(bytes, "secret") << file;
                EXPECT_LE(fs::file_size(run.Target / file), Tamrovel::kMaxPageBytes) << file;
            }
        }
        // The package that failed is not written, and says so: its target holds the earlier package
        // byte for byte, a fresh target stays absent.
        const auto package = std::find_if(runs.begin(), runs.end(),
                                          [](const auto& run) { return std::string(run.first) == "package"; });
        ASSERT_NE(package, runs.end());
        EXPECT_NE(package->second.Error.find("数据包没有写入"), std::string::npos) << package->second.Error;
        EXPECT_EQ(FilesBelow(temp / "package"), earlier);
        ClassroomPackageJob fresh = packageJob;
        fresh.Target = temp / "fresh" / "package";
        EXPECT_EQ(ComposeClassroomPackage(fresh, nullptr).State, 0);
        EXPECT_FALSE(fs::exists(temp / "fresh"));
    }
}

// A colleague's course may remember its own folder, or a folder inside it, as its last target:
// composing there would copy the course into itself and replace its files. The target page refuses
// such a folder, and one that holds the course, with the reason, before it asks or remembers;
// reached through a link too.
TEST(ForeignCourseTest, TheTargetPageRefusesTheCoursesOwnFolder)
{
    CTempFolder temp;
    CCourseBuilder course(temp / "home" / "目标", "课程网站", {56, "目标", "教师"});
    course.Close();
    // The folder of the course's files; the default target 合成 lies beside it.
    const fs::path folder = course.ProjectPath().parent_path();
    fs::create_directory_symlink(folder / "Data", temp / "link");
    CCompilerWizardLogic wizard(Line(course.ProjectPath().string() + "|S"), temp / "program",
                                temp / "program" / "Projects");
    CSelectDestDirPageLogic page(wizard);
    const struct {
        fs::path dir;
        const char* reason;  // nullptr: taken
    } cases[] = {
        {folder, "在课程文件夹"},
        {folder / "Data" / "Courseware", "在课程文件夹"},
        {temp / "link" / "合成", "在课程文件夹"},
        {folder.parent_path(), "包含课程文件夹"},
        {temp / "home", "包含课程文件夹"},
        {folder.parent_path() / "合成", nullptr},
        {folder.parent_path() / "课程网站合成", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const Tamrovel::Message refusal = page.Next(c.dir.string());
        EXPECT_EQ(page.Refusal(c.dir.string()).text, refusal.text);
        if (!c.reason) {
            EXPECT_FALSE(refusal) << refusal.text;
            continue;
        }
        EXPECT_NE(refusal.text.find("目标文件夹 " + c.dir.string()), std::string::npos) << refusal.text;
        EXPECT_NE(refusal.text.find(c.reason), std::string::npos) << refusal.text;
        EXPECT_NE(refusal.text.find(folder.string()), std::string::npos) << refusal.text;
        EXPECT_NE(refusal.text.find("请您另选目标文件夹"), std::string::npos) << refusal.text;
        EXPECT_FALSE(page.TargetQuestion(c.dir.string())) << "refused before it is asked about";
        CCourseProjectFile project;
        project.SetFileName(course.ProjectPath());
        ASSERT_TRUE(project.Read());
        EXPECT_NE(project.GetLastDir(), c.dir.string()) << "a refused target is not remembered";
    }
}

// A run with an application website, whose composition mirrors its template over the target, is
// never asked about a folder of someone's own: the target page refuses it with the reason before
// anything is written, and takes an empty, new or earlier application-website folder.
TEST(ForeignCourseTest, AnApplicationWebsiteRunRefusesAFolderOfSomeonesOwnOnTheTargetPage)
{
    CTempFolder temp;
    WriteBytes(temp / "home" / "notes.txt", "notes");
    WriteBytes(temp / "earlier" / CComposingFolder::ApplicationSiteMark, "");
    WriteBytes(temp / "earlier" / "index.htm", "the earlier application website");
    WriteBytes(temp / "courseSite" / "Content" / "ViewContent3.htm", "a course site");
    fs::create_directories(temp / "empty");
    const auto line = [](const std::string& arg) {
        ComposeCommandLine parsed;
        EXPECT_TRUE(parsed.Parse(arg));
        return parsed;
    };
    CCompilerWizardLogic withApply(line((temp / "申报网站" / "A.dcp").string()), temp / "program",
                                   temp / "program" / "Projects");
    CCompilerWizardLogic htmlOnly(line((temp / "课程网站" / "A.ktp").string() + "|H"), temp / "program",
                                  temp / "program" / "Projects");
    CBookHtmlSettingPageLogic html(htmlOnly);
    CSelectDestDirPageLogic applyPage(withApply);
    CSelectDestDirPageLogic htmlPage(htmlOnly, &html);
    struct Case {
        const char* dir;
        bool refused;
    } cases[] = {{"home", true}, {"courseSite", true}, {"earlier", false}, {"empty", false}, {"none", false}};
    for (const bool htmlWithApply : {false, true}) {
        html.m_strApplyProject = htmlWithApply ? (temp / "申报网站" / "A.dcp").string() : "";
        for (const Case& c : cases) {
            const std::string dir = (temp / c.dir).string();
            EXPECT_FALSE(applyPage.TargetQuestion(dir)) << c.dir;
            const Tamrovel::Message refusal = applyPage.Next(dir);
            EXPECT_EQ(static_cast<bool>(refusal), c.refused) << c.dir;
            if (refusal) {
                EXPECT_EQ(refusal.text, "目标文件夹 " + dir +
                                            " 中已有其他文件，合成申报网站会删除它们。请您另选一个空文件夹或新文件夹！");
                EXPECT_EQ(refusal.icon, Tamrovel::MessageIcon::Warning);
            }
            // The same course site alone asks about someone's folder, and refuses none.
            EXPECT_EQ(static_cast<bool>(htmlPage.Next(dir)), htmlWithApply && c.refused) << c.dir;
            EXPECT_EQ(static_cast<bool>(htmlPage.TargetQuestion(dir)), !htmlWithApply && std::string(c.dir) == "home")
                << c.dir;
        }
    }
    EXPECT_EQ(ReadBytes(temp / "home" / "notes.txt"), "notes");
}
