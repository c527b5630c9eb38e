/*
 * Splits SiteComposer's argument at its first '|' into a course project and a one-letter mode, or
 * takes it whole as an application-website project.
 */
#include "sitecomposer/ComposeCommandLine.h"

bool ComposeCommandLine::Parse(std::string_view arg)
{
    if (arg.empty())
        return false;
    // Only the first bar splits: "a|b|H" leaves rest "b|H", which is refused.
    const size_t bar = arg.find('|');
    if (bar == std::string_view::npos) {
        m_strApplyProject = std::string(arg);
        return true;
    }
    const std::string_view project = arg.substr(0, bar);
    const std::string_view rest = arg.substr(bar + 1);
    if (project.empty())
        return false;
    int mode;
    if (rest == "H")
        mode = ModeHtmlSite;
    else if (rest == "S")
        mode = ModeClassroomPackage;
    else
        return false;
    // Fields change only on success, so a refused argument leaves earlier values.
    m_strBookProject = std::string(project);
    m_nMode = mode;
    return true;
}

std::string ComposeCommandLine::FileNameArgument(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        // An empty argument is no flag: the search ends there and returns "".
        if (!arg.empty() && arg[0] == '-')
            continue;
        // A lone '"' is too short to strip and comes back as is.
        if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
            return arg.substr(1, arg.size() - 2);
        return arg;
    }
    return {};
}
