// Helper of bench/import.
//   bench-import make <folder> <files> <bytes>: a tree of that many files holding that many bytes
//     in all, 100 files to a sub-folder.
//   bench-import run <tree> <work> <empty database>: makes a course in <work> and imports <tree>
//     below one section of it; prints the sections the course then holds.

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/NodeFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class CBenchCourse : public ICourseContext {
public:
    CBenchCourse(const fs::path& work, const fs::path& emptyDatabase)
        : m_appInfo(work / "bin" / "CourseStudio"),
          m_nodeResource(work / "course/Data/Courseware/NodeResource")
    {
        fs::create_directories(m_nodeResource);
        fs::create_directories(work / "course/Data/DataBase");
        const fs::path database = work / "course/Data/DataBase/KTCourse.mdb";
        fs::copy_file(emptyDatabase, database, fs::copy_options::overwrite_existing);
        m_database = std::make_unique<CBookDatabase>(database, 1, "school", 1);
        if (!m_database->Open()) {
            std::fprintf(stderr, "cannot open %s: %s\n", database.c_str(), m_database->GetLastError().c_str());
            std::exit(1);
        }
    }
    CBookDatabase& GetDatabase() override { return *m_database; }
    fs::path GetNodeResourceFolder() const override { return m_nodeResource; }
    std::string GetTemplateName() const override { return ""; }
    CourseInfo GetCourseInfo() const override { return {1, "bench", "bench"}; }
    CAppInfo& GetAppInfo() override { return m_appInfo; }
    IUserPrompt* GetPrompt() override { return nullptr; }
    void PostNodeFolderChanged(int) override {}

private:
    CAppInfo m_appInfo;
    fs::path m_nodeResource;
    std::unique_ptr<CBookDatabase> m_database;
};

int Make(const fs::path& folder, long files, long long bytes)
{
    const std::string block(static_cast<size_t>(bytes / files), 'x');
    for (long i = 0; i < files; ++i) {
        const fs::path sub = folder / ("unit" + std::to_string(i / 100));
        if (i % 100 == 0)
            fs::create_directories(sub);
        std::ofstream(sub / ("file" + std::to_string(i) + ".txt"), std::ios::binary) << block;
    }
    return 0;
}

int Run(const fs::path& tree, const fs::path& work, const fs::path& emptyDatabase)
{
    CBenchCourse course(work, emptyDatabase);
    CNodeFile root(course, CBookDatabase::RootId, "", NodeContentNone);
    CNodeFile section = root.AddChild("import");
    if (!section.ImportFolder(tree, "*.*", 0)) {
        std::fprintf(stderr, "the import failed\n");
        return 1;
    }
    std::printf("%d\n", course.GetDatabase().GetNodeCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 5)
        return Make(argv[2], std::atol(argv[3]), std::atoll(argv[4]));
    if (command == "run" && argc == 5)
        return Run(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: bench-import make <folder> <files> <bytes> | run <tree> <work> <empty database>\n");
    return 2;
}
