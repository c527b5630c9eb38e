/*
 * Serves the book-data commands of a course package. BookDataPage looks the request's command up
 * in a table, takes the module lock unless the entry is a piece transfer, runs the command, and
 * turns its result or a thrown failure into the reply's status lines. Each command first finds the
 * course folder from the session (CourseFolder), then a root below it from RootPathType, then a
 * path inside that root. Node commands work on the node list through a CXmlBookStore
 * (CoursePackage), while file commands work on the files directly. Uploads go through the shared
 * PendingUploads table, and test cuts travel as a thrown CutPiece that the dispatcher turns into a
 * short reply.
 */
#include "BookDataPages.h"

#include "CourseSitePages.h"
#include "LoginPages.h"
#include "PageReply.h"
#include "PendingUploads.h"

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tamrovel::CourseServer {

namespace {

namespace fs = std::filesystem;

// Status codes that ReplyFailure carries to SetReplyStatus: 64 for file failures, 256 when the
// session is unknown or has no user, and 512 when the session entered another course or CourseId
// is not positive.
constexpr int kFileError = 64;
constexpr int kInvalidSession = 256;
constexpr int kNotAllowed = 512;
// Upper bound on BufferSize for one download piece: 1 << 20 is 1048576 bytes. A larger request is
// refused as a parameter error, not clamped.
constexpr long kMaxDownloadPiece = 1 << 20;
constexpr std::chrono::minutes kUploadLifetime{30};

// Serializes every command whose table entry is locked; the two piece transfers run without it.
std::mutex g_mutex;

// Announced uploads shared by ApplyUploadFile and UploadFile across requests, built with the
// thirty-minute lifetime.
PendingUploads g_uploads(kUploadLifetime);

// A piece cut at the test's byte: the bytes before it are sent under the piece's full length,
// then the connection ends.
struct CutPiece {
    // The part of the piece actually sent; empty for an upload.
    std::string bytes;
    // The length the reply announces, larger than bytes so the reply ends early.
    std::size_t announced;
};

// Whether the piece [position, position + count) reaches past the test's cut byte.
bool ReachesTestCut(const DataFolder& data, long position, std::size_t count)
{
    const long cut = TestCutOffset(data, "BookData");
    // Only a non-negative cut takes effect. Example: with cut 1000 and position 900, a count of
    // 200 reaches 1100 > 1000 and is cut, while a count of 100 ends exactly at 1000 and passes.
    return cut >= 0 && position + static_cast<long>(count) > cut;
}

// The package folder of the course the session entered.
fs::path CourseFolder(const HttpRequest& request, const DataFolder& data)
{
    // The session must exist, have a user, and have entered exactly this course. E.g. CourseId 12
    // with a matching session gives BookData/12.
    const long course = LongParam(request, "CourseId");
    const auto session = FindLoginSession(LongParam(request, "SessionId"));
    if (!session || session->user.empty())
        throw ReplyFailure{kInvalidSession};
    if (course <= 0 || session->enteredCourse != course)
        throw ReplyFailure{kNotAllowed};
    return data.Folder("BookData") / std::to_string(course);
}

fs::path RootFolder(const HttpRequest& request, const fs::path& course)
{
    // RootPathType 1 selects the folder holding NodeList.xml and 2 the courseware folder; any
    // other value is a parameter error.
    switch (LongParam(request, "RootPathType")) {
    case 1:
        return course / "Data" / "DataBase" / "Book";
    case 2:
        return course / "Data" / "Courseware" / "Book";
    default:
        throw ReplyFailure{kParameterError};
    }
}

// RelativePath in UTF-8 (a name that is no CP936 text as the bytes listed), without the trailing
// separators.
std::string RelativeName(const HttpRequest& request)
{
    const auto relative = request.Param("RelativePath");
    if (!relative)
        throw ReplyFailure{kParameterError};
    std::string name = RelativeText(*relative);
    // Stripping trailing separators makes "Sub\" and "Sub" name the same entry. A path made only
    // of separators becomes the empty string.
    while (!name.empty() && (name.back() == '\\' || name.back() == '/'))
        name.pop_back();
    return name;
}

// The target of RelativePath below the root, refused when it would leave it.
fs::path Target(const HttpRequest& request, const DataFolder& data, const fs::path& root)
{
    const std::string name = RelativeName(request);
    // The root is created before Resolve, so a course's first request finds it. This runs even for
    // the read-only GetFileList.
    fs::create_directories(root);
    const auto resolved = data.Resolve(root, name);
    if (!resolved)
        throw ReplyFailure{kParameterError};
    return *resolved;
}

// RelativePath when it names something below the root as it stands; links are left to the open.
std::string InsideName(const HttpRequest& request, const fs::path& root)
{
    std::string name = RelativeName(request);
    // Join's result is only tested here; UploadFile joins the returned name again to get the path
    // it writes.
    if (!DataFolder::Join(root, name))
        throw ReplyFailure{kParameterError};
    return name;
}

// The open itself keeps every link inside the root, so a piece costs no path resolution.
std::shared_ptr<OpenedFile> OpenInside(const DataFolder& data, const fs::path& root, const std::string& name, int flags)
{
    // O_NOFOLLOW is added to whatever flags the caller passes. An open that comes back empty is
    // reported with the requested name in the error text.
    auto file = data.Open(root, name, flags | O_NOFOLLOW);
    if (!file)
        throw ReplyFailure{kFileError, "对不起，服务器上没有文件“" + name + "”！"};
    return file;
}

// Rebuilds the path relative to root in the client's form: each component passes through
// ListedName, and the components are joined with backslashes, so root/A/b.txt becomes A\b.txt.
std::string WireName(const fs::path& path, const fs::path& root)
{
    std::string name;
    for (const fs::path& part : path.lexically_relative(root))
        name += (name.empty() ? "" : "\\") + ListedName(part.string());
    return name;
}

// stat follows links. A failure on any entry aborts the whole listing with file error 64.
std::string ListLine(const fs::path& path, const fs::path& root)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw ReplyFailure{kFileError, "对不起，服务器无法读取文件“" + path.filename().string() + "”！"};
    return ListingLine(WireName(path, root), info);
}

std::string GetFileList(const HttpRequest& request, const DataFolder& data)
{
    // A missing target yields an empty body with success status, and a plain file yields its one
    // line. A directory yields one line per entry below it at every depth, subdirectories included
    // but not the target itself.
    const fs::path root = RootFolder(request, CourseFolder(request, data));
    const fs::path target = Target(request, data, root);
    std::string body;
    if (!fs::exists(target))
        return body;
    if (!fs::is_directory(target))
        return ListLine(target, root);
    // The temporaries of uploads under way are not files of the package yet.
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (!File::TempFileWriter(entry.path().filename().string()))
            body += ListLine(entry.path(), root);
    return body;
}

// The piece goes out from the file itself (sendfile), never through a buffer.
void DownloadFile(const HttpRequest& request, const DataFolder& data, HttpResponse& response)
{
    const fs::path root = RootFolder(request, CourseFolder(request, data));
    const long position = LongParam(request, "FilePos");
    const long size = LongParam(request, "BufferSize");
    // Negative FilePos or BufferSize, or a piece over 1 MiB, is refused before the file is opened.
    if (position < 0 || size < 0 || size > kMaxDownloadPiece)
        throw ReplyFailure{kParameterError};
    const auto file = OpenInside(data, root, InsideName(request, root), O_RDONLY);
    struct stat info {};
    if (::fstat(file->Fd(), &info) != 0)
        throw ReplyFailure{kFileError, "对不起，服务器无法读取文件！"};
    // The length is clipped to the bytes left after position and is zero at or past the end.
    // Example: for a 1000-byte file, position 900 with BufferSize 4096 gives 100, and position
    // 1000 gives 0.
    const long length = position >= info.st_size ? 0 : static_cast<long>(std::min<off_t>(size, info.st_size - position));
    // With a cut in range the piece is read into memory instead. pread may return fewer bytes, so
    // the announced length is what was read, and only the bytes before the cut are kept. Example:
    // cut 950, position 900, 100 bytes read: 50 are sent under an announced 100. A cut before
    // position sends none.
    if (const long cut = TestCutOffset(data, "BookData"); cut >= 0 && position + length > cut) {
        std::string bytes(static_cast<size_t>(length), '\0');
        const ssize_t got = ::pread(file->Fd(), bytes.data(), bytes.size(), position);
        if (got < 0)
            throw ReplyFailure{kFileError, "对不起，服务器无法读取文件！"};
        bytes.resize(static_cast<size_t>(got));
        throw CutPiece{bytes.substr(0, static_cast<size_t>(std::max(0L, cut - position))), bytes.size()};
    }
    // The response keeps the shared file handle with its offset and length; no bytes are read
    // here.
    response.file = file;
    response.fileOffset = static_cast<unsigned long long>(position);
    response.fileLength = static_cast<unsigned long long>(length);
}

std::string ApplyUploadFile(const HttpRequest& request, const DataFolder& data)
{
    const fs::path root = RootFolder(request, CourseFolder(request, data));
    const fs::path target = Target(request, data, root);
    const long size = LongParam(request, "FileSize");
    // The entry itself is checked, not a link's destination, so only a real directory is refused.
    // The parent folders are created, and the size and TimeLastWrite are recorded against the
    // resolved target.
    if (size < 0 || fs::is_directory(fs::symlink_status(target)))
        throw ReplyFailure{kParameterError};
    fs::create_directories(target.parent_path());
    g_uploads.Announce(target, size, LongParam(request, "TimeLastWrite"));
    return {};
}

std::string UploadFile(const HttpRequest& request, const DataFolder& data)
{
    const fs::path root = RootFolder(request, CourseFolder(request, data));
    const std::string name = InsideName(request, root);
    const FormField* bytes = request.Field("Data");
    const long position = LongParam(request, "FilePos");
    // The Data field's size must equal BufferSize exactly. A mismatch, a missing field or a
    // negative FilePos is a parameter error.
    if (!bytes || position < 0 || LongParam(request, "BufferSize") != static_cast<long>(bytes->value.size()))
        throw ReplyFailure{kParameterError};
    // Nothing of a cut upload piece is stored.
    if (ReachesTestCut(data, position, bytes->value.size()))
        throw CutPiece{{}, 4096};
    g_uploads.Write(*DataFolder::Join(root, name), position, bytes->value);
    return {};
}

std::string DeleteFile(const HttpRequest& request, const DataFolder& data)
{
    const fs::path root = RootFolder(request, CourseFolder(request, data));
    const fs::path target = Target(request, data, root);
    // Only a directory entry is refused; a link is removed as a link. fs::remove on an absent path
    // returns false without throwing, so deleting a missing file still succeeds.
    if (fs::is_directory(fs::symlink_status(target)))
        throw ReplyFailure{kParameterError};
    fs::remove(target);
    return {};
}

std::string DeleteDirectory(const HttpRequest& request, const DataFolder& data)
{
    const fs::path root = RootFolder(request, CourseFolder(request, data));
    const fs::path target = Target(request, data, root);
    // Removing the root itself is refused. Anything below it goes with remove_all, and an absent
    // target succeeds with nothing removed.
    if (target == root)
        throw ReplyFailure{kParameterError};
    fs::remove_all(target);
    return {};
}

// A course that has no package on the server yet starts with an empty one: the node list with
// the root node alone.
fs::path NodeListOf(const fs::path& course)
{
    const fs::path nodeList = course / "Data" / "DataBase" / "Book" / "NodeList.xml";
    // The default is written only when the list is absent, so an existing list is never
    // overwritten. The write skips the flush to disk.
    if (!fs::exists(nodeList)) {
        fs::create_directories(nodeList.parent_path());
        File::WriteWholeFile(nodeList,
                             "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book>\n  <Node Id=\"0\"/>\n</Book>\n",
                             File::CAtomicFile::Flush::No);
    }
    return nodeList;
}

std::string GetNodeXml(const HttpRequest& request, const DataFolder& data)
{
    const fs::path course = CourseFolder(request, data);
    // Only NodeId 0, the whole list, is served; the file's bytes are returned as stored.
    if (LongParam(request, "NodeId") != 0)
        throw ReplyFailure{kParameterError};
    return File::ReadWholeFile(NodeListOf(course));
}

// The course's package opened on a store; its node of the Id, refused when missing.
struct CoursePackage {
    explicit CoursePackage(const fs::path& course)
    {
        // NodeListOf creates the database folder and default list, and the courseware folder is
        // created too, before the store opens both folders joined by a semicolon.
        const fs::path dataFolder = NodeListOf(course).parent_path();
        fs::create_directories(course / "Data" / "Courseware" / "Book");
        // Still replaced through a temporary and a rename; a test server's copy needs no wait for
        // the disk at every node request.
        store.SetFlushMode(File::CAtomicFile::Flush::No);
        store.Open(dataFolder.string() + ";" + (course / "Data" / "Courseware" / "Book").string());
    }
    CBookNode Node(long id)
    {
        CBookNode node;
        if (!node.Open(&store, &id))
            throw ReplyFailure{kParameterError};
        return node;
    }
    CXmlBookStore store;
};

std::string AppendEmptyNode(const HttpRequest& request, const DataFolder& data)
{
    CoursePackage package(CourseFolder(request, data));
    const long nodeId = LongParam(request, "NodeId");
    const auto title = request.Param("Title");
    // NodeId must be positive and Title present. The parent is looked up before the new node is
    // built, so an unknown ParentId stops the command with nothing added.
    if (nodeId <= 0 || !title)
        throw ReplyFailure{kParameterError};
    CBookNode parent = package.Node(LongParam(request, "ParentId"));
    CBookNode node;
    node.SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(nodeId)));
    node.SetAttribute("Title", CXmlValue::Text(FromCp936(*title)));
    // A node that holds the Id elsewhere moves to a fresh one, as in the package store.
    parent.AppendChild(node);
    return {};
}

