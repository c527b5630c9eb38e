#pragma once
// The course tree's template commands, for the view or the frame to call with its window:
// 32921 "设置模板(&T)", 32935 "下载模板(&D)..." and 32873 "预览(&P)".

#include <wx/window.h>

#include <cstdint>
#include <optional>

class CAppInfo;
class CBookTreeView;
class CCourseSession;

// 32921: the set-template dialog on the course's template; the tree stores a new choice in the
// project file, copies the template's skin into the course and takes its background colour.
void RunSetTemplateCommand(wxWindow* parent, CCourseSession& session, CBookTreeView& tree);

// 32935: the download dialog; asks before updating an installed template, then runs WebFetch from
// the program folder and waits for it while the windows keep painting. True when the template
// was downloaded; a failed download is reported with WebFetch's reason (caption "错误").
bool RunDownloadTemplateCommand(wxWindow* parent, CAppInfo& appInfo);

// 32873: the preview dialog with the course template's Preview.jpg.
void RunPreviewTemplateCommand(wxWindow* parent, CCourseSession& session);
