// Helper of bench/delete.
//   bench-delete make <course> <empty database> <sections>: a course whose section "branch" holds
//     that many sections below it (100 to a level-two section), each folder a page and a picture;
//     prints the branch's Id and writes the branch's folders, one a line, to <course>/folders.txt.
//   bench-delete run <course> <id>: deletes the section with everything below it; prints the
//     sections the course then holds.

#include "BenchCourse.h"
#include "coursestore/NodeFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

void WriteSection(const fs::path& folder, int id)
{
    fs::create_directories(folder / "res");
    std::ofstream(folder / "Content.htm", std::ios::binary) << "<p>section " << id << "</p><img src=\"res/p.png\">";
    std::ofstream(folder / "res" / "p.png", std::ios::binary) << std::string(2000, static_cast<char>(id));
}

int Make(const fs::path& course, const fs::path& emptyDatabase, int sections)
{
    fs::create_directories(course / "Data/DataBase");
    fs::create_directories(course / "Data/Courseware/NodeResource");
    fs::copy_file(emptyDatabase, course / "Data/DataBase/KTCourse.mdb", fs::copy_options::overwrite_existing);
    CBenchCourseContext context(course);
    CBookDatabase& database = context.GetDatabase();
    std::ofstream folders(course / "folders.txt");
    CBookDatabase::CBatch batch(database);
    const int branch = database.AddNode(CBookDatabase::RootId, "branch");
    const fs::path nodeResource = context.GetNodeResourceFolder();
    const auto add = [&](int parent, const std::string& title, bool inBranch = true) {
        const int id = database.AddNode(parent, title);
        if (id < 0) {
            std::fprintf(stderr, "cannot add a section: %s\n", database.GetLastError().c_str());
            std::exit(1);
        }
        WriteSection(nodeResource / ("N" + std::to_string(id)), id);
        if (inBranch)
            folders << (nodeResource / ("N" + std::to_string(id))).string() << "\n";
        return id;
    };
    WriteSection(nodeResource / ("N" + std::to_string(branch)), branch);
    folders << (nodeResource / ("N" + std::to_string(branch))).string() << "\n";
    for (int made = 0, unit = -1; made < sections; ++made) {
        if (made % 101 == 0)
            unit = add(branch, "unit" + std::to_string(made));
        else
            add(unit, "lesson" + std::to_string(made));
    }
    add(CBookDatabase::RootId, "kept", false);
    if (!batch.Commit())
        return 1;
    std::printf("%d\n", branch);
    return 0;
}

int Run(const fs::path& course, int id)
{
    CBenchCourseContext context(course);
    const BookNodeInfo row = context.GetDatabase().GetNode(id);
    CNodeFile section(context, id, row.Title, row.Type);
    if (!section.Delete()) {
        std::fprintf(stderr, "the delete failed\n");
        return 1;
    }
    std::printf("%d\n", context.GetDatabase().GetNodeCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 5)
        return Make(argv[2], argv[3], std::atoi(argv[4]));
    if (command == "run" && argc == 4)
        return Run(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: bench-delete make <course> <empty database> <sections> | run <course> <id>\n");
    return 2;
}
