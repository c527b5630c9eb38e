/*
 * Passes argv straight to StartDetachedProgram, with or without text for standard input, and joins
 * MirrorAgent's six fields with "|".
 */
#include "desktop/ProgramStart.h"

#include "desktop/ChildProcess.h"
#include "foundation/StringUtil.h"

using namespace Tamrovel;

bool StartProgram(const std::vector<std::string>& argv)
{
    return StartDetachedProgram(argv);
}

bool StartProgramWithInput(const std::vector<std::string>& argv, const std::string& input)
{
    return StartDetachedProgram(argv, &input);
}

std::string SyncCommandLine(const std::string& server, const std::string& packageFile, int direction,
                            const std::string& userName, const std::string& digestField, long courseId)
{
    // Fields go in as given: "s", "p.zip", 1, "u", "-", 7 give "s|p.zip|1|u|-|7".
    return FormatText("%s|%s|%d|%s|%s|%ld", server.c_str(), packageFile.c_str(), direction, userName.c_str(),
                      digestField.c_str(), courseId);
}
