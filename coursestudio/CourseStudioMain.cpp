// CourseStudio: the wx application of coursestudiowx with the authoring program's own variant.
#include "coursestudio/windows/StudioWxApp.h"

wxIMPLEMENT_APP(CStudioWxApp);
