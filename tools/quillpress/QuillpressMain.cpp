// Quillpress <project file> [<target .doc>]: exports the course to a Word document, by default
// "<course name>.doc" in the course folder. The title key comes from the school settings of
// AppInfo.ini beside the program; [Quillpress] Office names the LibreOffice program ("soffice").
// Exit status: 0 done, 1 failed (the reason on the last line of standard error).

#include "CourseExport.h"
#include "WordConvert.h"

#include "coursestore/AppInfo.h"
#include "foundation/IniFile.h"
#include "foundation/TextLocale.h"

#include <cstdio>

namespace fs = std::filesystem;
using namespace Tamrovel::Quillpress;

namespace {

int Fail(const std::string& text)
{
    std::fprintf(stderr, "Quillpress: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Tamrovel::SetTextLocale();
    if (argc < 2 || argc > 3 || !*argv[1])
        return Fail("用法：Quillpress <课程项目文件> [<Word 文件>]");
    try {
        const fs::path project = argv[1];
        const fs::path target = argc == 3 && *argv[2] ? fs::path(argv[2]) : DefaultTarget(project);
        const CAppInfo& info = CAppInfo::GetInstance();
        ExportSettings settings;
        settings.Province = info.GetProvince();
        settings.SchoolName = info.GetSchoolName();
        settings.OfficeProgram = Tamrovel::CIniFile(info.GetIniPath())
                                     .GetIniValue("Quillpress", "Office", Tamrovel::DefaultOfficeProgram);
        std::vector<std::string> warnings;
        std::string error;
        const bool done = ExportCourse(project, target, settings, warnings, error);
        for (const std::string& warning : warnings)
            std::fprintf(stderr, "Quillpress: 注意：%s\n", warning.c_str());
        if (!done)
            return Fail(error);
        std::printf("%s\n", target.string().c_str());
        return 0;
    } catch (const std::exception& failed) {
        return Fail(failed.what());
    }
}
