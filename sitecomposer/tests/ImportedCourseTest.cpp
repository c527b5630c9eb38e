// A course that PackLoader filled from a WebCT export, composed both ways: its sections name pages
// of the one imported content folder, and each goes into the package as a node of its own that
// holds its page and what the page needs, which the package's rules accept; the site shows them.
#include "support/ComposeCourse.h"
#include "support/PackageCheck.h"
#include "support/SiteLinks.h"

#include "sitecomposer/BookHtmlCompiler.h"
#include "sitecomposer/BookTvkCompiler.h"
#include "sitecomposer/OutsideSectionFiles.h"

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"
#include "converters/WctImport.h"
#include "coursestore/AppInfo.h"
#include "coursestore/CourseFolder.h"
#include "foundation/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = SUITE_PROGRAM_DIR;
const fs::path kExport = SourceFolder() / "converters" / "tests" / "fixtures" / "webct" / "latin1";

// Comparing as sets ignores the order and any repeats in the collected list; only the start page's
// position is checked separately, by front().
std::set<std::string> AsSet(const std::vector<std::string>& list)
{
    return {list.begin(), list.end()};
}

}  // namespace

// A page takes along what it shows, and the pages it links to with what they show; nothing outside
// the folder its path names first, nothing behind a link, no address of another site, no address
// whose "%" starts no escape.
TEST(ImportedCourseTest, APageTakesAlongWhatItShowsAndThePagesItLinksTo)
{
    // The page names a stylesheet, a body background, images (one reached through sub/.. with a
    // query), a linked page with a fragment, a frame, a percent-escaped link and two pages beyond
    // them, plus links that must stay out: another site, a path climbing above the root, an
    // absolute path, a bare fragment, a symbolic link and a "%" starting no escape.
    CTempFolder temp;
    const fs::path web = temp / "NodeResource" / "WebCT";
    WriteBytes(
        web / "course" / "index.html",
        "<html><head><link rel=\"stylesheet\" href=\"style.css\"></head><body background=\"pics/bg.gif\">"
        "<img src=\"pics/a.png\"><img SRC='sub/../pics/b.png?v=2'><a href=\"next.html#top\">下一页</a>"
        "<a href=\"http://example.com/x.html\">外部</a><a href=\"../../../etc/passwd\">越界</a>"
        "<a href=\"/etc/hosts\">根</a><a href=\"#here\">本页</a><img src=\"linked.png\">"
        "<iframe src=\"frame.htm\"></iframe><a href=\"%E8%AF%B4%E6%98%8E.html\">说明</a><img src=\"100%.png\"></body></html>");
    WriteBytes(web / "course" / "next.html", "<img src=\"pics/n.png\"><a href=\"third.html\">第三页</a>");
    WriteBytes(web / "course" / "frame.htm", "<img src=\"pics/f.png\"><a href=\"fourth.html\">第四页</a>");
    WriteBytes(web / "course" / "说明.html", "<p>说明</p>");
    // Each listed target exists, with its own name as its bytes, so a file missing from the result
    // is left out by the rules and not because it is absent. third.html is reached only from
    // next.html, so it must stay out; fourth.html is reached from the frame, so it must come in.
    for (const char* file : {"style.css", "pics/bg.gif", "pics/a.png", "pics/b.png", "pics/n.png", "pics/f.png",
                             "third.html", "fourth.html", "100%.png"})
        WriteBytes(web / "course" / file, file);
    // private.png lies outside the folder, and linked.png in the course points to it; the page's
    // img src="linked.png" must not bring it along.
    WriteBytes(temp / "private.png", "private");
    fs::create_symlink(temp / "private.png", web / "course" / "linked.png");

    // The start is given with backslashes below NodeResource; Root becomes its first folder,
    // WebCT, and Start is the rest in forward slashes relative to that root.
    const OutsideSectionFiles files = CollectOutsideSectionFiles(temp / "NodeResource", "WebCT\\course\\index.html");
    EXPECT_EQ(files.Root, web);
    EXPECT_EQ(files.Start, "course/index.html");
    // ASSERT rather than EXPECT, so front() is never read on an empty list.
    ASSERT_FALSE(files.Files.empty());
    EXPECT_EQ(files.Files.front(), "course/index.html");
    // The frame is part of the page: its links count as the page's own.
    EXPECT_EQ(AsSet(files.Files),
              (std::set<std::string>{"course/index.html", "course/style.css", "course/pics/bg.gif", "course/pics/a.png",
                                     "course/pics/b.png", "course/next.html", "course/pics/n.png", "course/frame.htm",
                                     "course/pics/f.png", "course/fourth.html", "course/说明.html"}));

    // A start page that does not exist and a start that is a symbolic link both throw
    // CRunException rather than returning a partial list.
    EXPECT_THROW(CollectOutsideSectionFiles(temp / "NodeResource", "WebCT/course/none.html"), Tamrovel::CRunException);
    EXPECT_THROW(CollectOutsideSectionFiles(temp / "NodeResource", "WebCT/course/linked.png"), Tamrovel::CRunException);
}

