// Helper of the migrate benchmark.
//   bench-migrate make <folder> <sections> <bytes>   a 2.5 course; prints its project file
//   bench-migrate migrate <project> <target>         upgrades it with the build's program folder
#include "converters/ProjectUpgrade.h"

#include "../tests/support/JetWriter.h"

#include "foundation/TextFile.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace ConvertersTest;

namespace {

// Builds a 2.5 course in folder: the CP936 project file, one Upload_Book/N<id> folder per section
// holding a filler file, and the TextBook table with the fixed root row plus one row per section.
// Prints the project file's path on stdout.
int Make(const fs::path& folder, int sections, long long bytes)
{
    const fs::path project = folder / "course.ktp";
    fs::create_directories(folder / "Data" / "Courseware" / "Upload_Book");
    Tamrovel::File::WriteCp936TextFile(project, "[Course]\nId=1\nName=基准课程\nTeacherName=教师\n");
    std::vector<JetRow> rows = {
        {int32_t(1), int32_t(0), int32_t(1), std::string("学校"), int32_t(-1), std::nullopt, std::nullopt}};
    // The bytes are split evenly over the sections, so 1000 bytes and 4 sections give a 250-byte
    // file each. The max keeps zero sections from dividing by zero; the loop then makes no rows at
    // all.
    const std::string block(static_cast<size_t>(bytes / std::max(sections, 1)), 'x');
    for (int i = 0; i < sections; ++i) {
        const int id = 10 + i;
        // Ten sections to a chapter: chapters under the root, their sections below.
        const int parent = i % 10 == 0 ? 3 : 10 + i / 10 * 10;
        const std::string upload = "../Courseware/Upload_Book/N" + std::to_string(id) + "/";
        // Even sections are pages whose HTML content points at their file; odd ones are file
        // sections whose save path names the file.
        const bool page = i % 2 == 0;
        const std::string name = page ? "res.bin" : "file.bin";
        const fs::path sectionFolder = folder / "Data" / "Courseware" / "Upload_Book" / ("N" + std::to_string(id));
        fs::create_directories(sectionFolder);
        std::ofstream(sectionFolder / name, std::ios::binary) << block;
        // The order is the position within the chapter, i % 10. With the parent rule above, i = 0
        // gives chapter 10 under row 3, i = 1 to 9 go under 10, i = 10 gives chapter 20 under row
        // 3, and i = 11 goes under 20.
        rows.push_back({id, parent, i % 10, "栏目 " + std::to_string(id), int32_t(page ? 0 : 1),
                        page ? JetValue() : JetValue(upload + name + "\a1x0"),
                        page ? JetValue("<p>第 " + std::to_string(id) + " 节</p><img src=\"" + upload + name + "\">")
                             : JetValue()});
    }
    WriteJetDatabase(folder / "Data" / "DataBase" / "Ridgeroom_Book.mdb", 4, "TextBook", TextBookColumns(), rows);
    std::printf("%s\n", project.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "make" && argc == 5) {
            fs::create_directories(fs::path(argv[2]) / "Data");
            return Make(argv[2], std::stoi(argv[3]), std::stoll(argv[4]));
        }
        if (command == "migrate" && argc == 4) {
            CProjectUpgrade upgrade(SUITE_PROGRAM_DIR);
            upgrade.UpgradeProject(argv[2], argv[3]);
            // Exit status 1 when any section was skipped, 0 when all were converted; a thrown
            // error also gives 1, and bad arguments give 2.
            return upgrade.GetSkipped().empty() ? 0 : 1;
        }
        std::fprintf(stderr, "usage: bench-migrate make <folder> <sections> <bytes> | migrate <project> <target>\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
