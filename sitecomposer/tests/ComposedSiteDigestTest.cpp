// The composed site byte for byte: every file's path and bytes of two compositions (a course of
// many sections in chapters with nested files of many sizes, and the sample course with its
// recorded lecture) against the digests of the sites as they were composed before the composer
// ran its copies and pages on several threads. A change in any page, copied file or file name
// changes the digest; the listing is printed to find which.
#include "support/ComposeCourse.h"

#include "sitecomposer/BookHtmlCompiler.h"

#include "coursestore/AppInfo.h"
#include "foundation/MD5Digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One line a file or folder below root, in byte order of the relative paths: a folder's path
// with "/", a file's path with its size and the MD5 of its bytes.
std::string ListSite(const fs::path& root)
{
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it->is_directory())
            lines.push_back(relative + "/");
        else {
            const std::string bytes = ReadBytes(it->path());
            lines.push_back(relative + " " + std::to_string(bytes.size()) + " " + Tamrovel::MD5HexOfBytes(bytes));
        }
    }
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines)
        listing += line + "\n";
    return listing;
}

// Bytes that differ from file to file and from size to size.
std::string Filler(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

// The source file's last-write time stays with every copied file.
void ExpectCopiedTimes(const fs::path& from, const fs::path& to)
{
    for (auto it = fs::recursive_directory_iterator(to); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file())
            continue;
        struct stat copied {
        }, source{};
        ASSERT_EQ(::stat(it->path().c_str(), &copied), 0);
        ASSERT_EQ(::stat((from / fs::relative(it->path(), to)).c_str(), &source), 0) << it->path();
        EXPECT_EQ(copied.st_mtim.tv_sec, source.st_mtim.tv_sec) << it->path();
        EXPECT_EQ(copied.st_mtim.tv_nsec, source.st_mtim.tv_nsec) << it->path();
    }
}

TEST(ComposedSiteDigestTest, ACourseOfManySectionsAndFiles)
{
    CTempFolder temp;
    CCourseBuilder course(temp.Path(), "课程 大", {77, "多栏目 课程", "李 老师"});
    const std::string page = "<html><head><meta charset=gb2312></head><body><img src='res/a.bin'></body></html>";
    // Files that stay in the course: at the top of the section folders, the htm folder, hidden ones.
    course.AddFile("readme.txt", "top");
    course.AddFile("htm/old.htm", "old");
    const size_t sizes[] = {0, 1, 511, 4096, 65537, 300000};
    int sizeIndex = 0;
    for (int chapter = 1; chapter <= 6; ++chapter) {
        const int chapterId = course.Add({3, "第" + std::to_string(chapter) + "章 <总> & '述'"});
        for (int section = 1; section <= 20; ++section) {
            const int n = chapter * 100 + section;
            const std::string folder = "N" + std::to_string(n);
            const std::string title = "第" + std::to_string(section) + "节 \"栏目\" @Title@";
            int id = 0;
            switch (section % 7) {
            case 0:
                course.AddFile(folder + "/讲义 " + std::to_string(n) + ".doc", Filler(sizes[sizeIndex++ % 6], n));
                id = course.Add({chapterId, title, 1, folder + "\\讲义 " + std::to_string(n) + ".doc", false, 0,
                                 "讲义.doc", "说明 <" + std::to_string(n) + ">", 1234.0 * n});
                break;
            case 1:
                course.AddFile(folder + "/site/index.htm", "<html>" + std::to_string(n) + "</html>");
                course.AddFile(folder + "/site/img/p.png", Filler(sizes[sizeIndex++ % 6], n + 1));
                id = course.Add({chapterId, title, 2, folder + "\\site\\index.htm"});
                break;
            case 2:
                id = course.Add({chapterId, title, 3, "http://example.com/" + std::to_string(n) + "?a=1&b='2'"});
                break;
            case 3:
                id = course.Add(
                    {chapterId, title, 6, "N" + std::to_string(chapter * 100 + 5) + "\\Content.htm", false, 1});
                break;
            case 4:
                id = course.Add({chapterId, title, -1, "", true});
                break;
            default:
                course.AddFile(folder + "/Content.htm", page);
                course.AddFile(folder + "/res/a.bin", Filler(sizes[sizeIndex++ % 6], n + 2));
                course.AddFile(folder + "/res/deep/er/b.txt", Filler(sizes[sizeIndex++ % 6], n + 3));
                course.AddFile(folder + "/res/.hidden", "hidden");
                id = course.Add({chapterId, title, 0, folder + "\\Content.htm", false, section % 3});
                break;
            }
            if (section == 5)
                course.Add({id, "下级 栏目", 3, "https://example.org/"});
        }
    }
    course.Close();

    const fs::path site = temp / "site";
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 1) << result.Error;
    ExpectCopiedTimes(course.NodeResource() / "N105", site / "Content" / "N105");
    const std::string listing = ListSite(site);
    EXPECT_EQ(Tamrovel::MD5HexOfBytes(listing), "915a70a5608f232727cbaf3934f758b1") << listing;

    // Composed again into the same folder, every page and copy replaces its own.
    const ComposeResult again = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(again.State, 1) << again.Error;
    EXPECT_EQ(ListSite(site), listing);
}

TEST(ComposedSiteDigestTest, TheSampleCourse)
{
    const fs::path program = SUITE_PROGRAM_DIR;
    ASSERT_TRUE(fs::exists(program / "SampleCourse" / "数据结构" / "课程网站" / "数据结构.ktp"));
    CTempFolder temp;
    // The pages show each section's time, which the build stamps when it makes the sample course:
    // a copy with one fixed time composes to the same bytes whenever it was built.
    fs::copy(program / "SampleCourse", temp / "SampleCourse", fs::copy_options::recursive);
    const fs::path project = temp / "SampleCourse" / "数据结构" / "课程网站" / "数据结构.ktp";
    {
        sqlite3* db = nullptr;
        const fs::path database = project.parent_path() / "Data" / "DataBase" / "KTCourse.mdb";
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        const int pinned = sqlite3_exec(
            db, "UPDATE Book SET TimeLastModified = '2006-09-01 08:00:00' WHERE TimeLastModified IS NOT NULL", nullptr,
            nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(pinned, SQLITE_OK);
    }
    const fs::path site = temp / "site";
    const CAppInfo settings(program / "SiteComposer");
    CRecordingCallBack callback;
    const HtmlSiteResult result = ComposeHtmlCourseSite(
        {project, site, settings.GetProvince(), settings.GetSchoolName(), settings.GetTemplatesFolder()}, &callback);
    ASSERT_EQ(result.State, 1) << result.ErrorText;
    const std::string listing = ListSite(site);
    EXPECT_EQ(Tamrovel::MD5HexOfBytes(listing), "a2dfd7310a73e51b37ce83a3ad09dee6") << listing;
}

}  // namespace
