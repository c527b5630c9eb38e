#pragma once
// SiteComposer's one argument: a course project followed by "|H" (HTML course site) or "|S"
// (classroom package), or an application-website project alone.

#include <string>
#include <string_view>
#include <vector>

struct ComposeCommandLine {
    enum Mode { ModeClassroomPackage = 0, ModeHtmlSite = 1 };

    std::string m_strApplyProject;
    std::string m_strBookProject;
    int m_nMode = ModeHtmlSite;

    // The argument that names the job: the first one that is not a flag ("-..."), without one
    // pair of surrounding double quotes; "" when there is none.
    static std::string FileNameArgument(const std::vector<std::string>& args);

    // Fills the fields; false when the argument is not one of the three forms. Paths are not
    // tested for existence here.
    bool Parse(std::string_view arg);

    // Which kind of run the argument asks for.
    bool IsApplySiteRun() const { return !m_strApplyProject.empty() && m_strBookProject.empty(); }
    bool IsHtmlSiteRun() const { return !m_strBookProject.empty() && m_nMode == ModeHtmlSite; }
    bool IsClassroomPackageRun() const { return !m_strBookProject.empty() && m_nMode == ModeClassroomPackage; }
};