std::string RefreshId(const HttpRequest& request, const DataFolder& data)
{
    CoursePackage package(CourseFolder(request, data));
    const long newId = LongParam(request, "NewId");
    // NewId must be positive. An unknown OldId fails in Node before any renumbering.
    if (newId <= 0)
        throw ReplyFailure{kParameterError};
    package.Node(LongParam(request, "OldId")).SetIdMovingOther(newId);
    return {};
}

std::string DeleteNode(const HttpRequest& request, const DataFolder& data)
{
    CoursePackage package(CourseFolder(request, data));
    const long nodeId = LongParam(request, "NodeId");
    if (nodeId <= 0)
        throw ReplyFailure{kParameterError};
    CBookNode node = package.Node(nodeId);
    // The files of the node and its subtree first: a failure leaves the node listed.
    node.DeleteFiles();
    // The element is fetched before node.Clear() so it can still be unlinked from its document and
    // freed. SaveNodeList then writes the list without that subtree.
    const xmlNodePtr element = node.GetElement();
    node.Clear();
    xmlUnlinkNode(element);
    xmlFreeNode(element);
    package.store.SaveNodeList();
    return {};
}

// Decodes little-endian UTF-16 into UTF-8, ignoring a trailing odd byte. Example: bytes 3D D8 00
// DE give units 0xD83D and 0xDE00, so code = 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
// F0 9F 98 80.
std::string Utf8OfUtf16(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                                 (static_cast<unsigned char>(bytes[i + 3]) << 8);
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::string SetNodeInfo(const HttpRequest& request, const DataFolder& data)
{
    CoursePackage package(CourseFolder(request, data));
    const FormField* blob = request.Field("NodeInfo");
    if (!blob)
        throw ReplyFailure{kParameterError};
    CBookNode node = package.Node(LongParam(request, "NodeId"));
    std::string_view rest = blob->value;
    // NodeInfo is a run of blocks, each a four-byte little-endian length followed by that many
    // bytes, in pairs of a UTF-16 name and a CP936 value. Example: 06 00 00 00 starts a six-byte
    // block. The size check comes first, so rest.size() - 4 cannot wrap.
    auto block = [&rest]() {
        if (rest.size() < 4)
            throw ReplyFailure{kParameterError};
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i)
            length = (length << 8) | static_cast<unsigned char>(rest[i]);
        if (rest.size() - 4 < length)
            throw ReplyFailure{kParameterError};
        const std::string_view bytes = rest.substr(4, length);
        rest.remove_prefix(4 + length);
        return bytes;
    };
    while (!rest.empty()) {
        const std::string name = Utf8OfUtf16(block());
        const std::string value = FromCp936(block());
        // The node's Id is the server's to give (AppendEmptyNode, RefreshId).
        if (name != "Id")
            node.SetAttribute(name, CXmlValue::Text(value));
    }
    // Reached only after every pair parsed. A bad block throws earlier, and node.Save() is never
    // called for that request.
    node.Save();
    return {};
}

