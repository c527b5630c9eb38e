// The course-site commands of CourseMgr.dll. Every reply carries the status lines; names travel
// in CP936 and are kept in UTF-8 on disk; every RelativePath stays inside the course's folder.

#include "CourseSitePages.h"

#include "CourseData.h"
#include "CourseMgrPages.h"
#include "PageReply.h"
#include "PendingUploads.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::CourseServer {

namespace {

// Error code for failed file operations below, such as a folder standing at an upload's name or a
// removal that fails.
constexpr int kDatabaseError = 4;
// Returned for an unknown course and also for a missing or unknown session, so the client cannot
// tell these cases apart.
constexpr int kNoCourse = 8;
// The comparison is >=, so a check 9 minutes old still opens a session and one exactly 10 minutes
// old does not.
constexpr std::chrono::minutes kCheckLifetime{10};
// A cancelled mirror run goes on with its partly sent files at its next run, maybe hours later.
constexpr std::chrono::hours kUploadLifetime{24};

// Guards g_checks, g_sessions and g_nextSession, which all request threads share.
std::mutex g_mutex;
// The time of each course's last accepted course check.
std::map<long, std::chrono::steady_clock::time_point> g_checks;
// Session ids handed out per course. This file only ever adds to this map, so a given session
// keeps passing CheckedSite while the server runs.
std::map<long, std::set<long>> g_sessions;
// Pre-incremented before use, so the first session handed out is 1001.
long g_nextSession = 1000;
// Shared by ApplyUploadFile, which announces a file, and UploadFile, which writes its pieces.
PendingUploads g_uploads(kUploadLifetime);

// A missing course fails with kNoCourse. A course with a non-zero refuse field fails with that
// value as its error code, so the refusal reaches the client unchanged.
CourseRecord ExistingCourse(long id, const DataFolder& data)
{
    const auto course = CourseData(data).Find(id);
    if (!course)
        throw ReplyFailure{kNoCourse};
    if (course->refuse != 0)
        throw ReplyFailure{course->refuse};
    return *course;
}

fs::path SiteFolder(const DataFolder& data, long courseId)
{
    // The folder is made on first use, so a new course lists as an empty folder. A failure to
    // create it throws, and Guarded turns that into error 64.
    const fs::path folder = data.Folder("CourseSites") / std::to_string(courseId);
    fs::create_directories(folder);
    return folder;
}

// The course's site folder after the course and session check.
fs::path CheckedSite(const HttpRequest& request, const DataFolder& data)
{
    const long courseId = LongParam(request, "CourseId");
    const long sessionId = LongParam(request, "SessionId");
    // The course is checked before the session, so a refused course fails with its own code even
    // when the session is valid.
    ExistingCourse(courseId, data);
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_sessions.find(courseId);
        if (found == g_sessions.end() || !found->second.contains(sessionId))
            throw ReplyFailure{kNoCourse};
    }
    return SiteFolder(data, courseId);
}

// The RelativePath in UTF-8 without its leading separators ("" for the top folder).
std::string RelativeParam(const HttpRequest& request)
{
    const auto text = request.Param("RelativePath");
    // A missing RelativePath is a parameter error. An empty one is allowed and means the site
    // folder itself.
    if (!text)
        throw ReplyFailure{kParameterError};
    std::string relative = RelativeText(*text);
    // Stripping leading separators turns "\sub\a.htm" into "sub\a.htm", so DataFolder::Join does
    // not refuse it as absolute.
    relative.erase(0, relative.find_first_not_of("\\/"));
    return relative;
}

fs::path ResolvedPath(const HttpRequest& request, const DataFolder& data, const fs::path& site)
{
    const std::string relative = RelativeParam(request);
    const auto path = data.Resolve(site, relative);
    // Commands on a single entry refuse the empty path, so no upload or delete can act on the
    // whole site folder.
    if (relative.empty() || !path)
        throw ReplyFailure{kParameterError};
    return *path;
}

HttpResponse GetCourseSessionId(const HttpRequest& request, ServerContext& context)
{
    const long courseId = LongParam(request, "CourseId");
    ExistingCourse(courseId, context.data);
    std::lock_guard lock(g_mutex);
    const auto check = g_checks.find(courseId);
    // The check is not consumed, so several sessions may follow one accepted check within its
    // lifetime.
    if (check == g_checks.end() || std::chrono::steady_clock::now() - check->second >= kCheckLifetime)
        throw ReplyFailure{kNoCourse};
    const long session = ++g_nextSession;
    g_sessions[courseId].insert(session);
    // The body is the course id and the new session id, each on its own line.
    return Reply("GetCourseSessionId", true, 0, std::to_string(courseId) + "\n" + std::to_string(session) + "\n");
}

