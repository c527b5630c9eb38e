// Helper of bench/wordexport.
//   bench-wordexport make <project> <sections> <picture>: a course of that many sections (chapters
//     of twenty), each a page of text, every tenth with the picture; titles enciphered with the
//     program folder's settings, as Quillpress reads them.
//   bench-wordexport html <project> <page>: the course as the one web page Quillpress converts.
//   bench-wordexport profile <folder>: the LibreOffice profile every conversion of the suite
//     starts with, for the benchmark's peer.

#include "BenchCourse.h"
#include "CourseHtml.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseTreeReader.h"
#include "coursestore/NodeContentType.h"
#include "desktop/OfficeRun.h"
#include "foundation/ProgramFolder.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Id of the only course Make writes and Html reads; both open the database with it, so the two
// must agree.
constexpr long CourseId = 4242;
// Every index i with i % 20 == 0 opens a chapter at the root, for example i = 0, 20 and 40, and
// the 19 sections after it go under that chapter.
constexpr int ChapterSize = 20;

const CAppInfo& Settings()
{
    // Built on first call and kept; its province and school name are the keys that Make and Html
    // both open the course database with.
    static const CAppInfo settings(Tamrovel::GetProgramFolder().parent_path() / "bin" / "Quillpress");
    return settings;
}

std::string Page(int number, bool withPicture)
{
    // The page is built from UTF-8 literals, then converted with ToCp936 to match the gb2312
    // charset its meta tag declares.
    std::string page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
                       "<body><p>第 " +
                       std::to_string(number) + " 节的正文。</p>";
    for (int i = 0; i < 4; ++i)
        page += "<p>数据结构是计算机存储、组织数据的方式。算法是解决问题的有限步骤。</p>";
    page += "<table><tr><th>名称</th><th>说明</th></tr><tr><td>栈</td><td>后进先出</td></tr></table>";
    if (withPicture)
        page += "<p><img src=\"res/picture.png\"></p>";
    return Tamrovel::ToCp936(page + "</body></html>");
}

int Make(const fs::path& project, int count, const fs::path& picture)
{
    // Fails before the database is opened if the course skeleton cannot be made.
    if (!MakeBenchCourse(project, CourseInfo{CourseId, "基准课程", "教师"}, "简约蓝"))
        return 1;
    const CCourseFolder folder(project);
    CBookDatabase database(folder.GetDatabasePath(), Settings().GetProvince(), Settings().GetSchoolName(), CourseId);
    if (!database.Open())
        return 1;
    // The inserts below are grouped in this batch, which is committed only after the loop.
    CBookDatabase::CBatch batch(database);
    int chapter = 0;
    for (int i = 0; i < count; ++i) {
        const bool opensChapter = i % ChapterSize == 0;
        // With count = 45, the sections at i = 0, 20 and 40 become chapters under the root, and i
        // = 41 to 44 sit under the last of them.
        const int id = database.AddNode(opensChapter ? CBookDatabase::RootId : chapter,
                                        (opensChapter ? "第" : "小节 ") + std::to_string(i) + " <&>");
        if (id < 0)
            return 1;
        if (opensChapter)
            chapter = id;
        const std::string node = "N" + std::to_string(id);
        // Each node's files live in a folder named N plus its database id, the same name as the
        // content path stored by SetNodeContent.
        const fs::path nodeFolder = folder.GetNodeResourceFolder() / node;
        fs::create_directories(nodeFolder / "res");
        // Every tenth section gets the picture, so by the chapter rule each chapter's first
        // section carries one too.
        const bool withPicture = i % 10 == 0;
        std::ofstream(nodeFolder / "Content.htm", std::ios::binary) << Page(i, withPicture);
        if (withPicture)
            fs::copy_file(picture, nodeFolder / "res" / "picture.png");
        if (!database.SetNodeContent(id, NodeContentPage, node + "\\Content.htm", 0, "", ""))
            return 1;
    }
    // Close runs only when Commit succeeds; a failure of either gives exit status 1.
    return batch.Commit() && database.Close() ? 0 : 1;
}

int Html(const fs::path& project, const fs::path& page)
{
    const CCourseFolder folder(project);
    CCourseTreeReader reader(folder.GetDatabasePath(), Settings().GetProvince(), Settings().GetSchoolName(), CourseId);
    reader.Open();
    std::vector<std::string> warnings;
    // Warnings are gathered here and by MakeCourseHtml; any warning makes the exit status 1,
    // though the page is still written.
    const auto sections = Tamrovel::Quillpress::ReadCourseSections(reader, warnings);
    std::ofstream(page, std::ios::binary)
        << Tamrovel::Quillpress::MakeCourseHtml("基准课程", sections, folder.GetNodeResourceFolder(), warnings);
    std::printf("%zu sections, %zu warnings\n", sections.size(), warnings.size());
    return warnings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 5)
        return Make(argv[2], std::stoi(argv[3]), argv[4]);
    if (command == "html" && argc == 4)
        return Html(argv[2], argv[3]);
    if (command == "profile" && argc == 3)
        return Tamrovel::WriteOfficeProfile(argv[2]) ? 0 : 1;
    std::fprintf(
        stderr,
        "usage: bench-wordexport make <project> <sections> <picture> | html <project> <page> | profile <folder>\n");
    return 2;
}
