// Builds the sample course in the program folder: its project file, and its course database made
// from the shipped empty one with the sections of sections.txt, titles enciphered with the program
// folder's settings. Run by the build after the sample's folders are copied.
//   MakeSampleCourse <sample source folder> <sample folder in the program folder> <program folder>
#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/FolderOps.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

#include <fstream>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A trailing CR is removed first, so CRLF files work; blank lines and lines starting with '#' are
// skipped.
std::vector<std::string> ReadLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

int Fail(const std::string& text)
{
    std::cerr << "MakeSampleCourse: " << text << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: MakeSampleCourse <source> <sample folder> <program folder>");
    const fs::path source = argv[1], sample = argv[2], program = argv[3];
    const auto course = ReadLines(source / "course.txt");
    // course.txt holds the Id, name, teacher and template, in that order; stol throws when the Id
    // is not a number.
    if (course.size() < 4)
        return Fail("course.txt needs Id, name, teacher and template");
    const CourseInfo info{std::stol(course[0]), course[1], course[2]};
    const std::string templateName = course[3];

    // The project goes to <sample>/<name>/<CourseSiteFolderName>/<name>.ktp.
    const fs::path project = sample / info.Name / std::string(CCourseFolder::CourseSiteFolderName) / (info.Name + ".ktp");
    const CCourseFolder folder(project);
    CCourseProjectFile projectFile;
    projectFile.SetFileName(project);
    projectFile.SetCourseInfo(info);
    projectFile.SetTemplateName(templateName);
    if (!projectFile.Write())
        return Fail(projectFile.GetLastError());

    const CAppInfo settings(program / "SiteComposer");
    const fs::path database = folder.GetDatabasePath();
    fs::create_directories(database.parent_path());
    // Overwriting means a repeated build starts again from the empty database.
    fs::copy_file(program / "SysData" / "Data" / "DataBase" / "KTCourse.mdb", database,
                  fs::copy_options::overwrite_existing);
    // The template's eht/Css folder is copied into the node resources as Css.
    Tamrovel::File::CopyFolder(CSiteTemplates(settings.GetTemplatesFolder()).GetTemplateFolder(templateName) / "eht" /
                                   "Css",
                               folder.GetNodeResourceFolder() / "Css", true);

    CBookDatabase db(database, settings.GetProvince(), settings.GetSchoolName(), info.Id);
    if (!db.Open() || !db.SetFixedTitles(settings.GetSchoolName(), info.Name, info.TeacherName))
        return Fail(db.GetLastError());
    // parents is the chain of ancestors: for depth d the parent is parents[d-1]. Depths 1,2,2,1
    // give root, A, A, root as parents, because each line trims the chain to its depth and then
    // appends its own id.
    std::vector<int> parents{CBookDatabase::RootId};
    for (const std::string& line : ReadLines(source / "sections.txt")) {
        std::vector<std::string> f = Tamrovel::SplitString(line, '\t');
        // Missing trailing fields become empty strings; the type field is parsed in every case, so
        // it must be present.
        f.resize(7);
        const size_t depth = std::stoul(f[0]);
        // A depth may be at most one more than the previous line's.
        if (depth < 1 || depth > parents.size())
            return Fail("bad depth in: " + line);
        parents.resize(depth);
        const int id = db.AddNode(parents.back(), f[1]);
        const int type = std::stoi(f[2]);
        // The open type in f[4] is parsed only when a type is given.
        if (id < 0 || (type != -1 && !db.SetNodeContent(id, type, f[3], std::stoi(f[4]), f[5], f[6])))
            return Fail(db.GetLastError());
        // Sizes are stored for every content except none and links: a file's size, or the total
        // size of a folder.
        if (type != -1 && type != 3) {
            const fs::path content = folder.GetNodeResourceFolder() / Tamrovel::FromStoredPath(f[3]);
            db.SetSize(id, static_cast<double>(Tamrovel::File::IsFile(content) ? fs::file_size(content)
                                                                               : Tamrovel::File::GetFolderSize(content)));
        }
        parents.push_back(id);
    }
    db.Close();
    // On success the project path is printed for the build to read.
    std::cout << project.string() << "\n";
    return 0;
}
