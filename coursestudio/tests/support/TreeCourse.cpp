/*
 * Builds a throwaway course in a temporary folder for the tree tests. The private ProgramOnly
 * constructor lays out a program folder: site and Office templates copied from the build's program
 * folder, a written AppInfo.ini, and a CAppInfo whose user folders sit inside the temporary
 * folder. The default constructor adds a fresh copy of the shipped database and stamps its fixed
 * titles. SampleCourse instead copies the sample course and reads its project file. Both paths end
 * in OpenDatabase, which needs m_info to hold the course's Id first. The object then answers
 * ICourseContext and IUserPrompt for the section objects under test.
 */
#include "TreeCourse.h"

#include "coursestore/CourseProjectFile.h"
#include "foundation/Text.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The build's program folder, fixed at compile time by SUITE_PROGRAM_DIR; templates, the empty
// database and the sample course are all copied out of it, so tests only ever write to their
// copies.
const fs::path kProgram = SUITE_PROGRAM_DIR;

}  // namespace

CTreeCourse::CTreeCourse(ProgramOnly)
{
    const fs::path program = m_folder / "bin";
    // create_directories makes bin and SysData in one call; the recursive copies below create
    // their own target folders but need this parent to exist.
    fs::create_directories(program / "SysData");
    fs::copy(kProgram / "SysData" / "Templates", program / "SysData" / "Templates", fs::copy_options::recursive);
    fs::copy(kProgram / "SysData" / "OfficeTemplate", program / "SysData" / "OfficeTemplate",
             fs::copy_options::recursive);
    // The settings text is converted to CP936 before writing, with CRLF line ends.
    m_folder.Write("bin/AppInfo.ini", Tamrovel::ToCp936("[SysInfo]\r\nProvince=11\r\nSchoolName=砚湖大学\r\n"
                                                        "QueryUserSaveOfficeAsHtml=0\r\nSaveOfficeAsHtml=0\r\n"));
    // User folders are placed under the temporary folder, so the course touches no settings
    // outside it.
    m_appInfo = std::make_unique<CAppInfo>(program / "CourseStudio", CAppInfo::UserFolders::Within(m_folder / "user"));
}

// Delegates so the program folder and m_appInfo exist before the database is copied and opened.
CTreeCourse::CTreeCourse() : CTreeCourse(ProgramOnly{})
{
    const fs::path data = m_folder / "course" / "Data";
    fs::create_directories(data / "DataBase");
    m_nodeResource = data / "Courseware" / "NodeResource";
    fs::create_directories(m_nodeResource);
    const fs::path database = data / "DataBase" / "KTCourse.mdb";
    // A fresh copy of the shipped empty database per course, so each test starts from the same
    // rows and may change them freely.
    fs::copy_file(kProgram / "SysData" / "Data" / "DataBase" / "KTCourse.mdb", database);
    // Uses the course's own settings as the key settings and m_info.Id, which is 7 from the member
    // initializer here.
    OpenDatabase(database, *m_appInfo);
    // A failure throws, so a broken setup fails the test at construction rather than in a later
    // step.
    if (!m_database->SetFixedTitles("砚湖大学", m_info.Name, m_info.TeacherName))
        throw std::runtime_error("cannot write the fixed titles");
}

std::unique_ptr<CTreeCourse> CTreeCourse::SampleCourse()
{
    // Plain new rather than std::make_unique, because make_unique could not reach the private
    // ProgramOnly constructor.
    std::unique_ptr<CTreeCourse> course(new CTreeCourse(ProgramOnly{}));
    const fs::path copy = course->m_folder / "数据结构";
    fs::copy(kProgram / "SampleCourse" / "数据结构", copy, fs::copy_options::recursive);
    CCourseProjectFile project;
    project.SetFileName(copy / "课程网站" / "数据结构.ktp");
    if (!project.Read())
        throw std::runtime_error("cannot read the sample course's project file");
    // m_info and the template name come from the project file and replace the defaults; this must
    // happen before OpenDatabase, which reads m_info.Id.
    course->m_info = project.GetCourseInfo();
    course->m_templateName = project.GetTemplateName();
    const fs::path data = copy / "课程网站" / "Data";
    course->m_nodeResource = data / "Courseware" / "NodeResource";
    // The sample's titles are enciphered with the key of the program folder's settings.
    course->OpenDatabase(data / "DataBase" / "KTCourse.mdb", CAppInfo(kProgram / "SiteComposer"));
    return course;
}

void CTreeCourse::OpenDatabase(const fs::path& database, const CAppInfo& keySettings)
{
    // The database is made from the key settings' province and school name and the course Id held
    // in m_info at this moment.
    m_database = std::make_unique<CBookDatabase>(database, keySettings.GetProvince(), keySettings.GetSchoolName(),
                                                 m_info.Id);
    // An open failure throws with the database's own last error appended.
    if (!m_database->Open())
        throw std::runtime_error("cannot open the course database: " + m_database->GetLastError());
}

bool CTreeCourse::QueryYesNoAll(const std::string&, bool& always)
{
    // Every question is answered No, with always cleared.
    always = false;
    return false;
}

void CTreeCourse::ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon)
{
    // Kept in order as (text, caption) pairs for the tests to check; the icon is dropped.
    messages.emplace_back(text, caption);
}

int CTreeCourse::Add(int parentId, const std::string& title)
{
    // The parent's row is read first because CNodeFile needs its title and type besides its Id;
    // AddChild returns the new node, whose Id is handed back.
    const BookNodeInfo parent = m_database->GetNode(parentId);
    return CNodeFile(*this, parentId, parent.Title, parent.Type).AddChild(title).GetId();
}

std::vector<std::string> CTreeCourse::ChildTitles(int parentId)
{
    std::vector<BookNodeInfo> children;
    // Titles come out in the order GetChildren fills the vector.
    m_database->GetChildren(parentId, children);
    std::vector<std::string> titles;
    for (const BookNodeInfo& child : children)
        titles.push_back(child.Title);
    return titles;
}

int CTreeCourse::IndexOf(int id)
{
    // The Index field is read as a value and narrowed to int.
    return static_cast<int>(m_database->GetFieldValue(id, "Index").ToInt());
}
