// The classroom package composer: node ids, the page and link rules, a hand-made course with
// every kind of content and a tree twelve levels deep against its golden NodeList.xml, the
// sample course, an Id clash, composing twice, and cancelled or failed runs that leave the
// target as it was; pages and their text files as an outside editor left them.

#include "support/ComposeCourse.h"

#include "sitecomposer/BookTvkCompiler.h"
#include "sitecomposer/FinishPageLogic.h"
#include "sitecomposer/ProgressPageLogic.h"

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"
#include "coursestore/SqliteConnection.h"
#include "coursestore/TitleCipher.h"
#include "foundation/Des.h"
#include "foundation/MD5Digest.h"
#include "foundation/PageText.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/tests/support/ScopedUmask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// The empty package folder copied as the frame of every package unless a test passes another one.
const fs::path kEmptyPackage = SourceFolder() / "sysdata" / "SysData" / "TVKEmptyData";
const fs::path kGolden = SourceFolder() / "sitecomposer" / "tests" / "fixtures" / "package" / "NodeList.xml";

// Turns a package run into the same ComposeResult the site composer returns, so tests can treat
// both composers alike; a recording callback of its own is used when none is given.
ComposeResult ComposePackage(const fs::path& project, const fs::path& target, CRecordingCallBack* callback = nullptr,
                             const fs::path& emptyPackage = kEmptyPackage)
{
    CRecordingCallBack own;
    ClassroomPackageJob job;
    job.Project = project;
    job.Target = target;
    job.Province = CCourseBuilder::Province;
    job.SchoolName = CCourseBuilder::School;
    job.TemplatesFolder = ShippedTemplatesFolder();
    job.EmptyPackageFolder = emptyPackage;
    ClassroomPackageResult result = ComposeClassroomPackage(job, callback ? callback : &own);
    return {result.State, std::move(result.ErrorText), std::move(result.Problems)};
}

// Every file below the folder with the MD5 of its bytes, by relative path, in one text.
std::string Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        files[relative] = entry.is_regular_file() ? Tamrovel::MD5HexOfBytes(ReadBytes(entry.path())) : "folder";
    }
    std::string text;
    for (const auto& [path, digest] : files)
        text += path + " " + digest + "\n";
    return text;
}

// The statements run on the closed course's database.
void RunOnDatabase(const CCourseBuilder& course, const char* sql)
{
    // Opens the course's database file directly, so the statements change the stored rows before a
    // composer reads them.
    CSqliteConnection db;
    db.Open(CCourseFolder(course.ProjectPath()).GetDatabasePath());
    db.ExecuteScript(sql);
}

// Node Ids as text, for folder names and attribute values.
std::string Id(long bookId)
{
    return std::to_string(CBookTvkCompiler::MakeNodeId(bookId));
}

// The EXPECT inside records a node that fails to open; GetContent is then read from it anyway.
std::string PageBody(const fs::path& package, long nodeId)
{
    CXmlBookStore store;
    store.Open(package / "Data/DataBase/Book", package / "Data/Courseware/Book");
    CBookNode node;
    EXPECT_TRUE(node.Open(&store, &nodeId));
    return node.GetContent();
}

class PackageComposeTest : public ::testing::Test {
protected:
    // A page section (N4) and a file section (N5 a.txt), and the course closed.
    static void AddPageAndFile(CCourseBuilder& course)
    {
        // The page lives in N4 and the file in N5, which match their Ids 4 and 5; the files are
        // written after Close.
        course.Add({3, "页", 0, "N4\\Content.htm"});
        course.Add({3, "文件", 1, "N5\\a.txt"});
        course.Close();
        course.AddFile("N4/Content.htm", "<p>one</p>");
        course.AddFile("N5/a.txt", "a");
    }

    void SetUp() override
    {
        // Book times are local times: the golden file is written for UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    CTempFolder temp;
};

}  // namespace

TEST(PackageRules, NodeIdsPagesAndLinks)
{
    // MakeNodeId depends only on the book Id: 4 always gives 176684903, and 292 and 29615 give the
    // same value, which the Id clash test relies on.
    EXPECT_EQ(CBookTvkCompiler::MakeNodeId(4), 176684903);
    EXPECT_EQ(CBookTvkCompiler::MakeNodeId(292), CBookTvkCompiler::MakeNodeId(29615));
    // Every Id from 1 to 2999 gives a node Id no larger than 0x0FFFFFFF.
    for (long id = 1; id < 3000; ++id)
        ASSERT_LE(CBookTvkCompiler::MakeNodeId(id), 0x0FFFFFFF);

    struct Page {
        std::string text, expected;
    } pages[] = {
        {"<img src=\"res/a.gif\"><img src='res/b.gif'><img src=res/c.gif><img src = \"res/d.gif\">",
         "<img src=\"../../Courseware/Book/9/res/a.gif\"><img src='../../Courseware/Book/9/res/b.gif'>"
         "<img src=../../Courseware/Book/9/res/c.gif><img src = \"../../Courseware/Book/9/res/d.gif\">"},
        // Only the start of a value: a link into another section's folder and text stay.
        {"<a href=\"../n5/res/a.gif\">res/ and mres/</a><div style=\"background:url(res/x.gif)\">",
         "<a href=\"../n5/res/a.gif\">res/ and mres/</a><div style=\"background:url(res/x.gif)\">"},
        {"<link href=\"../Css/Page.css\">", "<link href=\"../../Courseware/Book/KTSkin/Book/Css/Page.css\">"},
    };
    for (const Page& p : pages)
        EXPECT_EQ(CBookTvkCompiler::ConvertPageText(p.text, 9), p.expected);

    struct Links {
        std::string page;
        std::vector<std::string> links;
    } cases[] = {
        {"<a href=\"../n12/content.htm\">a</a><a href=\"../n12/content.htm\">again</a><a href=\"../n3/a b.htm#x\">",
         {"../n12/content.htm", "../n3/a b.htm#x"}},
        {"<a href=\"../nav.htm\"><a href=\"../news/x.htm\"><a href=\"../N12/Content.htm\"><a href=\"../n/x\">", {}},
        {"<a href=\"../n12/Content.HTM\"><a href=\"../n7/unterminated", {"../n12/Content.HTM"}},
        {"../n12/content.htm\" <a href=\"../n13/a.htm\">", {}},  // a match at the very start ends the scan
    };
    for (const Links& c : cases) {
        CBookTvkCompiler::InnerLinkMap links;
        CBookTvkCompiler::CollectInnerLinks(c.page, links);
        std::vector<std::string> found;
        for (const auto& entry : links)
            found.push_back(entry.first);
        EXPECT_EQ(found, c.links) << c.page;
    }
}

