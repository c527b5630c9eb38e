// Titles and page text holding the punctuation and symbols Chinese text uses (· — “ ” ‘ ’ … ≤ ①
// 、《》 ～ × °), composed into the HTML site: the pages hold each one as CP936 that a browser
// decodes back to the same character, and each character CP936 cannot hold as "&#N;". With
// SITECOMPOSER_CHARS_SITE set, the site is composed into that folder and kept with titles.txt,
// the list handsite.py check-titles reads in headless Chromium (tree, list of children, page).
#include "support/ComposeCourse.h"

#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Every character of the table, in titles and in pages.
const std::string kTable = "· — “ ” ‘ ’ … ≤ ① 、《》 ～ × °";
// Characters CP936 cannot hold (a page may carry them; a title cannot be stored with them).
const std::string kBeyond = "・ • 〜 😀";

struct Listed {
    int id;
    int parent;
    std::string title;
    std::vector<std::string> texts;
};

std::string Page(const std::string& text)
{
    // As the editor saves a page: CP936 declared as gb2312, what it cannot hold as "&#N;".
    return Tamrovel::ToCp936CharRefs("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                     "charset=gb2312\"></head><body><p>" +
                                     text + "</p></body></html>");
}

TEST(SiteCharactersTest, TitlesAndPagesKeepEveryCharacter)
{
    CTempFolder temp;
    fs::path site = temp / "site";
    if (const char* kept = std::getenv("SITECOMPOSER_CHARS_SITE"); kept && *kept) {
        site = kept;
        fs::remove_all(site);
    }
    CCourseBuilder course(temp.Path(), "course", {71, "数据结构·实验", "李明"});
    std::vector<Listed> listed;
    const int branch = course.Add({3, "实验二·数据"});
    listed.push_back({branch, 3, "实验二·数据", {}});
    const std::string first = "第一节——“引号”与‘单引号’";
    course.AddFile("N5/Content.htm", Page("一览：" + kTable));
    listed.push_back({course.Add({branch, first, 0, "N5\\Content.htm"}), branch, first, {"一览：" + kTable}});
    const std::string second = "省略…≤①、《书名》～×°";
    course.AddFile("N6/Content.htm", Page("超出：" + kBeyond));
    listed.push_back({course.Add({branch, second, 0, "N6\\Content.htm"}), branch, second, {"超出：" + kBeyond}});
    const std::string top = "课程·说明";
    course.AddFile("N7/Content.htm", Page("说明·“全文”"));
    listed.push_back({course.Add({3, top, 0, "N7\\Content.htm"}), 3, top, {"说明·“全文”"}});
    course.Close();

    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 1) << result.Error;
    // What CP936 cannot hold stays in the page as references.
    const std::string page = ReadBytes(site / "Content" / "N6" / "Content.htm");
    for (const char* reference : {"&#12539;", "&#8226;", "&#12316;", "&#128512;"})
        EXPECT_NE(page.find(reference), std::string::npos) << reference;

    std::string lines;
    for (const Listed& entry : listed) {
        lines += std::to_string(entry.id) + "\t" + std::to_string(entry.parent) + "\t" + entry.title;
        for (const std::string& text : entry.texts)
            lines += "\t" + text;
        lines += "\n";
    }
    WriteBytes(site.parent_path() / (site.filename().string() + "-titles.txt"), lines);
}

}  // namespace
