// Helper of bench/import.
//   bench-import make <folder> <files> <bytes>: a tree of that many files holding that many bytes
//     in all, 100 files to a sub-folder.
//   bench-import run <tree> <work> <empty database>: makes a course in <work> and imports <tree>
//     below one section of it; prints the sections the course then holds.

#include "BenchCourse.h"
#include "coursestore/NodeFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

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
    fs::create_directories(work / "course/Data/Courseware/NodeResource");
    fs::create_directories(work / "course/Data/DataBase");
    fs::copy_file(emptyDatabase, work / "course/Data/DataBase/KTCourse.mdb", fs::copy_options::overwrite_existing);
    CBenchCourseContext course(work / "course");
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
