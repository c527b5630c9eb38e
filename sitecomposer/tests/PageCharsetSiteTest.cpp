// Pages and text files a teacher brings, in UTF-8 and in GB2312, declared or not, made sections the
// way CourseStudio makes them and composed into the HTML site and the classroom package: every
// copy reads as its bytes say, also one changed outside the suite after it came in. With
// SITECOMPOSER_CHARSET_SITE set, the site and the package are composed into that folder and kept
// with expected.json, what each section must show, for the browser check (handsite.py check-text).
#include "support/ComposeCourse.h"

#include "sitecomposer/BookTvkCompiler.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseContext.h"
#include "coursestore/NodeFile.h"
#include "foundation/FolderOps.h"
#include "foundation/PageText.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

const CourseInfo kCourse{1201, "网络课程", "李老师"};
const std::string kMark(Tamrovel::kUtf8Mark);

// Sections made through the section objects, on the course the builder made.
class CBuiltCourse : public ICourseContext {
public:
    explicit CBuiltCourse(CCourseBuilder& builder)
        : m_builder(builder),
          m_settings(fs::path(SUITE_PROGRAM_DIR) / "CourseStudio")
    {
    }
    CBookDatabase& GetDatabase() override { return m_builder.Database(); }
    fs::path GetNodeResourceFolder() const override { return m_builder.NodeResource(); }
    std::string GetTemplateName() const override { return "简约蓝"; }
    CourseInfo GetCourseInfo() const override { return kCourse; }
    CAppInfo& GetAppInfo() override { return m_settings; }
    IUserPrompt* GetPrompt() override { return nullptr; }
    void PostNodeFolderChanged(int) override {}

private:
    CCourseBuilder& m_builder;
    CAppInfo m_settings;
};

// What one section shows, and where its file lies in the site (and in the package, when it has one
// there).
struct Shown {
    int id;
    std::string text;
    std::string siteFile;
    std::string packageFile;
};

std::string JsonText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

std::string ExpectedJson(const std::vector<Shown>& shown)
{
    std::string json = "[\n";
    for (const Shown& s : shown) {
        json += "  {\"id\": " + std::to_string(s.id) + ", \"text\": " + JsonText(s.text) +
                ", \"site\": " + JsonText(s.siteFile) + ", \"package\": " + JsonText(s.packageFile) + "}";
        json += &s == &shown.back() ? "\n" : ",\n";
    }
    return json + "]\n";
}

