#pragma once
// The four pages of a project's settings, in the order the settings dialog shows them and the
// new-project wizard shows them after its path page.

#include "lecturecapture/CourseInfoSheetLogic.h"
#include "lecturecapture/InformationSheetLogic.h"
#include "lecturecapture/PPTPathSheetLogic.h"
#include "lecturecapture/SourceSettingSheetLogic.h"

#include <vector>

namespace Tamrovel::Recorder {

struct ProjectSettingPages {
    CCourseInfoSheetLogic courseInfo;
    CPPTPathSheetLogic pptPath;
    CSourceSettingSheetLogic sourceSetting;
    CInformationSheetLogic information;

    std::vector<ISettingsPage*> InOrder() { return {&courseInfo, &pptPath, &sourceSetting, &information}; }
};

}  // namespace Tamrovel::Recorder
