#pragma once
// The course-site commands of ISAPI/CourseMgr.dll: a course session (GetCourseSessionId) and the
// folder pages over the course's site folder (GetDirectoryInfo, ApplyUploadFile, UploadFile,
// DeleteDirectory, DeleteFile). Layout in the data folder (ours):
//   CourseSites/<Id>/   the site folder of each course; a file's time is its modification time.
//                       An upload replaces its file whole when its last piece arrives
//                       (PendingUploads.h); until then the listing shows the old file.
//   CourseMgr/CutAt.txt a byte offset (tests): an upload piece that would reach past it is not
//                       stored and its connection is cut after the reply head
// A course session is handed out only for an existing, not refused course that passed a course
// check (CheckCourseInfo) in the last 10 minutes; otherwise the reply fails with error 8.

#include "PageRegistry.h"

namespace Tamrovel::CourseServer {

// The byte offset written in <folder>/CutAt.txt of the data folder, at which tests cut
// transfers; -1 when there is none.
long TestCutOffset(const DataFolder& data, const char* folder);

// Adds the commands; call after AddCourseMgrPages (it wraps that page to see course checks).
void AddCourseSitePages(PageRegistry& pages);

}  // namespace Tamrovel::CourseServer
