// Helper of bench/compose and bench/package.
//   bench-compose make <folder> <sections> <bytes>   a course <folder>/课程网站/Bench.ktp of that many
//                                                    page sections holding that many resource bytes
//   bench-compose compose <project> <target>         composes it as SiteComposer does
//   bench-compose package <project> <target>         composes it into a classroom package
//   bench-compose remove <folder>                    removes a folder as a composition removes the
//                                                    site its new one replaced
#include "sitecomposer/BookHtmlCompiler.h"
#include "sitecomposer/BookTvkCompiler.h"

#include "BenchCourse.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "foundation/FolderOps.h"
#include "foundation/ProgramFolder.h"

#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Make(const fs::path& root, long sections, long long bytes)
{
    const CourseInfo info{2026, "Bench", "Teacher"};
    const fs::path project = root / "课程网站" / "Bench.ktp";
    const CCourseFolder folder(project);
    // The project records the template "简约蓝", which composition then looks up in the templates
    // folder taken from the settings.
    if (!MakeBenchCourse(project, info, "简约蓝"))
        return 1;
    const fs::path program = Tamrovel::GetProgramFolder().parent_path() / "bin";

    // Province and school come from the SiteComposer settings under the program's bin folder, the
    // same settings Compose and Package read, so the database matches what they compose with.
    const CAppInfo settings(program / "SiteComposer");
    CBookDatabase db(folder.GetDatabasePath(), settings.GetProvince(), settings.GetSchoolName(), info.Id);
    if (!db.Open())
        return 1;
    const std::string block = RandomBlock();
    // Integer division drops the remainder: 1,000,000,007 bytes over 1,000 sections give 1,000,000
    // bytes each.
    const long long perSection = bytes / sections;
    // Chapters of fifty sections, the sections of a chapter under it.
    int chapter = CBookDatabase::RootId;
    for (long i = 0; i < sections; ++i) {
        // Tracing 120 sections: sections 0, 50 and 100 go under the root and become chapters,
        // holding 49, 49 and 19 sections respectively.
        const int parent = i % 50 == 0 ? CBookDatabase::RootId : chapter;
        const int id = db.AddNode(parent, "第" + std::to_string(i + 1) + "节 测试栏目");
        // A negative id means the section was not added, and make gives up with exit code 1.
        if (id < 0)
            return 1;
        if (i % 50 == 0)
            chapter = id;
        WriteBenchSection(folder.GetNodeResourceFolder() / ("N" + std::to_string(id)),
                          "<html><body><img src=\"res/pic.bin\"></body></html>\r\n", block, perSection);
        // The content path is relative, with a backslash, and names the N<id> folder just written.
        db.SetNodeContent(id, 0, "N" + std::to_string(id) + "\\Content.htm", 0, "", "");
    }
    db.Close();
    // The project path goes to stdout, where the caller picks it up for the compose or package
    // command.
    std::cout << project.string() << "\n";
    return 0;
}

int Compose(const fs::path& project, const fs::path& target)
{
    const fs::path program = Tamrovel::GetProgramFolder().parent_path() / "bin";
    const CAppInfo settings(program / "SiteComposer");
    CQuietCallBack callback;
    std::string error;
    // The same settings that Make used supply province, school and templates folder; only a result
    // of 1 counts as success, and error then holds the message.
    if (ComposeHtmlCourseSite(
            {project, target, settings.GetProvince(), settings.GetSchoolName(), settings.GetTemplatesFolder()},
            &callback, error) != 1) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

int Package(const fs::path& project, const fs::path& target)
{
    const fs::path program = Tamrovel::GetProgramFolder().parent_path() / "bin";
    const CAppInfo settings(program / "SiteComposer");
    CQuietCallBack callback;
    // Packaging takes the same inputs as composing, plus the TVKEmptyData folder under the
    // settings' SysData folder; State 1 means success.
    const ClassroomPackageResult result = ComposeClassroomPackage(
        {project, target, settings.GetProvince(), settings.GetSchoolName(), settings.GetTemplatesFolder(),
         settings.GetSysDataFolder() / "TVKEmptyData"},
        &callback);
    if (result.State != 1) {
        std::cerr << result.ErrorText << "\n";
        return 1;
    }
    return 0;
}

int Remove(const fs::path& folder)
{
    try {
        // Any exception from the deletion is reported on stderr and turns into exit code 1 instead
        // of ending the program.
        Tamrovel::File::DeleteFolder(folder, true);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Commands are matched on both the word and the argument count; sections is parsed as a long.
    if (args.size() == 4 && args[0] == "make")
        return Make(args[1], std::stol(args[2]), std::stoll(args[3]));
    if (args.size() == 3 && args[0] == "compose")
        return Compose(args[1], args[2]);
    if (args.size() == 3 && args[0] == "package")
        return Package(args[1], args[2]);
    if (args.size() == 2 && args[0] == "remove")
        return Remove(args[1]);
    std::cerr << "usage: bench-compose make <folder> <sections> <bytes> | compose <project> <target>"
                 " | package <project> <target> | remove <folder>\n";
    // Exit code 2 marks a bad call, distinct from a failed command's 1.
    return 2;
}
