// Helper of bench/apply-site.
//   bench-apply-site make <folder> <tokens> <bytes>   an application-website course
//       <folder>/申报网站/Bench.dcp whose template (in <folder>/templates) holds that many section
//       tokens on ten pages, one page section for each holding its share of the resource bytes
//   bench-apply-site compose <folder> <target>        composes its application website
#include "sitecomposer/ApplyCompiler.h"

#include "BenchCourse.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Make passes these to the course database and Compose passes them to the compile parameters, so
// both subcommands use the same province and school.
constexpr int Province = 11;
constexpr const char* School = "示范大学";
constexpr int Pages = 10;
const CourseInfo kInfo{2026, "Bench", "Teacher"};

fs::path ProjectOf(const fs::path& root)
{
    // Both subcommands derive the project path from the root in the same way, so compose finds the
    // project that make wrote.
    return root / "申报网站" / "Bench.dcp";
}

int Make(const fs::path& root, int tokens, long long bytes)
{
    const fs::path project = ProjectOf(root);
    const CCourseFolder folder(project);
    // The template name recorded here, "Bench", matches the templates/Bench/Skin folder written
    // below.
    if (!MakeBenchCourse(project, kInfo, "Bench"))
        return 1;

    CBookDatabase db(folder.GetDatabasePath(), Province, School, kInfo.Id);
    if (!db.Open())
        return 1;
    const std::string block = RandomBlock();
    // Integer division drops the remainder: 10,000,005 bytes over 10 tokens gives 1,000,000 bytes
    // a section, and 5 bytes go unwritten.
    const long long perSection = bytes / tokens;
    std::vector<std::string> pages(Pages, "<html><head><meta charset=gb2312></head><body><h1><@CourseName@></h1>\r\n");
    for (int i = 0; i < tokens; ++i) {
        const std::string title = "Section" + std::to_string(i + 1);
        // A negative id means the section could not be added, so make gives up with exit code 1.
        const int id = db.AddNode(CBookDatabase::RootId, title);
        if (id < 0)
            return 1;
        // The folder N<id> is the one named by the relative content path stored at the next step,
        // with a backslash as its separator.
        WriteBenchSection(folder.GetNodeResourceFolder() / ("N" + std::to_string(id)),
                          "<html><body><p>" + title + "</p><img src=\"res/pic.bin\"></body></html>\r\n", block,
                          perSection);
        db.SetNodeContent(id, 0, "N" + std::to_string(id) + "\\Content.htm", 0, "", "");
        // Tokens go round-robin: section i lands on page i % 10, so 25 tokens give pages 0 to 4
        // three tokens each and pages 5 to 9 two each.
        pages[i % Pages] += "<div><%" + title + "%></div>\r\n";
    }
    db.Close();
    const fs::path skin = root / "templates" / "Bench" / "Skin";
    fs::create_directories(skin);
    for (int i = 0; i < Pages; ++i)
        std::ofstream(skin / ("Page" + std::to_string(i) + ".htm"), std::ios::binary) << pages[i] << "</body></html>\r\n";
    // The project path goes to stdout for the calling script.
    std::cout << project.string() << "\n";
    return 0;
}

int Compose(const fs::path& root, const fs::path& target)
{
    CApplyCompiler compiler;
    ApplyCompileParam param;
    param.Province = Province;
    param.SchoolName = School;
    param.ApplyProject = ProjectOf(root);
    param.LinkMode = 1;
    param.TargetFolder = target;
    compiler.SetParam(param);
    // This is the same templates folder that Make wrote the skin pages under.
    compiler.SetTemplatesFolder(root / "templates");
    CQuietCallBack callback;
    // Only a result of 1 counts as success; any other value prints the compiler's error text.
    if (compiler.Compose(&callback) != 1) {
        std::cerr << compiler.GetErrorText() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "make")
        return Make(args[1], std::stoi(args[2]), std::stoll(args[3]));
    if (args.size() == 3 && args[0] == "compose")
        return Compose(args[1], args[2]);
    // Any other argument count or command gets the usage line and exit code 2, which tells a bad
    // call apart from a failed run's 1.
    std::cerr << "usage: bench-apply-site make <folder> <tokens> <bytes> | compose <folder> <target>\n";
    return 2;
}
