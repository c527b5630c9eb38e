// WebCT exports from elsewhere: imsmanifest.xml imported into a course. Every item is imported or
// counted as skipped, and a section's content never points outside the copied content.
#include "FuzzKit.h"

#include "converters/WctImport.h"
#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseProjectFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PathUtil.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

// The same Id is written into the project file and passed again when the database is opened after
// each import.
constexpr long kCourseId = 4711;

// An empty course from the program folder, made once; each run starts from its database.
struct Course {
    fs::path project = Fuzz::Scratch() / "course" / "course.ktp";
    fs::path database = CWctImport::DatabasePath(project);
    std::string emptyDatabase;

    // Copies the program's SysData/Data folder beside the project, writes the project file, and
    // keeps the database's bytes as the empty state that Reset restores. A write failure is
    // reported through Fuzz::Fail.
    Course()
    {
        File::CopyFolder(fs::path(SUITE_PROGRAM_DIR) / "SysData" / "Data", project.parent_path() / "Data", true);
        CCourseProjectFile file;
        file.SetFileName(project);
        file.SetCourseInfo({kCourseId, "网络课程", "李老师"});
        if (!file.Write())
            Fuzz::Fail("the course is made", file.GetLastError());
        emptyDatabase = File::ReadWholeFile(database);
    }

    void Reset() const
    {
        // Side files named after the database are deleted first, so that none left by the previous
        // input sits beside the restored copy.
        for (const char* leftover : {"-journal", "-wal", "-shm"})
            fs::remove(database.string() + leftover);
        // WriteScratch takes a path relative to the scratch folder, hence lexically_relative.
        Fuzz::WriteScratch(database.lexically_relative(Fuzz::Scratch()), emptyDatabase);
    }
};

// Walks the tree depth-first. Every node with a path must lie under "WebCT/", and the rest of the
// path must pass CheckRelativePath both raw and URL-decoded. Nodes without a path are only
// descended into.
void CheckContent(CBookDatabase& database, int parent)
{
    std::vector<BookNodeInfo> children;
    if (!database.GetChildren(parent, children))
        return;
    for (const BookNodeInfo& child : children) {
        const std::string path = database.GetPath(child.Id);
        if (!path.empty()) {
            Fuzz::Check(path.starts_with("WebCT/"), "content lies in the copied content", path);
            const std::string href = path.substr(6);
            try {
                CheckRelativePath(href);
                // Percent-escapes can hide separators or dots that only the decoded check sees.
                // value_or falls back to the raw text when strict decoding gives nothing.
                CheckRelativePath(DecodeUrlStrict(href).value_or(href));
            } catch (const CRunException&) {
                Fuzz::Fail("content stays inside the copied content", path);
            }
        }
        CheckContent(database, child.Id);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The course is built once per process; each input restores its database.
    static const Course course;
    course.Reset();
    // The input becomes the export's only manifest, and the import reads the folder that holds it.
    const fs::path exportFolder = Fuzz::WriteScratch("export/imsmanifest.xml", Fuzz::Bytes(data, size)).parent_path();
    CWctImport import(SUITE_PROGRAM_DIR);
    try {
        import.Import(exportFolder, course.project);
    } catch (const CRunException&) {
        // A refused export is not a failure.
        return 0;
    }
    Fuzz::Check(import.GetImported() + import.GetSkipped() == import.GetTotal(), "every item is imported or skipped");
    import.ResultText();

    const CAppInfo settings(fs::path(SUITE_PROGRAM_DIR) / "PackLoader");
    CBookDatabase database(course.database, settings.GetProvince(), settings.GetSchoolName(), kCourseId);
    Fuzz::Check(database.Open(), "the course opens after an import", database.GetLastError());
    CheckContent(database, CBookDatabase::RootId);
    return 0;
}
