// CourseStudio: the wx application of coursestudiowx with the authoring program's own variant.
#include "coursestudio/windows/StudioWxApp.h"

#include "uikit/ProgramMain.h"

SUITE_IMPLEMENT_APP(CStudioWxApp);
