/*
 * These are the steps the benchmark helpers share. MakeBenchCourse lays out a course's folders and
 * project file around a copy of the program's empty database. RandomBlock and WriteBenchSection
 * fill section folders with reproducible bytes. CQuietCallBack reports composition steps with
 * their times, and CBenchCourseContext opens an existing course's database for section objects.
 */
#include "BenchCourse.h"

#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"
#include "foundation/ProgramFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

namespace fs = std::filesystem;

void CQuietCallBack::OnStatus(const std::string& text, int position)
{
    // Only status calls with position -1 print, and only with BENCH_STEPS set; the time shown runs
    // from the callback's construction.
    if (position == -1 && std::getenv("BENCH_STEPS"))
        std::cerr << std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() << "s " << text
                  << "\n";
}

bool MakeBenchCourse(const fs::path& project, const CourseInfo& info, const std::string& templateName)
{
    const CCourseFolder folder(project);
    fs::create_directories(folder.GetNodeResourceFolder());
    fs::create_directories(folder.GetDatabasePath().parent_path());
    const fs::path program = Tamrovel::GetProgramFolder().parent_path() / "bin";
    // The copy comes from the bin folder beside the program folder; overwrite_existing lets a
    // repeated make replace the earlier database.
    fs::copy_file(program / "SysData" / "Data" / "DataBase" / "KTCourse.mdb", folder.GetDatabasePath(),
                  fs::copy_options::overwrite_existing);
    CCourseProjectFile projectFile;
    projectFile.SetFileName(project);
    projectFile.SetCourseInfo(info);
    projectFile.SetTemplateName(templateName);
    // Only Write's result is returned; the directory and copy calls above throw std::filesystem
    // errors instead.
    return projectFile.Write();
}

std::string RandomBlock()
{
    // The fixed seed gives every run the same 1,048,576 bytes (1 << 20), so generated courses are
    // identical across runs.
    std::mt19937 random(7);
    std::string block(1 << 20, '\0');
    for (char& c : block)
        c = static_cast<char>(random());
    return block;
}

void WriteBenchSection(const fs::path& node, const std::string& page, const std::string& block, long long bytes)
{
    fs::create_directories(node / "res");
    std::ofstream(node / "Content.htm", std::ios::binary) << page;
    std::ofstream out(node / "res" / "pic.bin", std::ios::binary);
    // Whole blocks are written first, then the rest: 2,500,000 bytes give 1,048,576 + 1,048,576 +
    // 402,848. Zero bytes leave pic.bin empty.
    for (long long left = bytes; left > 0; left -= static_cast<long long>(block.size()))
        out.write(block.data(), static_cast<std::streamsize>(std::min<long long>(left, block.size())));
}

CBenchCourseContext::CBenchCourseContext(const fs::path& course)
    : m_appInfo(course / "bin" / "CourseStudio"),
      m_nodeResource(course / "Data/Courseware/NodeResource"),
      m_database(course / "Data/DataBase/KTCourse.mdb", 1, "school", 1)
{
    // The process exits here, so no helper ever works with an unopened database.
    if (!m_database.Open()) {
        std::cerr << "cannot open the course database: " << m_database.GetLastError() << "\n";
        std::exit(1);
    }
}