HttpResponse GetDirectoryInfo(const HttpRequest& request, ServerContext& context)
{
    const fs::path site = CheckedSite(request, context.data);
    const std::string relative = RelativeParam(request);
    std::optional<fs::path> folder = site;
    // An empty path lists the site folder itself; otherwise Resolve must keep the folder inside
    // the site.
    if (!relative.empty())
        folder = context.data.Resolve(site, relative);
    if (!folder)
        throw ReplyFailure{kParameterError};
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    // With an error_code, a missing or unreadable folder yields no entries instead of throwing, so
    // the reply succeeds with an empty listing.
    for (const auto& entry : fs::directory_iterator(*folder, error))
        entries.push_back(entry);
    // Sorting by name ignoring case keeps the listing independent of the directory's own order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return LessNoCase(a.path().filename().string(), b.path().filename().string());
    });
    std::string body;
    for (const auto& entry : entries) {
        // lstat rather than stat is used, so a symbolic link is skipped instead of being listed as
        // its target.
        struct stat info {};
        // The temporaries of uploads under way are not files of the site yet.
        if (::lstat(entry.path().c_str(), &info) != 0 || S_ISLNK(info.st_mode) ||
            File::TempFileWriter(entry.path().filename().string()))
            continue;
        // The line is built from the converted name and the lstat data, whose modification time
        // serves as the file's time.
        body += ListingLine(ListedName(entry.path().filename().string()), info);
    }
    return Reply("GetDirectoryInfo", true, 0, body);
}

HttpResponse ApplyUploadFile(const HttpRequest& request, ServerContext& context)
{
    const fs::path site = CheckedSite(request, context.data);
    const fs::path path = ResolvedPath(request, context.data, site);
    const long size = LongParam(request, "FileSize");
    const long time = LongParam(request, "LastWriteTime");
    // FileSize and LastWriteTime must both parse; a negative size is refused, while zero is
    // allowed.
    if (size < 0)
        throw ReplyFailure{kParameterError};
    std::error_code error;
    // symlink_status keeps a link to a folder from counting as a folder. Only a real folder at the
    // name blocks the upload.
    if (fs::is_directory(fs::symlink_status(path, error)))
        throw ReplyFailure{kDatabaseError};
    fs::create_directories(path.parent_path(), error);
    // The name is registered with its announced size and time before any piece of it is written.
    g_uploads.Announce(path, size, time);
    return Reply("ApplyUploadFile", true, 0, "");
}

// The listing shows the old file (or none) until the last piece: a partly sent file differs from
// the teacher's, so the next run sends it again or goes on from its saved position.
HttpResponse UploadFile(const HttpRequest& request, ServerContext& context)
{
    const fs::path site = CheckedSite(request, context.data);
    const std::string relative = RelativeParam(request);
    // The target is named with Join, which checks the name only. An empty path is refused, as in
    // ResolvedPath.
    const auto target = relative.empty() ? std::nullopt : DataFolder::Join(site, relative);
    if (!target)
        throw ReplyFailure{kParameterError};
    const long position = LongParam(request, "FilePos");
    const long count = LongParam(request, "BufferSize");
    const FormField* data = request.Field("Data");
    // The Data field's byte count must equal BufferSize exactly; BufferSize=4096 with 4000 bytes
    // of Data is a parameter error.
    if (!data || position < 0 || count < 0 || static_cast<std::size_t>(count) != data->value.size())
        throw ReplyFailure{kParameterError};
    const long cut = TestCutOffset(context.data, "CourseMgr");
    // With CutAt.txt holding 10000, a piece at FilePos 8192 of 4096 bytes would reach 12288 and is
    // cut, while one at 4096 reaches 8192 and is stored.
    if (cut >= 0 && position + count > cut) {
        // The piece never arrived whole: the client reads a reply that ends early.
        HttpResponse response = HttpResponse::Text(200, "");
        response.announcedLength = "4096";
        return response;
    }
    // The piece is stored at its position before the success reply is built.
    g_uploads.Write(*target, position, data->value);
    return Reply("UploadFile", true, 0, "");
}