TEST_F(PackageComposeTest, EveryKindOfContentAndATwelveLevelTreeMatchTheGoldenNodeList)
{
    CCourseBuilder course(temp.Path(), "Course", {31, "结构", "教师"});
    // A recorded lecture folder from the hand-made site fixture becomes the video section's
    // folder.
    const fs::path recording = SourceFolder() / "sitecomposer" / "tests" / "fixtures" / "handsite" / "Content" / "N11";
    // Ids 4 to 11 in order: page, empty, page, file, site, courseware, address, link back to 4;
    // the chain then takes 12 to 23.
    const int intro = course.Add({3, "课程简介", 0, "N4\\Content.htm", false, 0, "", "", 0, "2026-09-01 08:05:00"});
    const int empty = course.Add({3, "无内容", -1, "", true});
    const int second = course.Add({3, "第二页 喆", 0, "N6\\Content.htm", false, 2});
    const int file = course.Add({3, "讲义", 1, "N7\\res\\doc.pdf", false, 1, "doc.pdf"});
    const int site = course.Add({3, "网站", 2, "N8\\site\\index.htm", false, 3});
    const int ware = course.Add({3, "课件", 5, "N9\\index.htm"});
    const int url = course.Add({3, "外部链接", 3, "https://example.com/?a=1&b=2", false, 2});
    const int back = course.Add({3, "回到简介", 6, "N4\\Content.htm"});
    int parent = 3;
    std::vector<int> chain;
    for (int level = 1; level <= 12; ++level) {
        parent = course.Add({parent, "第" + std::to_string(level) + "层", 0, "", false, 0, "", "", 0,
                             "2026-10-0" + std::to_string(level % 9 + 1) + " 12:00:00"});
        chain.push_back(parent);
    }
    // Links to the deepest level's page, so a link can point forward to a section that comes
    // later.
    const int forward = course.Add({3, "最深处", 6, "N" + std::to_string(chain.back()) + "\\Content.htm"});
    const int plain = course.Add({3, "不是栏目链接", 6, "x\\Content.htm"});
    // The video's folder is named from the Id it is expected to get, which the next line confirms
    // before any file is copied.
    const int video = course.Add({3, "录像", 4, "N" + std::to_string(plain + 1) + "\\Lecture"});
    ASSERT_EQ(video, plain + 1);
    course.Close();
    fs::copy(recording, course.NodeResource() / ("N" + std::to_string(video)), fs::copy_options::recursive);
    const std::string deep = std::to_string(chain.back());
    // Inner links to the deepest page (twice), to 6 with a fragment, to 7's file, to nav and news,
    // and to n999, which names no section.
    course.AddFile("N4/Content.htm",
                   Tamrovel::ToCp936("<img src=\"res/a.gif\"><link href=\"../Css/Page.css\">"
                                     "<a href=\"../n" +
                                     deep +
                                     "/content.htm\">最深</a>"
                                     "<a href=\"../n6/Content.htm#top\">顶</a><a href=\"../n7/res/doc.pdf\">讲义</a>"
                                     "<a href=\"../nav.htm\">nav</a><a href=\"../news/x.htm\">news</a>"
                                     "<a href=\"../n999/a.htm\">gone</a><a href=\"../n" +
                                     deep + "/content.htm\">again</a>"));
    course.AddFile("N4/res/a.gif", "GIF89a");
    // N5 is the empty section's folder; its file is expected below that node's folder at 661.
    course.AddFile("N5/extra.txt", "kept");
    // "]]>" in the page tests that the body survives as text in the package.
    course.AddFile("N6/Content.htm", Tamrovel::ToCp936("<p>喆 ]]> 哲</p>"));
    course.AddFile("N7/res/doc.pdf", std::string(1000, 'p'));
    course.AddFile("N8/site/index.htm", "<html></html>");
    course.AddFile("N9/index.htm", "<html>ware</html>");
    for (const int id : chain)
        course.AddFile("N" + std::to_string(id) + "/Content.htm", "<p>level</p><a href=\"../n4/content.htm\">up</a>");
    // The literal folder names above and the Id(4), Id(6) and Id(7) checks depend on these Ids.
    ASSERT_EQ(intro, 4);
    ASSERT_EQ(second, 6);
    ASSERT_EQ(file, 7);

    const fs::path package = temp / "package out";
    const time_t start = std::time(nullptr);
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    ASSERT_EQ(result.State, 1) << result.Error;

    // Pages whose links were rewritten carry the time of the rewriting: that time is checked, then
    // set aside for the comparison.
    std::string nodeList = Tamrovel::FromCp936(ReadBytes(package / "Data/DataBase/Book/NodeList.xml"));
    const std::regex time("TimeLastModified=\"(\\d+)\"");
    std::string normalized;
    for (const std::string& line : Tamrovel::SplitLines(nodeList)) {
        std::smatch match;
        // Only the lines of nodes with InnerLinkCount carry a time taken during the run; it must
        // be no earlier than the run's start, and it becomes "now" so the file can be compared.
        if (line.find("InnerLinkCount=") != std::string::npos && std::regex_search(line, match, time)) {
            EXPECT_GE(std::stol(match[1]), start) << line;
            normalized += match.prefix().str() + "TimeLastModified=\"now\"" + match.suffix().str() + "\n";
        } else {
            normalized += line + "\n";
        }
    }
    // With PACKAGE_GOLDEN_WRITE set, the golden file is rewritten from this run, so the comparison
    // that follows passes by construction.
    if (std::getenv("PACKAGE_GOLDEN_WRITE"))
        WriteBytes(kGolden, Tamrovel::ToCp936(normalized));
    EXPECT_EQ(normalized, Tamrovel::FromCp936(ReadBytes(kGolden)));

    // The pages' links in their package form, forward links included.
    const std::string page = PageBody(package, CBookTvkCompiler::MakeNodeId(intro));
    // Inner links become ViewInnerHtml.asp with the target's node Id, and a fragment stays after
    // it; a link to another section's file points into that node's folder; nav and news stay as
    // they are; n999 names no section and lands under Book/0.
    for (const std::string& expected : {"<img src=\"../../Courseware/Book/" + Id(4) + "/res/a.gif\">",
                                        std::string("<link href=\"../../Courseware/Book/KTSkin/Book/Css/Page.css\">"),
                                        "<a href=\"ViewInnerHtml.asp?NodeId=" + Id(chain.back()) + "\">最深</a>",
                                        "<a href=\"ViewInnerHtml.asp?NodeId=" + Id(6) + "#top\">顶</a>",
                                        "<a href=\"../../Courseware/Book/" + Id(7) + "/res/doc.pdf\">讲义</a>",
                                        std::string("<a href=\"../nav.htm\">nav</a><a href=\"../news/x.htm\">news</a>"),
                                        std::string("<a href=\"../../Courseware/Book/0/a.htm\">gone</a>"),
                                        "<a href=\"ViewInnerHtml.asp?NodeId=" + Id(chain.back()) + "\">again</a>"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\nin " << page;
    EXPECT_EQ(PageBody(package, CBookTvkCompiler::MakeNodeId(second)), "<p>喆 ]]> 哲</p>");
    // The deepest page's link back to n4 is rewritten as well.
    EXPECT_NE(PageBody(package, CBookTvkCompiler::MakeNodeId(chain.back())).find("ViewInnerHtml.asp?NodeId=" + Id(4)),
              std::string::npos);

    // Files: resource folders by node Id, the template's styles, nothing of the course database.
    const fs::path book = package / "Data/Courseware/Book";
    EXPECT_EQ(ReadBytes(book / Id(4) / "res/a.gif"), "GIF89a");
    EXPECT_EQ(ReadBytes(book / Id(empty) / "extra.txt"), "kept");
    EXPECT_TRUE(fs::exists(book / Id(file) / "res/doc.pdf"));
    EXPECT_TRUE(fs::exists(book / Id(site) / "site/index.htm"));
    EXPECT_TRUE(fs::exists(book / Id(ware) / "index.htm"));
    EXPECT_TRUE(fs::exists(book / Id(video) / "Lecture/index.htm"));
    // The address and the link-to-section nodes get no folder of their own.
    EXPECT_FALSE(fs::exists(book / Id(url)));
    EXPECT_FALSE(fs::exists(book / Id(back)));
    // Only Css is taken from the template's Book folder; its htm folder stays out.
    EXPECT_TRUE(fs::exists(package / "KTSkin/Book/Css/Page.css"));
    EXPECT_FALSE(fs::exists(package / "KTSkin/Book/htm"));
    EXPECT_TRUE(fs::is_directory(package / "KTSkin/Css"));
    for (const auto& entry : fs::recursive_directory_iterator(package))
        EXPECT_NE(entry.path().extension(), ".mdb") << entry.path();
    // The work folder beside the target, named "." + target name + ".composing", is gone once the
    // run completes.
    EXPECT_FALSE(fs::exists(temp / ".package out.composing"));
    (void)forward;
    (void)plain;
}

TEST_F(PackageComposeTest, AnIdClashMovesTheEarlierSectionAndItsLinksFollow)
{
    CCourseBuilder course(temp.Path(), "Course", {32, "冲突", "教师"});
    course.Add({3, "甲", 0, "N4\\Content.htm"});
    course.Add({3, "乙", 0, "N5\\Content.htm"});
    // Links to N292, the folder that section 4 gets once its Id is changed to 292 below.
    const int link = course.Add({3, "链接", 6, "N292\\Content.htm"});
    course.Close();
    // Book Ids 292 and 29615 share the first seven digits of their MD5.
    RunOnDatabase(course, "UPDATE Book SET Id = 292 WHERE Id = 4; UPDATE Book SET Id = 29615 WHERE Id = 5;");
    course.AddFile("N292/Content.htm", "<img src=\"res/a.gif\">");
    course.AddFile("N292/res/a.gif", "a");
    course.AddFile("N29615/Content.htm", Tamrovel::ToCp936("<a href=\"../n292/content.htm\">甲</a>"));

    const fs::path package = temp / "package";
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    ASSERT_EQ(result.State, 1) << result.Error;
    CXmlBookStore store;
    store.Open(package / "Data/DataBase/Book", package / "Data/Courseware/Book");
    // The section with book Id 29615 keeps the shared node Id; the section with book Id 292 is
    // moved to another Id, found through the link's ContentNodeId.
    const long shared = CBookTvkCompiler::MakeNodeId(292);
    CBookNode later;
    ASSERT_TRUE(later.Open(&store, &shared));
    EXPECT_EQ(later.GetAttribute("Title", CXmlValue()).ToText(), "乙");
    const long linkId = CBookTvkCompiler::MakeNodeId(link);
    CBookNode linkNode;
    ASSERT_TRUE(linkNode.Open(&store, &linkId));
    const long moved = linkNode.GetLongAttribute("ContentNodeId", 0);
    ASSERT_NE(moved, shared);
    CBookNode earlier;
    ASSERT_TRUE(earlier.Open(&store, &moved));
    EXPECT_EQ(earlier.GetAttribute("Title", CXmlValue()).ToText(), "甲");
    // The moved node's res link, its files and the other page's inner link all use the new Id, not
    // the shared one.
    EXPECT_EQ(earlier.GetContent(), "<img src=\"../../Courseware/Book/" + std::to_string(moved) + "/res/a.gif\">");
    EXPECT_EQ(ReadBytes(package / "Data/Courseware/Book" / std::to_string(moved) / "res/a.gif"), "a");
    EXPECT_EQ(later.GetContent(), "<a href=\"ViewInnerHtml.asp?NodeId=" + std::to_string(moved) + "\">甲</a>");
}

TEST_F(PackageComposeTest, ComposingTwiceKeepsTheIdsAndTheEarlierFiles)
{
    CCourseBuilder course(temp.Path(), "Course", {33, "两次", "教师"});
    AddPageAndFile(course);
    const fs::path package = temp / "package";
    ASSERT_EQ(ComposePackage(course.ProjectPath(), package).State, 1);
    // The second run must write the same NodeList bytes, and it leaves a file added to a node
    // folder and a file at the top as they were.
    const std::string first = ReadBytes(package / "Data/DataBase/Book/NodeList.xml");
    WriteBytes(package / "Data/Courseware/Book" / Id(5) / "old.txt", "old");
    WriteBytes(package / "mine.txt", "the user's");
    ASSERT_EQ(ComposePackage(course.ProjectPath(), package).State, 1);
    EXPECT_EQ(ReadBytes(package / "Data/DataBase/Book/NodeList.xml"), first);
    EXPECT_EQ(ReadBytes(package / "Data/Courseware/Book" / Id(5) / "old.txt"), "old");
    EXPECT_EQ(ReadBytes(package / "mine.txt"), "the user's");
}

// A package a sync sends holds no link and no stray file: composed over an earlier package, no link
// stays anywhere in it (to a file or a folder, in a section's folder or beside the package) and a
// file the template folder does not hold leaves KTSkin/; a link beside a package composed into a
// folder of the teacher's own stays with the teacher's files, none enters the package's folders.
TEST_F(PackageComposeTest, NoLinkAndNoStrayTemplateFileStayInThePackage)
{
    CCourseBuilder course(temp.Path(), "Course", {34, "链接", "教师"});
    AddPageAndFile(course);
    WriteBytes(temp / "secret.txt", "private");
    fs::create_directories(temp / "private");
    // The file section's node folder, where links are planted in the first case.
    const fs::path res = fs::path("Data/Courseware/Book") / Id(5);
    const struct {
        const char* name;
        bool composedBefore;
        std::vector<std::string> links;  // below the target: links to secret.txt, and "…dir" to a folder
        std::vector<std::string> gone, kept;
    } cases[] = {
        {"over an earlier package",
         true,
         {(res / "leak.txt").string(), (res / "leakdir").string(), "beside.txt"},
         {(res / "leak.txt").string(), (res / "leakdir").string(), "beside.txt", "Data/Courseware/Book/KTSkin/stray.txt"},
         {"mine.txt"}},
        {"into the teacher's folder",
         false,
         {"Data/Courseware/Book/leak.txt", "beside.txt"},
         {"Data/Courseware/Book/leak.txt"},
         {"beside.txt", "mine.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case composes into a package folder made by an earlier run; the second
        // composes into a folder that holds only the teacher's own file and links.
        const fs::path package = temp / (c.composedBefore ? "package" : "teacher");
        if (c.composedBefore) {
            ASSERT_EQ(ComposePackage(course.ProjectPath(), package).State, 1);
            WriteBytes(package / "Data/Courseware/Book/KTSkin/stray.txt", "stray");
        }
        WriteBytes(package / "mine.txt", "the user's");
        // Names ending in "dir" become links to the private folder; the rest become links to
        // secret.txt.
        for (const std::string& link : c.links) {
            fs::create_directories((package / link).parent_path());
            if (link.ends_with("dir"))
                fs::create_directory_symlink(temp / "private", package / link);
            else
                fs::create_symlink(temp / "secret.txt", package / link);
        }
        ASSERT_EQ(ComposePackage(course.ProjectPath(), package).State, 1);
        // symlink_status tests the link itself, so a link counts as present even when its target
        // is missing.
        for (const std::string& path : c.gone)
            EXPECT_FALSE(fs::exists(fs::symlink_status(package / path))) << path;
        for (const std::string& path : c.kept)
            EXPECT_TRUE(fs::exists(fs::symlink_status(package / path))) << path;
        // No entry anywhere under Data may be a symbolic link after the run, whatever the case.
        for (const auto& entry : fs::recursive_directory_iterator(package / "Data"))
            EXPECT_FALSE(entry.is_symlink()) << entry.path();
        EXPECT_EQ(ReadBytes(package / res / "a.txt"), "a");
    }
}

TEST_F(PackageComposeTest, CancelledOrFailedRunsLeaveTheTargetAsItWas)
{
    CCourseBuilder course(temp.Path(), "Course", {34, "取消", "教师"});
    // Six pages, Ids 4 to 9, in folders N4 to N9, give the run several reports to cancel at.
    for (int i = 0; i < 6; ++i)
        course.Add({3, "页" + std::to_string(i), 0, "N" + std::to_string(4 + i) + "\\Content.htm"});
    course.Close();
    for (int i = 0; i < 6; ++i)
        course.AddFile("N" + std::to_string(4 + i) + "/Content.htm", "<p>page</p>");

    // A target that does not exist yet, below a folder that does not exist either, and a target
    // holding an earlier package.
    const fs::path fresh = temp / "new" / "deeper" / "package";
    const fs::path earlier = temp / "earlier";
    WriteBytes(earlier / "Data/DataBase/Book/NodeList.xml", "old list");
    WriteBytes(earlier / "mine.txt", "mine");
    // One snapshot of the whole temporary folder, so a cancelled run must leave no work folder or
    // partial target anywhere, not only in the target.
    const auto before = Snapshot(temp.Path());

    // Cancel at each report of the run in turn, until a run completes.
    for (const fs::path& target : {fresh, earlier}) {
        // Run k cancels at report k; each cancelled run must return State 2 and leave the snapshot
        // unchanged, and the loop ends with the first run whose reports run out before k.
        for (int at = 1;; ++at) {
            CRecordingCallBack callback;
            int seen = 0;
            callback.cancelWhen = [&](const std::string&, int) { return ++seen == at; };
            const ComposeResult result = ComposePackage(course.ProjectPath(), target, &callback);
            if (result.State == 1)
                break;
            ASSERT_EQ(result.State, 2) << at << " " << result.Error;
            ASSERT_EQ(Snapshot(temp.Path()), before) << "cancel at report " << at;
        }
        // The completed run made new/deeper/package; it is removed so the next target's runs
        // compare against the same snapshot.
        fs::remove_all(temp / "new");
    }

    // A template that is missing, and a broken empty package: failed, nothing written.
    fs::remove_all(earlier);
    WriteBytes(earlier / "Data/DataBase/Book/NodeList.xml", "old list");
    WriteBytes(earlier / "mine.txt", "mine");
    CCourseProjectFile project;
    project.SetFileName(course.ProjectPath());
    ASSERT_TRUE(project.Read());
    // Naming a template that does not exist makes the run fail; the snapshot is retaken because
    // the project file changed.
    project.SetTemplateName("没有这个模板");
    ASSERT_TRUE(project.Write());
    const auto again = Snapshot(temp.Path());
    const ComposeResult missing = ComposePackage(course.ProjectPath(), earlier);
    EXPECT_EQ(missing.State, 0);
    EXPECT_NE(missing.Error.find("没有这个模板"), std::string::npos) << missing.Error;
    EXPECT_EQ(Snapshot(temp.Path()), again);
}

// A course of one page in <parent>/Course; its project file.
fs::path OnePageCourse(const fs::path& parent, long id)
{
    CCourseBuilder course(parent, "Course", {id, "一页", "教师"});
    course.Add({3, "页", 0, "N4\\Content.htm"});
    course.Close();
    course.AddFile("N4/Content.htm", "<p>page</p>");
    return course.ProjectPath();
}

// A target below a file (a name the teacher typed wrong): both composers fail naming the folder the
// teacher chose, never their own work folder beside it, and leave the file as it was.
TEST_F(PackageComposeTest, ATargetBelowAFileFailsNamingTheChosenFolder)
{
    const fs::path project = OnePageCourse(temp.Path(), 35);
    const fs::path file = temp / "afile";
    WriteBytes(file, "a file, not a folder");
    const struct {
        const char* name;
        std::function<ComposeResult(const fs::path&)> compose;
    } composers[] = {{"course site", [&](const fs::path& target) { return ComposeHtmlSite(project, target); }},
                     {"classroom package", [&](const fs::path& target) { return ComposePackage(project, target); }}};
    for (const auto& composer : composers) {
        SCOPED_TRACE(composer.name);
        // The folder named is the first of the chosen path that cannot be made.
        for (const fs::path& target : {file / "sub", file / "sub" / "deeper"}) {
            const ComposeResult result = composer.compose(target);
            EXPECT_EQ(result.State, 0);
            const std::string named = "无法创建目录 " + (file / "sub").string() + " ！(";
            EXPECT_NE(result.Error.find(named), std::string::npos) << result.Error;
            EXPECT_EQ(result.Error.find(".composing"), std::string::npos) << result.Error;
            EXPECT_EQ(ReadBytes(file), "a file, not a folder");
        }
    }
}

// The composed folder takes its place from the work folder beside it with the mode a plain mkdir
// gives there, new or over an earlier one.
TEST_F(PackageComposeTest, TheComposedFolderHasThePlainFolderMode)
{
    const fs::path project = OnePageCourse(temp.Path(), 36);
    // Two umasks, with the expected mode measured under each, so the check does not rest on one
    // fixed mode.
    for (const mode_t mask : {022, 027}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        const Tamrovel::Testing::CScopedUmask umask(mask);
        const int plain = Tamrovel::Testing::PlainFolderMode(temp.Path());
        // The second run composes over the first one's folder and must still give the plain mode.
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(ComposeHtmlSite(project, temp / "site").State, 1);
            EXPECT_EQ(Tamrovel::Testing::PermissionsOf(temp / "site"), plain);
            ASSERT_EQ(ComposePackage(project, temp / "package").State, 1);
            EXPECT_EQ(Tamrovel::Testing::PermissionsOf(temp / "package"), plain);
        }
        fs::remove_all(temp / "site");
        fs::remove_all(temp / "package");
    }
}

TEST(SamplePackage, TheSampleCourseBecomesAWholePackage)
{
    const fs::path program = SUITE_PROGRAM_DIR;
    // The sample course shipped in the program folder; it must be there for the test to run.
    const fs::path project = program / "SampleCourse" / "数据结构" / "课程网站" / "数据结构.ktp";
    ASSERT_TRUE(fs::exists(project));
    CTempFolder temp;
    const CAppInfo settings(program / "SiteComposer");
    CRecordingCallBack callback;
    ClassroomPackageJob job{project,
                            temp / "package",
                            settings.GetProvince(),
                            settings.GetSchoolName(),
                            settings.GetTemplatesFolder(),
                            program / "SysData" / "TVKEmptyData"};
    const ClassroomPackageResult result = ComposeClassroomPackage(job, &callback);
    ASSERT_EQ(result.State, 1) << result.ErrorText;

    CXmlBookStore store;
    store.Open(temp / "package/Data/DataBase/Book", temp / "package/Data/Courseware/Book");
    const std::vector<xmlNodePtr> nodes = store.SelectNodes([](xmlNodePtr) { return true; });
    EXPECT_EQ(nodes.size(), 15u);  // the root and the fourteen sections
    int pages = 0;
    for (xmlNodePtr element : nodes) {
        // Only ContentType "0" nodes are pages; each of the four must carry a body.
        if (GetAttributeText(element, "ContentType") != "0")
            continue;
        ++pages;
        const long id = std::stol(GetAttributeText(element, "Id"));
        CBookNode node;
        ASSERT_TRUE(node.Open(&store, &id));
        EXPECT_FALSE(node.GetContent().empty()) << id;
    }
    EXPECT_EQ(pages, 4);
    // Section 8 is the video: its Content names the Lecture folder's index, and that file is
    // copied below the node's folder.
    const long video = CBookTvkCompiler::MakeNodeId(8);
    CBookNode lecture;
    ASSERT_TRUE(lecture.Open(&store, &video));
    EXPECT_EQ(lecture.GetAttribute("Content", CXmlValue()).ToText(), "Lecture\\index.htm");
    EXPECT_TRUE(fs::exists(temp / "package/Data/Courseware/Book" / std::to_string(video) / "Lecture/index.htm"));
    // Section 16 links to section 4, so its ContentNodeId is section 4's node Id.
    const long back = CBookTvkCompiler::MakeNodeId(16);
    CBookNode link;
    ASSERT_TRUE(link.Open(&store, &back));
    EXPECT_EQ(link.GetAttribute("ContentNodeId", CXmlValue()).ToText(), Id(4));
    // The progress ran from the copy through the sections to 100.
    const auto reports = callback.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().second, 100);
}

// A package run of the wizard's pages over the course, with the test's school and templates.
struct PackageRun {
    // The command line names the course project; the progress page runs with nullptr for its
    // second argument.
    PackageRun(const fs::path& project, const fs::path& program)
        : wizard(
              [&] {
                  ComposeCommandLine line;
                  EXPECT_TRUE(line.Parse(project.string() + "|S"));
                  return line;
              }(),
              program, program / "Projects"),
          apply(wizard),
          html(wizard),
          dest(wizard),
          progress(wizard, nullptr)
    {
        // The builder's province and school, so the cipher key matches the course's stored titles.
        progress.SetSchoolInfo(CCourseBuilder::Province, CCourseBuilder::School);
        progress.SetTemplatesFolder(ShippedTemplatesFolder());
    }
    // The progress page's job from the other pages, then the composition on this thread.
    void Compose()
    {
        progress.LoadComposeSettings(apply, html, dest);
        progress.RunCompileThread();
    }

    // Members are initialized in declaration order, so the wizard is built before the pages that
    // take it in their constructors.
    const CCompilerWizardLogic wizard;
    CApplySettingPageLogic apply;
    CBookHtmlSettingPageLogic html;
    CSelectDestDirPageLogic dest;
    CProgressPageLogic progress;
};

TEST_F(PackageComposeTest, TheProgressPageComposesAPackageRun)
{
    CCourseBuilder course(temp.Path(), "Course", {35, "向导", "教师"});
    course.Add({3, "第一节", 0, "N4\\Content.htm"});
    course.Close();
    course.AddFile("N4/Content.htm", "<html><body>one</body></html>");
    PackageRun run(course.ProjectPath(), temp.Path());
    // Next on the destination page is given the target folder, and the test requires it to return
    // false.
    ASSERT_FALSE(run.dest.Next((temp / "pkg").string()));
    run.Compose();
    const CProgressPageLogic& progress = run.progress;
    EXPECT_TRUE(progress.m_bSuccess) << progress.m_strError;
    EXPECT_EQ(progress.m_strError, "");
    // The package holds section 4's node in NodeList.xml and a file of its own named by node Id.
    EXPECT_NE(ReadBytes(temp / "pkg/Data/DataBase/Book/NodeList.xml").find(Id(4)), std::string::npos);
    EXPECT_TRUE(fs::exists(temp / "pkg/Data/DataBase/Book" / (Id(4) + ".xml")));
}

// A package run over a section that leaves a linked file out: the finish page names the file and
// says that the package was not written, the target stays absent, and the run does not end as a
// success.
TEST_F(PackageComposeTest, AFailedPackageRunSaysItsPackageWasNotWritten)
{
    WriteBytes(temp / "private" / "secret.txt", "secret");
    CCourseBuilder course(temp.Path(), "Course", {36, "向导", "教师"});
    course.Add({3, "第一节", 0, "N4\\Content.htm"});
    course.Close();
    course.AddFile("N4/Content.htm", "<html><body><a href=\"leak.txt\">one</a></body></html>");
    // The page links to leak.txt, a symbolic link in its folder, so the run must refuse to copy
    // it.
    fs::create_symlink(temp / "private" / "secret.txt", course.NodeResource() / "N4" / "leak.txt");
    PackageRun run(course.ProjectPath(), temp.Path());
    ASSERT_FALSE(run.dest.Next((temp / "pkg").string()));
    run.Compose();
    const CProgressPageLogic& progress = run.progress;
    EXPECT_FALSE(progress.m_bSuccess);
    CFinishPageLogic finish(run.wizard, progress, run.html, run.dest);
    const std::string text = finish.OnSetActive().ResultText;
    // The finish text opens with the error header, names the link by its full path and section,
    // says the package was not written, and never claims success.
    EXPECT_EQ(text.rfind("合成出现如下错误:\n", 0), 0u) << text;
    EXPECT_NE(text.find("栏目【第一节】的 " + (course.NodeResource() / "N4" / "leak.txt").string() +
                        " 是符号链接，没有合成。"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("数据包没有写入，目标文件夹 " + (temp / "pkg").string() + " 保持原样。"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("合成成功完成"), std::string::npos) << text;
    // A failed finish page gives the wizard a failed exit status.
    EXPECT_EQ(CCompilerWizardLogic::ExitStatusOf(true, finish.Succeeded()), ExitFailed);
    EXPECT_FALSE(fs::exists(temp / "pkg"));
}

TEST_F(PackageComposeTest, SectionsWithoutTheirFiles)
{
    CCourseBuilder course(temp.Path(), "Course", {36, "边界", "教师"});
    const int page = course.Add({3, "没有页面文件", 0, "N4\\Content.htm"});
    // N5 is created empty below, while N6 is never made, so the file is missing in two ways.
    const int file = course.Add({3, "空文件夹", 1, "N5\\a.doc"});
    const int missing = course.Add({3, "没有文件夹", 1, "N6\\b.doc"});
    const int link = course.Add({3, "链接到不存在的栏目", 6, "n77\\a\\b.htm"});
    course.Close();
    fs::create_directories(course.NodeResource() / "N5");
    const fs::path package = temp / "package";
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    ASSERT_EQ(result.State, 1) << result.Error;

    // A page without its Content.htm composes with an empty body.
    EXPECT_EQ(PageBody(package, CBookTvkCompiler::MakeNodeId(page)), "");
    CXmlBookStore store;
    store.Open(package / "Data/DataBase/Book", package / "Data/Courseware/Book");
    const auto attribute = [&](int bookId, const char* name) {
        return GetAttributeText(store.SelectNodeById(CBookTvkCompiler::MakeNodeId(bookId)), name, "-");
    };
    EXPECT_EQ(attribute(file, "ContentType"), "1");
    // A file section whose file is missing has ContentSize 0 when its folder exists and -1 when it
    // does not; the empty folder is not copied.
    EXPECT_EQ(attribute(file, "ContentSize"), "0");
    EXPECT_FALSE(fs::exists(package / "Data/Courseware/Book" / Id(file)));
    EXPECT_EQ(attribute(missing, "ContentSize"), "-1");
    // A link to a section folder that no section uses points to node 0, and its Content keeps only
    // the path inside that folder, in forward slashes.
    EXPECT_EQ(attribute(link, "ContentNodeId"), "0");
    EXPECT_EQ(attribute(link, "Content"), "a/b.htm");
    // No .sections folder is left in the package after the run.
    EXPECT_FALSE(fs::exists(package / ".sections"));
}

TEST_F(PackageComposeTest, EveryNodeCarriesATimeThoughItsRowHasNone)
{
    CCourseBuilder course(temp.Path(), "Course", {38, "时间", "教师"});
    const int empty = course.Add({3, "没有时间", -1, "", false, 0, "", "", 0, ""});
    const int garbage = course.Add({3, "时间有误", 3, "http://example.com/", false, 0, "", "", 0, "不是时间"});
    const int dated = course.Add({3, "有时间", -1});
    course.Close();
    const fs::path package = temp / "package";
    const time_t start = std::time(nullptr);
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    ASSERT_EQ(result.State, 1) << result.Error;

    CXmlBookStore store;
    store.Open(package / "Data/DataBase/Book", package / "Data/Courseware/Book");
    // A row with an empty time or one that does not read as a time gets a time taken during the
    // run.
    for (const int id : {empty, garbage}) {
        const std::string time = GetAttributeText(store.SelectNodeById(CBookTvkCompiler::MakeNodeId(id)),
                                                  "TimeLastModified", "");
        ASSERT_FALSE(time.empty()) << id;
        EXPECT_GE(std::stol(time), start) << id;
    }
    EXPECT_EQ(GetAttributeText(store.SelectNodeById(CBookTvkCompiler::MakeNodeId(dated)), "TimeLastModified"),
              std::to_string(1788249900));  // 2026-09-01 08:05:00 UTC
}

TEST_F(PackageComposeTest, AVideoFolderThatLeavesItsSectionIsRefused)
{
    CCourseBuilder course(temp.Path(), "Course", {37, "录像", "教师"});
    // The video folder is named "..", which would leave the section's own folder; the Template.prj
    // names Lecture as its output.
    course.Add({3, "录像", 4, "N4\\.."});
    course.Close();
    course.AddFile("N4/Template.prj", "[OutputStream]\r\nFileName=Lecture\r\n");
    const fs::path package = temp / "package";
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    // The run fails, naming the folder name, and leaves neither a target nor a work folder.
    EXPECT_EQ(result.State, 0);
    EXPECT_NE(result.Error.find("视频文件夹名称“..”无效"), std::string::npos) << result.Error;
    EXPECT_FALSE(fs::exists(package));
    EXPECT_FALSE(fs::exists(temp / ".package.composing"));
}

TEST_F(PackageComposeTest, ATitleStoredWithControlCharactersComposesWithBlanks)
{
    // What an older version stored for a file named with a TAB, read as text by both composers.
    CCourseBuilder course(temp.Path(), "Course", {38, "控制字符", "教师"});
    const int tab = course.Add({3, "x"});
    const int bell = course.Add({3, "y"});
    course.Close();
    const CTitleCipher cipher(CCourseBuilder::Province, CCourseBuilder::School, 38);
    // Tab, bell and newline each come out as one blank in the package titles and in the site.
    course.SetStoredTitle(tab, Tamrovel::DesEncryptToHex("a\tb", cipher.GetKey()));
    course.SetStoredTitle(bell, Tamrovel::DesEncryptToHex(Tamrovel::ToCp936("第\x07一\n章"), cipher.GetKey()));

    const fs::path package = temp / "package";
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    ASSERT_EQ(result.State, 1) << result.Error;
    CXmlBookStore store;
    store.Open(package / "Data/DataBase/Book", package / "Data/Courseware/Book");
    EXPECT_EQ(GetAttributeText(store.SelectNodeById(CBookTvkCompiler::MakeNodeId(tab)), "Title", "-"), "a b");
    EXPECT_EQ(GetAttributeText(store.SelectNodeById(CBookTvkCompiler::MakeNodeId(bell)), "Title", "-"), "第 一 章");

    const ComposeResult site = ComposeHtmlSite(course.ProjectPath(), temp / "site");
    ASSERT_EQ(site.State, 1) << site.Error;
    EXPECT_NE(ReadBytes(temp / "site" / "Content" / "ViewContent3.htm").find(Tamrovel::ToCp936("第 一 章")),
              std::string::npos);
}

// An old or edited database may hold links the suite never lets a teacher enter; the package gets
// none of them, and both composers refuse the same links with the same message.
TEST_F(PackageComposeTest, LinksThatAreNoWebAddressesAreRefusedAsTheSiteRefusesThem)
{
    // Upper case and a leading blank must not slip past the check; http and mailto below are
    // accepted.
    const std::string refused[] = {"javascript:alert(11)", "JAVASCRIPT:alert(12)", " javascript:alert(13)",
                                   "data:text/html,<script>alert(14)</script>", "file:///etc/passwd"};
    CCourseBuilder course(temp.Path(), "Course", {39, "链接", "教师"});
    std::vector<int> ids;
    for (size_t i = 0; i < std::size(refused); ++i)
        ids.push_back(course.Add({3, "link" + std::to_string(i), 3, refused[i]}));
    course.Add({3, "网页", 3, "http://example.org/a?b=1#c"});
    course.Add({3, "邮件", 3, "mailto:teacher@example.org"});
    course.Close();

    const fs::path package = temp / "package";
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    const ComposeResult site = ComposeHtmlSite(course.ProjectPath(), temp / "site");
    // Both composers fail, and they list exactly the refused sections, in Id order, each with the
    // same message.
    for (const ComposeResult* run : {&result, &site}) {
        EXPECT_EQ(run->State, 0) << run->Error;
        std::vector<int> lost;
        for (const auto& [id, message] : run->Problems.LostSections)
            lost.push_back(id);
        EXPECT_EQ(lost, ids);
        for (size_t i = 0; i < std::size(refused); ++i)
            EXPECT_NE(
                run->Error.find("栏目【link" + std::to_string(i) + "】的链接 " + refused[i] + " 不是网页地址，已拒绝。"),
                std::string::npos)
                << run->Error;
    }
    EXPECT_EQ(result.Problems.LostSections, site.Problems.LostSections);
    // A refused link keeps the whole package from being written.
    EXPECT_FALSE(fs::exists(package));
    EXPECT_FALSE(fs::exists(temp / ".package.composing"));
}

// Each section's folder becomes its node's folder: found under its name in another case,
// replacing a folder of the frame's of that name; no folder the sections do not name comes along,
// and siblings keep their order by index before Id.
TEST_F(PackageComposeTest, SectionFoldersBecomeTheirNodesFoldersInTheSiblingsOrder)
{
    CCourseBuilder course(temp.Path(), "Course", {40, "文件夹", "教师"});
    const int page = course.Add({3, "页", 0, "N4\\Content.htm"});
    const int file = course.Add({3, "文件", 1, "N5\\a.txt"});
    const int first = course.Add({3, "排在前面", -1});
    course.Close();
    // Sections 4 and 5 take index 9 and section 6 takes index 1, so 6 comes first, then 4 before 5
    // by Id.
    RunOnDatabase(course,
                  "UPDATE Book SET \"Index\" = 9 WHERE Id IN (4, 5); UPDATE Book SET \"Index\" = 1 WHERE Id = 6;");
    // The page's folder is written in lower case; it is still found as section 4's folder.
    course.AddFile("n4/Content.htm", "<img src=\"res/a.gif\">");
    course.AddFile("n4/res/a.gif", "a");
    course.AddFile("N5/a.txt", "a");
    // No section names N99, so it stays out of the package.
    course.AddFile("N99/left.txt", "no section names this folder");
    const fs::path frame = temp / "frame";
    fs::copy(kEmptyPackage, frame, fs::copy_options::recursive);
    // The frame already holds a folder with the file section's node Id; the section's own folder
    // replaces it, so stale.txt is gone.
    WriteBytes(frame / "Courseware/Book" / Id(file) / "stale.txt", "stale");

    const fs::path package = temp / "package";
    const ComposeResult result = ComposePackage(course.ProjectPath(), package, nullptr, frame);
    ASSERT_EQ(result.State, 1) << result.Error;
    const fs::path book = package / "Data/Courseware/Book";
    EXPECT_EQ(ReadBytes(book / Id(page) / "res/a.gif"), "a");
    EXPECT_EQ(PageBody(package, CBookTvkCompiler::MakeNodeId(page)),
              "<img src=\"../../Courseware/Book/" + Id(page) + "/res/a.gif\">");
    EXPECT_EQ(ReadBytes(book / Id(file) / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(book / Id(file) / "stale.txt"));
    std::set<std::string> folders, top;
    for (const auto& entry : fs::directory_iterator(book))
        folders.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(package))
        top.insert(entry.path().filename().string());
    EXPECT_EQ(folders, (std::set<std::string>{Id(page), Id(file)}));
    // Only the section folders, Data and KTSkin appear: nothing from N99, nothing at the top
    // besides these.
    EXPECT_EQ(top, (std::set<std::string>{"Data", "KTSkin"}));

    const std::string nodeList = ReadBytes(package / "Data/DataBase/Book/NodeList.xml");
    const auto at = [&](int id) { return nodeList.find("Id=\"" + Id(id) + "\""); };
    ASSERT_NE(at(first), std::string::npos);
    // The first index decides the order; equal indexes fall back to Id.
    EXPECT_LT(at(first), at(page));
    EXPECT_LT(at(page), at(file));
}

// A page's Content.htm and the text files beside it that an outside editor saved in UTF-8 without a
// mark are marked in the package as every copy is, the marks count in the section's size, and the
// page's text reads as its bytes say, marked or not.
TEST_F(PackageComposeTest, PagesAndTheTextFilesBesideThemAreMarkedAndReadAsTheirBytesSay)
{
    const std::string mark(Tamrovel::kUtf8Mark);
    struct Page {
        const char* title;
        std::string bytes;
        std::string body;
        bool marked;  // by this composition
    };
    // UTF-8 pages without a mark get one; the CP936 page, the page that declares its charset, the
    // already marked page and the ASCII page are copied unchanged, and the body is read as the
    // bytes say (CR LF becomes LF and the final line break is dropped).
    const std::vector<Page> pages = {
        {"UTF-8", "<p>第一章</p>", "<p>第一章</p>", true},
        {"UTF-8, CR LF", "<p>第二章</p>\r\n<p>绪论</p>\r\n", "<p>第二章</p>\n<p>绪论</p>", true},
        {"GB2312", Tamrovel::ToCp936("<p>第三章</p>"), "<p>第三章</p>", false},
        {"declared", "<meta charset=\"utf-8\"><p>第四章</p>", "<meta charset=\"utf-8\"><p>第四章</p>", false},
        {"marked already", mark + "<p>第五章</p>", "<p>第五章</p>", false},
        {"ASCII", "<p>five</p>", "<p>five</p>", false},
    };
    CCourseBuilder course(temp.Path(), "Course", {41, "标记", "教师"});
    std::vector<int> ids;
    for (const Page& page : pages) {
        // The folder is named from the Id the section is expected to get, which the assert
        // confirms.
        const std::string folder = "N" + std::to_string(4 + ids.size());
        ids.push_back(course.Add({3, page.title, 0, folder + "\\Content.htm"}));
        ASSERT_EQ("N" + std::to_string(ids.back()), folder);
    }
    course.Close();
    const std::string notes = "课堂笔记";
    for (size_t i = 0; i < pages.size(); ++i) {
        course.AddFile("N" + std::to_string(ids[i]) + "/Content.htm", pages[i].bytes);
        course.AddFile("N" + std::to_string(ids[i]) + "/res/notes.txt", notes);
    }

    const fs::path package = temp / "package";
    const ComposeResult result = ComposePackage(course.ProjectPath(), package);
    ASSERT_EQ(result.State, 1) << result.Error;
    CXmlBookStore store;
    store.Open(package / "Data/DataBase/Book", package / "Data/Courseware/Book");
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        SCOPED_TRACE(page.title);
        const fs::path folder = package / "Data/Courseware/Book" / Id(ids[i]);
        EXPECT_EQ(ReadBytes(folder / "Content.htm"), (page.marked ? mark : "") + page.bytes);
        // The text file beside each page is marked in every case, including next to the CP936
        // page.
        EXPECT_EQ(ReadBytes(folder / "res/notes.txt"), mark + notes);
        EXPECT_EQ(PageBody(package, CBookTvkCompiler::MakeNodeId(ids[i])), page.body);
        // Size is the page bytes plus the notes bytes plus one mark for the notes and a second
        // mark when the page was marked: for the first page that is 16 + 12 + 2 marks.
        const size_t size = page.bytes.size() + notes.size() + mark.size() * (page.marked ? 2 : 1);
        EXPECT_EQ(GetAttributeText(store.SelectNodeById(CBookTvkCompiler::MakeNodeId(ids[i])), "ContentSize"),
                  std::to_string(size));
    }
}
