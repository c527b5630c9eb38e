#include "coursestudio/ResourceGathering.h"

#include "coursestore/CourseFolder.h"
#include "coursestore/PageUtil.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlEncoding.h"
#include "coursestore/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

std::string WithSlash(std::string text)
{
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

// The forms an attribute value takes in serialised HTML: older engines escape & " and the
// no-break space, newer ones also < and >.
std::vector<std::string> AttributeForms(std::string_view value)
{
    std::string basic = ReplaceAll(value, "&", "&amp;");
    basic = ReplaceAll(basic, "\"", "&quot;");
    basic = ReplaceAll(basic, "\xC2\xA0", "&nbsp;");
    std::string full = ReplaceAll(ReplaceAll(basic, "<", "&lt;"), ">", "&gt;");
    std::vector<std::string> forms{basic};
    if (full != basic)
        forms.push_back(full);
    return forms;
}

// A path below the page's folder as an address the page can hold: what URL syntax would read as an
// escape, a query, an anchor or a gap is escaped, so that the address names the file it was
// decoded from ("my%20pic.png" stays, a file named "100%.png" becomes "100%25.png"); other
// characters, Chinese ones too, stay readable.
std::string RelativeAddress(std::string_view path)
{
    return EscapeUrlCharacters(path, "% #?\t\r\n");
}

std::string AttributeText(std::string_view value)
{
    return AttributeForms(value).front();
}

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    return ToLowerAscii(text).find(ToLowerAscii(part)) != std::string::npos;
}

// Whether the text names the file as a whole: the name stands after a separator, a quote, an
// equals sign or a blank and before a quote, a query, an anchor or the end of the address, so
// that "a.gif" is not taken for used by "xa.gif" or "a.gif.bak".
bool MentionsFileName(std::string_view text, std::string_view name)
{
    constexpr std::string_view before = "/\\\"'=( \t\r\n";
    constexpr std::string_view after = "\"'?#)& \t\r\n<;";
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || before.find(text[at - 1]) != std::string_view::npos) &&
            (end == text.size() || after.find(text[end]) != std::string_view::npos))
            return true;
    }
    return false;
}

// Where an existing regular file really lies, every link on the way resolved; nothing for
// anything else. One open without access (O_PATH: a device or pipe is not opened) and the
// kernel's own name of it, where a walk of the path would read every component's link.
std::optional<fs::path> RegularFileRealPath(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char name[PATH_MAX];
    const ssize_t length = regular ? ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name) : -1;
    const int error = errno;
    ::close(fd);
    if (!regular)
        return std::nullopt;
    if (length > 0 && static_cast<size_t>(length) < sizeof name && name[0] == '/')
        return fs::path(std::string(name, static_cast<size_t>(length)));
    // Without /proc the path is walked.
    if (length < 0 && error == ENOENT) {
        std::error_code ec;
        fs::path real = fs::weakly_canonical(path, ec);
        if (!ec)
            return real;
    }
    return std::nullopt;
}

}  // namespace

bool IsPathUnderFolder(std::string_view folder, std::string_view path, char separator)
{
    if (folder.empty() || path.size() < folder.size() || path.substr(0, folder.size()) != folder)
        return false;
    return folder.back() == separator || (path.size() > folder.size() && path[folder.size()] == separator);
}

bool IsGatherableFile(const fs::path& path)
{
    if (path.empty() || !path.is_absolute())
        return false;
    const std::optional<fs::path> real = RegularFileRealPath(path);
    if (!real)
        return false;
    for (const fs::path* candidate : {&path, &*real}) {
        const fs::path normal = candidate->lexically_normal();
        auto part = normal.begin();
        if (part != normal.end())
            ++part;  // the root
        if (part != normal.end() && (*part == "proc" || *part == "sys" || *part == "dev"))
            return false;
        for (const fs::path& component : normal)
            if (const std::string name = component.string(); name.size() > 1 && name[0] == '.' && name != "..")
                return false;
    }
    return true;
}

std::string ReplaceAttributeValue(std::string_view content, std::string_view oldValue, std::string_view newValue)
{
    std::string text(content);
    const std::string replacement = "=\"" + AttributeText(newValue) + "\"";
    for (const std::string& form : AttributeForms(oldValue))
        text = ReplaceAll(text, "=\"" + form + "\"", replacement);
    return text;
}

CResourceGathering::CResourceGathering(const fs::path& pagePath, const fs::path& nodeResourceFolder)
    : m_strPagePath(pagePath.lexically_normal().string()),
      m_strPageFolder(WithSlash(pagePath.lexically_normal().parent_path().string())),
      m_strResFolder(m_strPageFolder + "res/"),
      m_strNodeResourceFolder(WithSlash(nodeResourceFolder.lexically_normal().string()))
{
}

std::string CResourceGathering::ResFolderRefusal() const
{
    const fs::path res = File::WithoutTrailingSlash(m_strResFolder);
    return CCourseFolder::RefuseSectionPath(
        m_strNodeResourceFolder, res.lexically_relative(File::WithoutTrailingSlash(m_strNodeResourceFolder)).string());
}