using Command = void (*)(const HttpRequest&, const DataFolder&, HttpResponse&);

// Adapts a command that returns a body to the common Command signature by storing its result in
// response.body.
template <std::string (*command)(const HttpRequest&, const DataFolder&)>
void BodyOf(const HttpRequest& request, const DataFolder& data, HttpResponse& response)
{
    response.body = command(request, data);
}

struct CommandEntry {
    // The operation name SetReplyStatus puts in the reply.
    const char* operation;
    Command command;
    // Pieces read and write their file at their own positions: the connections of one transfer
    // do not take turns. Everything else changes the package under the lock.
    bool locked = true;
};

// Keys are lower case because BookDataPage lowercases the request command before the lookup.
const std::map<std::string, CommandEntry>& Commands()
{
    static const std::map<std::string, CommandEntry> commands = {
        {"getnodexml", {"GetNodeXml", BodyOf<GetNodeXml>}},
        {"appendemptynode", {"AppendEmptyNode", BodyOf<AppendEmptyNode>}},
        {"refreshid", {"RefreshId", BodyOf<RefreshId>}},
        {"deletenode", {"DeleteNode", BodyOf<DeleteNode>}},
        {"setnodeinfo", {"SetNodeInfo", BodyOf<SetNodeInfo>}},
        {"getfilelist", {"GetFileList", BodyOf<GetFileList>}},
        {"downloadfile", {"DownloadFile", DownloadFile, false}},
        {"applyuploadfile", {"ApplyUploadFile", BodyOf<ApplyUploadFile>}},
        {"uploadfile", {"UploadFile", BodyOf<UploadFile>, false}},
        {"deletefile", {"DeleteFile", BodyOf<DeleteFile>}},
        {"deletedirectory", {"DeleteDirectory", BodyOf<DeleteDirectory>}},
    };
    return commands;
}

