/*
 * Builds the Voduzadoroz variant once, on the first call, through a static local set up by a
 * lambda; every later call returns that same object. Beside the names and titles, it routes
 * initial sections, new-course sessions, content suggestions and template changes to the
 * application-website functions.
 */
#include "voduzadoroz/VoduzadorozVariant.h"

#include "voduzadoroz/ApplicationSiteCourse.h"

const CAuthoringVariant& VoduzadorozVariant()
{
    static const CAuthoringVariant variant = [] {
        CAuthoringVariant v;
        v.ProgramName = "Voduzadoroz";
        v.Extension = "dcp";
        v.MimeType = "application/x-yanhu-dcp";
        v.FileTypeName = "申报网站工程文件";
        v.MainTitle = "砚湖课程开发系统2006申报网站开发工具";
        v.AppTitle = "砚湖申报网站课程制作工具";
        v.AboutMenuText = "关于申报网站开发工具(&A)...";
        v.SplashPicture = 369;
        v.Settings = CAppInfo::Variant::ApplicationSite;
        v.TemplateType = "ReportTemplates";
        v.CourseFolderName = "申报网站";
        v.LoadInitialNodes = [](const CAppInfo& settings, const std::string& templateName,
                                std::vector<InitialNode>& nodes) {
            // A missing or malformed file is not reported: the sections read before it are made.
            LoadInitialNodes(settings, templateName, nodes);
        };
        // Every new course gets a CApplicationSiteSession, so its CopyInitialData override adds
        // the skin folders and the custom-title file.
        v.MakeNewCourseSession = [](const std::filesystem::path& projectPath, CAppInfo* settings,
                                    ISessionPrompt* prompt) -> std::unique_ptr<CCourseSession> {
            return std::make_unique<CApplicationSiteSession>(projectPath, settings, prompt);
        };
        v.SuggestCreateType = SuggestCreateType;
        // The import test shows the effect: importing into the teacher root fills sections of the
        // same title instead of adding new ones.
        v.ImportIntoTeacherByTitle = true;
        v.ChangeTemplate = ChangeApplicationSiteTemplate;
        return v;
    }();
    return variant;
}