TEST(PageCharsetSiteTest, EverySectionsCopyReadsAsItsBytesSayInTheSiteAndThePackage)
{
    CTempFolder temp;
    const char* kept = std::getenv("SITECOMPOSER_CHARSET_SITE");
    const fs::path out = kept && *kept ? fs::path(kept) : temp / "out";
    fs::remove_all(out);

    CCourseBuilder builder(temp.Path(), "course", kCourse);
    CBuiltCourse course(builder);
    CNodeFile root(course, CBookDatabase::RootId, "", NodeContentNone);
    const fs::path in = temp / "teacher";
    const std::string gbDeclared = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                   "charset=gb2312\"><title>t</title></head><body><p>";
    struct Input {
        const char* title;
        const char* file;
        std::string bytes;
        std::string text;
    };
    const std::vector<Input> inputs = {
        {"资料说明", "资料说明.txt", "课程资料说明\n", "课程资料说明"},
        {"第一章", "第一章.html", "<html><head><title>第一章</title></head><body><p>第一章 绪论</p></body></html>",
         "第一章 绪论"},
        {"声明 UTF-8", "utf8.htm",
         "<html><head><meta charset=\"utf-8\"></head><body><p>声明为UTF-8的页面</p></body></html>", "声明为UTF-8的页面"},
        {"声明 GB2312", "gb2312.htm", Tamrovel::ToCp936(gbDeclared + "声明为GB2312的页面</p></body></html>"),
         "声明为GB2312的页面"},
        {"未声明 GB2312", "gb.htm", Tamrovel::ToCp936("<html><body><p>没有声明的GB2312页面</p></body></html>"),
         "没有声明的GB2312页面"},
    };
    std::vector<Shown> shown;
    for (const Input& input : inputs) {
        WriteBytes(in / input.file, input.bytes);
        CNodeFile section = root.AddChild(input.title);
        NodeFileParam param;
        param.nCreateType = CreateOutsideFile;
        param.strOutsideFile = (in / input.file).string();
        section.CreateContent(param);
        EXPECT_EQ(ReadBytes(in / input.file), input.bytes) << "the teacher's file stays as it is";
        shown.push_back({section.GetId(), input.text, section.GetPath(), section.GetPath()});
    }

    // A site whose home page is UTF-8 without a declaration.
    WriteBytes(in / "site" / "首页.htm", "<html><body><p>网站首页</p></body></html>");
    CNodeFile site = root.AddChild("网站");
    NodeFileParam siteParam;
    siteParam.nCreateType = CreateSite;
    siteParam.strSiteFolder = (in / "site").string();
    siteParam.strSiteHomePage = (in / "site" / "首页.htm").string();
    site.CreateContent(siteParam);
    shown.push_back({site.GetId(), "网站首页", site.GetPath(), site.GetPath()});

    // A text section an outside editor saved again in UTF-8, without the mark, after it came in.
    WriteBytes(in / "notes.txt", "notes\n");
    CNodeFile edited = root.AddChild("外部编辑");
    NodeFileParam editedParam;
    editedParam.nCreateType = CreateOutsideFile;
    editedParam.strOutsideFile = (in / "notes.txt").string();
    edited.CreateContent(editedParam);
    WriteBytes(edited.GetContentPath(), "外部编辑器保存的文字\n");
    shown.push_back({edited.GetId(), "外部编辑器保存的文字", edited.GetPath(), edited.GetPath()});

    // A section PackLoader made: its path names the copy of a WebCT export's page (the package carries
    // only the section folders N<Id>).
    const fs::path webct = builder.NodeResource() / "WebCT" / "内容";
    WriteBytes(webct / "a b.html", "<html><body><p>网络课程的第一页</p></body></html>");
    Tamrovel::File::MarkUtf8Text(webct);
    const int webctId = builder.Add({CBookDatabase::RootId, "WebCT 第一页", 1, "WebCT/内容/a b.html"});
    shown.push_back({webctId, "网络课程的第一页", "WebCT/内容/a b.html", ""});
    builder.Close();

    const ComposeResult result = ComposeHtmlSite(builder.ProjectPath(), out / "site");
    ASSERT_EQ(result.State, 1) << result.Error;
    ClassroomPackageJob job;
    job.Project = builder.ProjectPath();
    job.Target = out / "package";
    job.Province = CCourseBuilder::Province;
    job.SchoolName = CCourseBuilder::School;
    job.TemplatesFolder = ShippedTemplatesFolder();
    job.EmptyPackageFolder = SourceFolder() / "sysdata" / "SysData" / "TVKEmptyData";
    CRecordingCallBack callback;
    const ClassroomPackageResult package = ComposeClassroomPackage(job, &callback);
    ASSERT_EQ(package.State, 1) << package.ErrorText;

    for (Shown& s : shown) {
        SCOPED_TRACE(s.text);
        std::replace(s.siteFile.begin(), s.siteFile.end(), '\\', '/');
        s.siteFile = "Content/" + s.siteFile;
        const std::string bytes = ReadBytes(out / "site" / s.siteFile);
        const bool page = !Tamrovel::EqualsNoCase(fs::path(s.siteFile).extension().string(), ".txt");
        EXPECT_NE(Tamrovel::PageTextToUtf8(bytes, page).find(s.text), std::string::npos);
        // What a browser cannot tell from a declaration it tells from the mark.
        const bool declared = !Tamrovel::DeclaredCharset(bytes).empty();
        EXPECT_EQ(bytes.rfind(kMark, 0) == 0, !declared && Tamrovel::IsValidUtf8(bytes)) << bytes;
        if (s.packageFile.empty())
            continue;
        s.packageFile = "Data/Courseware/Book/" + std::to_string(CBookTvkCompiler::MakeNodeId(s.id)) + "/" +
                        s.packageFile.substr(s.packageFile.find('\\') + 1);
        std::replace(s.packageFile.begin(), s.packageFile.end(), '\\', '/');
        EXPECT_EQ(ReadBytes(out / "package" / s.packageFile), bytes);
    }
    WriteBytes(out / "expected.json", ExpectedJson(shown));
}

}  // namespace