TEST(ImportedCourseTest, AWebCtCourseComposesWholeIntoThePackageAndTheSite)
{
    CTempFolder temp;
    // The school and province come from the PackLoader settings under the program folder, so the
    // package and the site use the same values the database is opened with at 138.
    const CAppInfo settings(kProgram / "PackLoader");
    CCourseBuilder course(temp.Path(), "网络课程", {4711, "网络课程", "李老师"}, "简约蓝", "", settings.GetSchoolName());
    course.Close();
    CWctImport import(kProgram);
    import.Import(kExport, course.ProjectPath());
    // The export fixture holds six sections, and the checks below rely on all of them being
    // imported.
    ASSERT_EQ(import.GetImported(), 6);

    CRecordingCallBack callback;
    const ClassroomPackageResult package = ComposeClassroomPackage(
        {course.ProjectPath(), temp / "package", settings.GetProvince(), settings.GetSchoolName(),
         ShippedTemplatesFolder(), SourceFolder() / "sysdata" / "SysData" / "TVKEmptyData"},
        &callback);
    // State 1 is a completed run; ErrorText is printed only when it is not.
    ASSERT_EQ(package.State, 1) << package.ErrorText;
    EXPECT_EQ(PackageViolations(temp / "package"), std::vector<std::string>{});

    CXmlBookStore store;
    store.Open(temp / "package/Data/DataBase/Book", temp / "package/Data/Courseware/Book");
    // Maps each imported title to the Content it must carry: the page's path inside the one
    // imported folder, in backslashes.
    const std::map<std::string, std::string> pages = {
        {"Introduction", "course1\\index.html"},
        {"Lesson 1.1", "course1\\unit1\\lesson1.html"},
        {"Reading 1.1.1", "course1\\unit1\\reading.html"},
    };
    int found = 0;
    // Every node is visited; only titles in the map are checked and counted, so found reaches 3
    // only if each page's node is present.
    for (xmlNodePtr element : store.SelectNodes([](xmlNodePtr) { return true; })) {
        const auto page = pages.find(GetAttributeText(element, "Title"));
        if (page == pages.end())
            continue;
        ++found;
        SCOPED_TRACE(page->first);
        EXPECT_EQ(GetAttributeText(element, "ContentType"), "1");
        EXPECT_EQ(GetAttributeText(element, "Content"), page->second);
        // Content keeps backslashes, so the path is turned into forward slashes before it is
        // joined below the node's Id folder and the export folder.
        std::string relative = page->second;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const fs::path file = temp / "package/Data/Courseware/Book" / GetAttributeText(element, "Id") / relative;
        // The page's bytes in the package equal the export's bytes, and ContentSize equals the
        // size of that one file.
        EXPECT_EQ(ReadBytes(file), ReadBytes(kExport / relative));
        EXPECT_EQ(GetAttributeText(element, "ContentSize"), std::to_string(fs::file_size(file)));
    }
    EXPECT_EQ(found, 3);

    // The site: every link resolves, and the browser check reads the pages (BrowserCheck.cmake) from
    // the folder and list given in the environment.
    const char* outside = std::getenv("SITECOMPOSER_WEBCT_SITE");
    // With SITECOMPOSER_WEBCT_SITE set, the site goes to that folder and is cleared first so
    // nothing from an earlier run remains; otherwise it stays in the temporary folder.
    const fs::path site = outside ? fs::path(outside) : temp / "site";
    if (outside)
        fs::remove_all(site);
    const HtmlSiteResult composed = ComposeHtmlCourseSite(
        {course.ProjectPath(), site, settings.GetProvince(), settings.GetSchoolName(), ShippedTemplatesFolder()},
        &callback);
    ASSERT_EQ(composed.State, 1) << composed.ErrorText;
    // Each link that resolves to nothing becomes its own failure, naming the page and the link.
    for (const BrokenLink& link : FindBrokenLinks(site))
        ADD_FAILURE() << link.Page << " names " << link.Link;
    std::string list;
    // Title to the text the browser check is expected to find on that section's page.
    const std::map<std::string, std::string> texts = {
        {"Introduction", "Intro"}, {"Lesson 1.1", "Lesson"}, {"Reading 1.1.1", "Reading"}};
    std::vector<BookNodeInfo> sections;
    // A stack of parent ids, starting at section 3, the top of the tree, walks the whole tree
    // depth first, because each child is pushed as a parent in turn.
    std::vector<int> parents = {3};
    CBookDatabase database(CCourseFolder(course.ProjectPath()).GetDatabasePath(), settings.GetProvince(),
                           settings.GetSchoolName(), 4711);
    ASSERT_TRUE(database.Open());
    while (!parents.empty()) {
        std::vector<BookNodeInfo> children;
        ASSERT_TRUE(database.GetChildren(parents.back(), children));
        parents.pop_back();
        for (const BookNodeInfo& child : children) {
            parents.push_back(child.Id);
            // One line per matched section: Id, title, a screenshot name for Introduction only,
            // then the expected text, separated by tabs.
            if (const auto text = texts.find(child.Title); text != texts.end())
                list += std::to_string(child.Id) + "\t" + child.Title + "\t" +
                        (child.Title == "Introduction" ? "webct-site-page.png" : "") + "\t" + text->second + "\n";
        }
    }
    // Three newlines means each of the three sections was found exactly once in the walk.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3);
    // The list lies beside the site folder as "<site>-pages.txt", where the browser check reads
    // it.
    Tamrovel::File::WriteWholeFile(site.string() + "-pages.txt", list);
}
