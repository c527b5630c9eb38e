/*
 * Fills the course and site folder from the command line; the one-argument form is split on commas
 * and goes back through ParseArguments as four pieces.
 */
#include "sync/coursemirror/MirrorCommandLine.h"

#include "foundation/StringUtil.h"

#include <cstdlib>

bool MirrorCommandLine::ParseArguments(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 1)
        return Parse(arguments[0]);
    if (arguments.size() != 4)
        return false;
    Course.Id = std::atoi(arguments[0].c_str());
    Course.Name = arguments[1];
    Course.TeacherName = arguments[2];
    SiteFolder = arguments[3];
    return true;
}

bool MirrorCommandLine::Parse(const std::string& text)
{
    std::vector<std::string> pieces;
    Tamrovel::SplitToStringArray(text, pieces, ',');
    if (pieces.size() != 4)
        return false;
    // Exactly four pieces here, so this pass takes the four-argument branch and does not come
    // back.
    return ParseArguments(pieces);
}