bool CResourceGathering::ResolveResource(std::string_view address, ResourceCopy& record,
                                         const std::vector<std::string>* takenNames) const
{
    record.bRemote = StartsWithNoCase(address, "http://");
    record.strSource = record.bRemote ? std::string(address) : FileUrlToPath(address);
    std::string name = record.strSource;
    if (record.bRemote) {
        name = name.substr(0, name.find_first_of("?#"));
    } else {
        if (!IsGatherableFile(record.strSource))
            return false;
        const std::string source = fs::path(record.strSource).lexically_normal().string();
        if (IsPathUnderFolder(m_strResFolder, source, '/')) {
            record.bCopy = false;
            record.strName = fs::path(source).filename().string();
            record.strTarget = source;
            record.strNewAddress = "res/" + RelativeAddress(source.substr(m_strResFolder.size()));
            return true;
        }
    }
    name = name.substr(name.find_last_of('/') + 1);
    // The folder is not made here: a save makes it with its copies, the file link with its copy.
    // Until then it holds no name.
    std::error_code ec;
    const bool resMissing = fs::symlink_status(m_strResFolder, ec).type() == fs::file_type::not_found;
    std::string newName;
    if (!ChooseUniqueFileName(name, m_strResFolder, newName, takenNames, resMissing))
        return false;
    record.bCopy = true;
    record.strName = newName;
    record.strTarget = m_strResFolder + newName;
    record.strNewAddress = "res/" + newName;
    return true;
}

std::string CResourceGathering::LinkAddress(const std::string& resolved) const
{
    const size_t hash = resolved.find('#');
    const std::string path = fs::path(FileUrlToPath(resolved.substr(0, hash))).lexically_normal().string();
    const std::string anchor = hash == std::string::npos ? std::string() : resolved.substr(hash);
    if (path == m_strPagePath)
        return anchor;
    if (IsPathUnderFolder(m_strResFolder, path, '/'))
        return RelativeAddress(path.substr(m_strPageFolder.size())) + anchor;
    if (IsPathUnderFolder(m_strNodeResourceFolder, path, '/'))
        return "../" + RelativeAddress(path.substr(m_strNodeResourceFolder.size())) + anchor;
    return {};  // a file outside the course: left as it is
}

void CResourceGathering::GatherResources(std::string& content, const PageAddresses& addresses,
                                         std::vector<ResourceCopy>& list) const
{
    std::vector<std::string> taken;
    std::set<std::string> seen;
    for (const auto* group : {&addresses.images, &addresses.embeds}) {
        for (const ElementAddress& address : *group) {
            if (address.written.empty() || !seen.insert(address.written).second)
                continue;
            ResourceCopy record;
            if (!ResolveResource(address.resolved, record, &taken) || record.strNewAddress.empty())
                continue;
            record.strOldAddress = address.written;
            if (record.strNewAddress != address.written)
                content = ReplaceAttributeValue(content, address.written, record.strNewAddress);
            taken.push_back(record.strName);
            list.push_back(std::move(record));
        }
    }
    for (const ElementAddress& link : addresses.anchors) {
        if (!ContainsNoCase(link.resolved, "file:///"))
            continue;
        const std::string relative = LinkAddress(link.resolved);
        if (!relative.empty() && relative != link.written)
            content = ReplaceAttributeValue(content, link.written, relative);
    }
    if (!addresses.pageUrl.empty())
        content = ReplaceAll(content, addresses.pageUrl + "#", "#");
}

bool CResourceGathering::ClearUnusedResources(std::string_view content, std::vector<std::string>* linksLeft) const
{
    // Only a "res" folder of the course's own is cleared: the files of one elsewhere are someone else's.
    if (!ResFolderRefusal().empty())
        return false;
    std::error_code ec;
    fs::directory_iterator it(m_strResFolder, ec);
    if (ec)
        return false;
    const std::string decoded = DecodeUrl(content, false);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return false;
        std::error_code kindError;
        const bool link = it->is_symlink(kindError);
        if (!link && !it->is_regular_file(kindError))
            continue;
        const std::string name = it->path().filename().string();
        const std::string inAttribute = AttributeText(name);
        const bool used = MentionsFileName(content, name) || MentionsFileName(content, inAttribute) ||
                          MentionsFileName(decoded, name) || MentionsFileName(decoded, inAttribute);
        if (used)
            continue;
        if (link) {
            if (linksLeft)
                linksLeft->push_back(name);
            continue;
        }
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
    if (linksLeft)
        std::sort(linksLeft->begin(), linksLeft->end());
    return true;
}

std::vector<size_t> CopyResources(const std::vector<ResourceCopy>& list, const DownloadLimits& limits,
                                  IProgress* progress, bool* noSpace, bool journaled)
{
    std::vector<size_t> failed;
    bool stop = false;
    bool full = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const ResourceCopy& record = list[i];
        if (!record.bCopy)
            continue;
        // Once the disk is full the rest are not tried: the save keeps none of them.
        stop = stop || full || (progress && progress->IsCancelRequested());
        bool done = false;
        int error = 0;
        // Without a journal entry the copy makes its folder itself.
        if (!stop && !journaled) {
            try {
                File::CreateFolderPath(fs::path(record.strTarget).parent_path());
            } catch (const File::CFileException& folderError) {
                error = folderError.Error();
            }
        }
        if (!stop && error == 0 && record.bRemote) {
            done = DownloadUrlToFile(record.strSource, record.strTarget, limits, &error);
        } else if (!stop && error == 0 && IsGatherableFile(record.strSource)) {
            try {
                if (journaled)
                    File::CopyOneFile(record.strSource, record.strTarget, false);
                else
                    File::CopyOneFileWhole(record.strSource, record.strTarget);
                done = true;
            } catch (const File::CFileException& copyError) {
                error = copyError.Error();
            } catch (const std::exception&) {
            }
        }
        full = full || File::IsNoSpace(error);
        if (!done)
            failed.push_back(i);
        if (progress)
            progress->OnStatus("", ProgressPercent(i + 1, list.size()));
    }
    if (noSpace && full)
        *noSpace = true;
    return failed;
}

void RestoreOldAddress(std::string& content, const ResourceCopy& record)
{
    content = ReplaceAttributeValue(content, record.strNewAddress, record.strOldAddress);
}
