// Replies of the course server, or of whatever answers in its place: the reply convention's status
// lines and the listings and course lists of the bodies, as every client reads them. The first
// byte picks the reader; the rest is the response head and the body, parted by an empty line.
#include "FuzzKit.h"

#include "coursestore/CourseMgrClient.h"
#include "coursestore/CourseServerReply.h"
#include "coursestore/InvalidLogException.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "serversession/FolderListing.h"
#include "serversession/LoginSession.h"
#include "serversession/ServerSession.h"
#include "sync/coursemirror/CourseMgrSession.h"
#include "sync/mirroragent/FileList.h"

using namespace Tamrovel;

namespace {

// Both status-reply readers see the same head and body: CourseServerReply's exceptions must agree
// with IsSuccess, then CServerSession's parsed code must agree with whether ThrowReplyError
// throws.
void ReplyConvention(std::string_view head, std::string_view body)
{
    const CourseServerReply reply = CourseServerReply::Parse(head, std::string(body));
    for (const std::string& line : reply.Lines())
        CourseServerReply::Fields(line);
    // ThrowIfFailed throws exactly when IsSuccess is false. A CRunException must carry UTF-8 text,
    // and a CInvalidLogException is reserved for the invalid-log failure code.
    try {
        reply.ThrowIfFailed();
        Fuzz::Check(reply.IsSuccess(), "only a successful reply passes");
    } catch (const CRunException& failure) {
        Fuzz::Check(!reply.IsSuccess(), "a successful reply does not throw", failure.what());
        Fuzz::Check(IsValidUtf8(failure.what()), "a failure text is UTF-8");
    } catch (const CInvalidLogException&) {
        Fuzz::Check(reply.FailureCode() == CourseServerReply::ErrorInvalidLog, "only code 16 asks to log in again");
    }
    // Built for whatever code the reply holds, success included.
    CourseServerErrorText(reply.FailureCode(), reply.Body);

    std::string operation;
    bool successful = false;
    long code = 0, length = -1;
    CServerSession::ParseReplyHeaders(head, operation, successful, code, &length);
    try {
        // Code 0 is the only code that may pass without throwing; every other code must throw with
        // UTF-8 text.
        CServerSession::ThrowReplyError(operation, code, body);
        Fuzz::Check(code == 0, "only code 0 passes");
    } catch (const CRunException& failure) {
        Fuzz::Check(IsValidUtf8(failure.what()), "a failure text is UTF-8");
    }
}

// Entries collected before a throw are still checked, because the vector is filled in place.
// Wrapping a node file's name in backslashes lets one find catch a ".." component at its start,
// middle or end.
void FolderListing(std::string_view body)
{
    std::vector<FolderListingEntry> entries;
    try {
        ParseFolderListing(body, "refused", entries);
    } catch (const CRunException&) {
    }
    for (const FolderListingEntry& entry : entries) {
        Fuzz::Check(!entry.name.empty() && IsValidUtf8(entry.name), "a listed name is text");
        // A file of a node's own part never leaves it.
        if (Sync::IsNodeFileName(entry.name, 12))
            Fuzz::Check(("\\" + entry.name + "\\").find("\\..\\") == std::string::npos,
                        "a node's file stays in its folder", entry.name);
    }
}

// Three course-list readers take the same body, and each may throw. Only the login session's
// records are checked for UTF-8 names.
void CourseLists(std::string_view body)
{
    try {
        for (const CourseRecord& course : CLoginSession::ParseCourseList(body))
            Fuzz::Check(IsValidUtf8(course.Name) && IsValidUtf8(course.TeacherName), "course names are text");
    } catch (const CRunException&) {
    }
    try {
        CCourseMgrClient::ParseCourseList(body);
    } catch (const CRunException&) {
    }
    CCourseMgrClient client;
    // ParseCourseReply gets a fixed course record and fixed numeric arguments, so that only the
    // body varies.
    CourseInfo course{101, "课程", "老师"};
    int flags = 0;
    try {
        client.ParseCourseReply(course, &flags, body, 1234, 56);
    } catch (const CRunException&) {
    }
}

// Each listed entry is compared in both directions with one fixed local file. A listed file,
// unlike a directory, must have a non-negative size.
void DirectoryListing(std::string_view body)
{
    try {
        // A listed entry is compared with the local file of its name.
        const MirrorFileEntry local{"a.htm", 2048, 1700000000, false, {}};
        for (const MirrorFileEntry& entry : CCourseMgrSession::ParseDirectoryListing(body)) {
            local.Compare(entry);
            entry.Compare(local);
            Fuzz::Check(entry.Size >= 0 || entry.IsDirectory, "a listed file has a size", entry.Name);
        }
    } catch (const CRunException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte.
    if (size == 0)
        return 0;
    const std::string_view rest = Fuzz::Bytes(data + 1, size - 1);
    const size_t blank = rest.find("\r\n\r\n");
    // The head keeps the CR LF that ends its last line but not the blank line. For example,
    // "A\r\n\r\nB" gives head "A\r\n" and body "B". With no blank line, the whole rest is the head
    // and the body is empty.
    const std::string_view head = blank == std::string_view::npos ? rest : rest.substr(0, blank + 2);
    const std::string_view body = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 4);
    // data[0] % 4 picks the reader; for example, 6 picks the course lists, and 3, 7, 11 and so on
    // fall to the directory listing.
    switch (data[0] % 4) {
    case 0:
        ReplyConvention(head, body);
        break;
    case 1:
        FolderListing(body);
        break;
    case 2:
        CourseLists(body);
        break;
    default:
        DirectoryListing(body);
        break;
    }
    return 0;
}