HttpResponse DeleteDirectory(const HttpRequest& request, ServerContext& context)
{
    const fs::path site = CheckedSite(request, context.data);
    const fs::path path = ResolvedPath(request, context.data, site);
    std::error_code error;
    // Only a real folder is removed, with everything in it; a file or a link at that name is left
    // in place.
    if (fs::is_directory(fs::symlink_status(path, error)))
        fs::remove_all(path, error);
    if (error)
        throw ReplyFailure{kDatabaseError};
    return Reply("DeleteDirectory", true, 0, "");
}

HttpResponse DeleteFile(const HttpRequest& request, ServerContext& context)
{
    const fs::path site = CheckedSite(request, context.data);
    const fs::path path = ResolvedPath(request, context.data, site);
    std::error_code error;
    // A folder is never removed here. For a symbolic link, remove takes away the link, not its
    // target.
    if (!fs::is_directory(fs::symlink_status(path, error)))
        fs::remove(path, error);
    if (error)
        throw ReplyFailure{kDatabaseError};
    return Reply("DeleteFile", true, 0, "");
}

PageHandler Guarded(HttpResponse (*command)(const HttpRequest&, ServerContext&), const char* operation)
{
    // A ReplyFailure becomes a failed reply with its code and text. Any other std::exception
    // becomes code 64 with its message. Both texts pass through ToCp936CharRefs, and the operation
    // name labels the status lines.
    return [command, operation](const HttpRequest& request, ServerContext& context) {
        try {
            return command(request, context);
        } catch (const ReplyFailure& failure) {
            return Reply(operation, false, failure.code, ToCp936CharRefs(failure.text));
        } catch (const std::exception& failure) {
            return Reply(operation, false, 64, ToCp936CharRefs(failure.what()));
        }
    };
}

}  // namespace

long TestCutOffset(const DataFolder& data, const char* folder)
{
    std::error_code error;
    const fs::path cut = data.Folder(folder) / "CutAt.txt";
    // A missing file, or anything other than a regular file at that name, means no cut.
    if (!fs::is_regular_file(cut, error))
        return -1;
    FILE* file = std::fopen(cut.c_str(), "rb");
    if (!file)
        return -1;
    char text[32] = {};
    // At most 31 bytes are read, so the zeroed buffer always stays terminated for LeadingLong.
    std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    return LeadingLong(text);
}

void AddCourseSitePages(PageRegistry& pages)
{
    // Each command is wrapped by Guarded, so a failure inside it becomes a reply with status lines
    // rather than an exception leaving the handler.
    AddCourseMgrCommand("GetCourseSessionId", Guarded(GetCourseSessionId, "GetCourseSessionId"));
    AddCourseMgrCommand("GetDirectoryInfo", Guarded(GetDirectoryInfo, "GetDirectoryInfo"));
    AddCourseMgrCommand("ApplyUploadFile", Guarded(ApplyUploadFile, "ApplyUploadFile"));
    AddCourseMgrCommand("UploadFile", Guarded(UploadFile, "UploadFile"));
    AddCourseMgrCommand("DeleteDirectory", Guarded(DeleteDirectory, "DeleteDirectory"));
    AddCourseMgrCommand("DeleteFile", Guarded(DeleteFile, "DeleteFile"));

    // An accepted course check (a body other than "0") opens the course for sessions.
    const PageHandler* page = pages.Find(kCourseMgrPage);
    // Without the course page, the commands are still added, but no check is ever recorded, so
    // GetCourseSessionId always fails with kNoCourse.
    if (!page)
        return;
    pages.Add(kCourseMgrPage, [inner = *page](const HttpRequest& request, ServerContext& context) {
        HttpResponse response = inner(request, context);
        long courseId = 0;
        const auto id = request.Param("CourseId");
        // Recording a check also needs a non-empty body and a CourseId that parses. The time is
        // stamped after the inner handler returns, so the lifetime runs from the reply.
        if (EqualsNoCase(request.command, "CheckCourseInfo") && !response.body.empty() && response.body != "0" && id &&
            ParseLong(*id, courseId)) {
            std::lock_guard lock(g_mutex);
            g_checks[courseId] = std::chrono::steady_clock::now();
        }
        return response;
    });
}

}  // namespace Tamrovel::CourseServer