HttpResponse BookDataPage(const HttpRequest& request, ServerContext& context)
{
    const auto found = Commands().find(ToLowerAscii(request.command));
    const std::string operation = found == Commands().end() ? "BookData" : found->second.operation;
    HttpResponse response = HttpResponse::Text(200, "");
    // An unknown command answers failure under the generic name BookData with an empty body.
    if (found == Commands().end()) {
        response.SetReplyStatus(operation, false, kParameterError);
        return response;
    }
    // The lock is deferred so unlocked commands never touch g_mutex. A locked command holds it
    // until the reply is built and returned.
    std::unique_lock lock(g_mutex, std::defer_lock);
    if (found->second.locked)
        lock.lock();
    // A CutPiece counts as success: the status is true, and only the body is shorter than
    // announcedLength. Failures keep the text type from HttpResponse::Text. Any other
    // std::exception, such as filesystem_error, becomes error 64 with its message as CP936
    // character references.
    try {
        found->second.command(request, context.data, response);
        response.contentType = "application/octet-stream";
        response.SetReplyStatus(operation, true, 0);
    } catch (const CutPiece& cut) {
        response.body = cut.bytes;
        response.announcedLength = std::to_string(cut.announced);
        response.contentType = "application/octet-stream";
        response.SetReplyStatus(operation, true, 0);
    } catch (const ReplyFailure& failure) {
        response.body = ToCp936CharRefs(failure.text);
        response.SetReplyStatus(operation, false, failure.code);
    } catch (const std::exception& failure) {
        response.body = ToCp936CharRefs(failure.what());
        response.SetReplyStatus(operation, false, kFileError);
    }
    return response;
}

}  // namespace

// Registers the single dispatcher under kBookDataPage.
void AddBookDataPages(PageRegistry& pages)
{
    pages.Add(kBookDataPage, BookDataPage);
}

}  // namespace Tamrovel::CourseServer
