#pragma once
// ISAPI/BookDataMgr.dll: a course's classroom package on the server, for MirrorAgent. Commands:
// GetNodeXml (NodeId 0: the node list), AppendEmptyNode, RefreshId, SetNodeInfo, GetFileList,
// DownloadFile, ApplyUploadFile, UploadFile, DeleteFile, DeleteDirectory.
// Every request names CourseId and SessionId; the session must have entered that course.
//
// Layout (ours): a package copy per course, BookData/<course id>/Data/DataBase/Book/ (NodeList.xml,
// RootPathType 1) and BookData/<course id>/Data/Courseware/Book/ (RootPathType 2). A
// RelativePath ("\" separated, CP936) must stay inside its root.

#include "PageRegistry.h"

namespace Tamrovel::CourseServer {

inline constexpr const char* kBookDataPage = "ISAPI/BookDataMgr.dll";

void AddBookDataPages(PageRegistry& pages);

}  // namespace Tamrovel::CourseServer
