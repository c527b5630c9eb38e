#pragma once
// ISAPI/BookDataMgr.dll: a course's classroom package on the server, for MirrorAgent. Commands:
// GetNodeXml (NodeId 0: the node list), AppendEmptyNode, RefreshId, DeleteNode (the node, its
// subtree and their files), SetNodeInfo, GetFileList,
// DownloadFile, ApplyUploadFile, UploadFile, DeleteFile, DeleteDirectory.
// Every request names CourseId and SessionId; the session must have entered that course.
//
// Layout (ours): a package copy per course, BookData/<course id>/Data/DataBase/Book/ (NodeList.xml,
// RootPathType 1) and BookData/<course id>/Data/Courseware/Book/ (RootPathType 2). A
// RelativePath ("\" separated, CP936) must stay inside its root. A course without a package
// starts with an empty one (the root node alone) at its first request.
// An upload (ApplyUploadFile, then UploadFile pieces in order) is written to a temporary file of
// ours and replaces the target, with the announced size and time, only when its last byte has
// arrived: a file under way is never listed. A piece for a file that is not being uploaded, or one
// that leaves a gap, answers error 64 with the server's text.
// BookData/CutAt.txt holds a byte offset (tests): a DownloadFile or UploadFile piece that would
// reach past it is cut. A download sends the bytes before it under the piece's full length; an
// upload stores nothing. Either way the reply ends before its announced length.

#include "PageRegistry.h"

namespace Tamrovel::CourseServer {

inline constexpr const char* kBookDataPage = "ISAPI/BookDataMgr.dll";

void AddBookDataPages(PageRegistry& pages);

}  // namespace Tamrovel::CourseServer
