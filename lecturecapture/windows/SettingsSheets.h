#pragma once
// The window of each settings page, made for the page's logic.

#include "lecturecapture/windows/CourseInfoSheet.h"
#include "lecturecapture/windows/InformationSheet.h"
#include "lecturecapture/windows/PPTPathSheet.h"
#include "lecturecapture/windows/ProjectPathSheet.h"
#include "lecturecapture/windows/SourceSettingSheet.h"
