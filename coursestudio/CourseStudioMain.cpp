// CourseStudio: the wx application of coursestudiowx with the authoring program's own variant.
// "--register-file-type" registers the course file type for an installation and ends, without windows.
#include "coursestudio/CourseFileType.h"
#include "coursestudio/windows/StudioWxApp.h"

#include "uikit/ProgramMain.h"

namespace {

std::optional<int> RegisterCommand(int argc, char** argv)
{
    return CCourseFileType::RunRegisterCommand(argc, argv, CAuthoringVariant::CourseStudio());
}

}  // namespace

SUITE_IMPLEMENT_APP_WITH_COMMAND(CStudioWxApp, RegisterCommand);
