// CourseStudio: the wx application of coursestudiowx with the authoring program's own variant.
// "--register-file-type" registers the course file type for an installation and ends, without windows.
#include "coursestudio/CourseFileType.h"
#include "coursestudio/windows/StudioWxApp.h"

#include "uikit/ProgramMain.h"

wxIMPLEMENT_APP_NO_MAIN(CStudioWxApp);

int main(int argc, char** argv)
{
    if (const auto status = CCourseFileType::RunRegisterCommand(argc, argv, CAuthoringVariant::CourseStudio()))
        return *status;
    return Tamrovel::Ui::RunWxProgram(argc, argv);
}
