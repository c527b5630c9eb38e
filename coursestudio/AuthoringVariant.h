#pragma once
// Which authoring program the shared frame, tree, wizards and editor are built into: CourseStudio
// (the default values below) or a variant of it such as the application-website program. The
// program sets its variant once at start, before any window is made; everything else reads
// CAuthoringVariant::Current(). The hooks left empty keep CourseStudio's behaviour.

#include "coursestore/AppInfo.h"
#include "coursestore/NewCourseParams.h"
#include "coursestudio/TemplateSkinCopy.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCourseSession;
class CSiteTemplates;
class ISessionPrompt;

struct CAuthoringVariant {
    // The program's name as the desktop knows it (the .desktop file, the frame's name).
    std::string ProgramName = "CourseStudio";
    // The project file extension, without dot, and the file type registered for it.
    std::string Extension = "ktp";
    std::string MimeType = "application/x-yanhu-ktp";
    // The file type's name in the desktop's Chinese (file dialogs, file managers).
    std::string FileTypeName = "课程网站工程文件";
    // The main window's title (a course's name comes in front of it with " - ").
    std::string MainTitle = "砚湖课程开发系统2006课程网站开发工具";
    std::string AppTitle = "砚湖课程制作工具";
    std::string AboutMenuText = "关于砚湖课程制作工具(&A)...";
    // The splash picture's number.
    int SplashPicture = 373;
    // The settings' templates folder and recent-course section.
    CAppInfo::Variant Settings = CAppInfo::Variant::Course;
    // The template type of the course server's template list and downloads.
    std::string TemplateType = "Templates";
    // The last folder of a new course's default folder: <projects>/<course name>/<this>.
    std::string CourseFolderName = "课程网站";

    // The new-course wizard: when set, it has no initial-sections page and this fills the
    // initial sections at Finish from the chosen template.
    std::function<void(const CAppInfo& settings, const std::string& templateName, std::vector<InitialNode>& nodes)>
        LoadInitialNodes;
    // The session that makes a new course (its initial data); CCourseSession when not set.
    std::function<std::unique_ptr<CCourseSession>(const std::filesystem::path& projectPath, CAppInfo* settings,
                                                  ISessionPrompt* prompt)>
        MakeNewCourseSession;

    // The course tree: the content type proposed for a section of that title and the hint text
    // (false: none proposed).
    std::function<bool(const std::string& title, int& createType, std::string& hint)> SuggestCreateType;
    // An import into the teacher section fills the sections of the same titles.
    bool ImportIntoTeacherByTitle = false;
    // The set-template command once the dialog chose; ChangeCourseTemplate when not set.
    std::function<TemplateChange(const std::string& current, const std::string& chosen, const CSiteTemplates& templates,
                                 const std::filesystem::path& nodeResource,
                                 const std::function<bool(const std::string&)>& storeName)>
        ChangeTemplate;

    // The project file's name for a new course: the folder, the name and this variant's extension.
    std::filesystem::path ProjectPath(const std::filesystem::path& courseFolder, const std::string& projectName) const;
    // The open-file dialog's filter: "课程文件 (*.ext)|*.ext".
    std::string CourseFileFilter() const;
    // The title bar with a course open.
    std::string CourseTitle(const std::string& courseName) const { return courseName + " - " + MainTitle; }

    static const CAuthoringVariant& CourseStudio();
    // The variant of the running program (CourseStudio's until SetCurrent).
    static const CAuthoringVariant& Current();
    // The variant is kept by the caller for as long as the program runs.
    static void SetCurrent(const CAuthoringVariant& variant);
};
