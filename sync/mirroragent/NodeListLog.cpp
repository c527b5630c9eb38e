#include "sync/mirroragent/NodeListLog.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/DiskFlush.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"
#include "sync/mirroragent/ElementNode.h"

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

namespace {

// The list file as it stands: a record follows it only while this line stays the same. Empty
// when there is no file, so that no record follows it.
std::string ListLine(const fs::path& nodeList)
{
    struct stat info {};
    if (::stat(nodeList.c_str(), &info) != 0)
        return {};
    return "List," + std::to_string(info.st_ino) + "," + std::to_string(info.st_size) + "," +
           std::to_string(info.st_mtim.tv_sec) + "," + std::to_string(info.st_mtim.tv_nsec);
}

[[noreturn]] void WriteFailed(const fs::path& file)
{
    throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ！", file.c_str());
}

// A name or value of a line keeps the line's separators and ends out of it.
constexpr std::string_view kEscaped = "%,=\r\n";

// The node of the line, added under its parent when missing, takes the line's attributes (its
// Id stays the line's own).
bool ApplyNode(const std::vector<std::string>& fields, CXmlBookStore& store)
{
    long parentId = 0, id = 0;
    if (fields.size() < 3 || !ParseLong(fields[1], parentId) || !ParseLong(fields[2], id) || id < 0)
        return false;
    std::vector<std::pair<std::string, std::string>> attributes;
    for (size_t i = 3; i < fields.size(); ++i) {
        const size_t equals = fields[i].find('=');
        if (equals == std::string::npos)
            return false;
        std::optional<std::string> name = DecodeUrlStrict(std::string_view(fields[i]).substr(0, equals));
        std::optional<std::string> value = DecodeUrlStrict(std::string_view(fields[i]).substr(equals + 1));
        if (!name || !value || name->empty())
            return false;
        if (*name != "Id")
            attributes.emplace_back(std::move(*name), std::move(*value));
    }
    CBookNode node;
    if (!FindNode(store, id, node)) {
        // Appended as the job appended it, the element made here: no node moves for it, its Id
        // being free, and no count of the siblings before it is taken for each of many.
        const xmlNodePtr parent = store.SelectNodeById(parentId);
        xmlNodePtr element = parent ? xmlNewDocNode(store.GetDocument().GetDocument(), nullptr,
                                                    reinterpret_cast<const xmlChar*>("Node"), nullptr)
                                    : nullptr;
        if (!element || !xmlAddChild(parent, element)) {
            xmlFreeNode(element);
            return false;
        }
        node = CElementNode(&store, element);
        node.SetAttribute("Id", CXmlValue::Text(std::to_string(id)));
    }
    for (const auto& [name, value] : attributes)
        node.SetAttribute(name, CXmlValue::Text(value));
    node.Save();
    return true;
}

// The list as the change left it: only while the old Id is there and the new one is not.
bool ApplyIdChange(const std::vector<std::string>& fields, CXmlBookStore& store)
{
    long oldId = 0, newId = 0;
    if (fields.size() != 3 || !ParseLong(fields[1], oldId) || !ParseLong(fields[2], newId) || newId < 0)
        return false;
    CBookNode node;
    if (store.SelectNodeById(newId) || !FindNode(store, oldId, node))
        return false;
    node.SetAttribute("Id", CXmlValue::Text(std::to_string(newId)));
    node.Save();
    return true;
}

}  // namespace

CNodeListLog::CNodeListLog(fs::path file, const fs::path& nodeList)
    : m_file(std::move(file)),
      m_listLine(ListLine(nodeList))
{
}

CNodeListLog::~CNodeListLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

fs::path CNodeListLog::PathIn(const fs::path& packageFolder)
{
    return packageFolder / "NodeList.log";
}

long CNodeListLog::FoldInto(const fs::path& file, CXmlBookStore& store)
{
    // A link is no log this suite wrote: what it points to is not read into the list.
    std::error_code linkError;
    if (fs::is_symlink(fs::symlink_status(file, linkError)))
        return 0;
    const std::string text = File::ReadWholeFile(file);
    const std::string listLine = ListLine(store.GetNodeListPath());
    long applied = 0;
    bool first = true;
    // Only lines ended by their LF: the one a crash cut short has none.
    for (size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (first) {
            if (listLine.empty() || line != listLine)
                return 0;
            first = false;
            continue;
        }
        const std::vector<std::string> fields = SplitString(line, ',');
        if (fields.empty())
            continue;
        if ((fields[0] == "Node" && ApplyNode(fields, store)) || (fields[0] == "Id" && ApplyIdChange(fields, store)))
            ++applied;
    }
    return applied;
}

void CNodeListLog::NodeFinished(const CBookNode& node)
{
    RecordNode(node);
    Flush();
}

void CNodeListLog::IdChanged(long oldId, long newId)
{
    Append("Id," + std::to_string(oldId) + "," + std::to_string(newId));
}

void CNodeListLog::RecordNode(const CBookNode& node)
{
    std::string line = "Node," + std::to_string(node.GetParentId()) + "," + std::to_string(node.GetId());
    for (const auto& [name, value] : node.GetAttributes())
        line += "," + EscapeUrlCharacters(name, kEscaped) + "=" + EscapeUrlCharacters(value.ToText(), kEscaped);
    std::lock_guard guard(m_recordLock);
    m_recorded += line + "\n";
}

void CNodeListLog::Append(const std::string& line)
{
    {
        std::lock_guard guard(m_recordLock);
        m_recorded += line + "\n";
    }
    Flush();
}

void CNodeListLog::Flush()
{
    std::lock_guard writing(m_writeLock);
    std::string bytes;
    {
        std::lock_guard guard(m_recordLock);
        bytes.swap(m_recorded);
    }
    // A flush that failed may have taken lines other threads recorded: every later one fails too,
    // so that none of them counts its node as done.
    if (m_failedWith != 0) {
        errno = m_failedWith;
        WriteFailed(m_file);
    }
    std::string_view left = bytes;
    const auto fail = [&] {
        m_failedWith = errno;
        WriteFailed(m_file);
    };
    if (m_fd < 0) {
        // A link at the log's name, come with a package copied from elsewhere, is replaced by the
        // log rather than written through.
        constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
        m_fd = ::open(m_file.c_str(), kFlags, 0644);
        if (m_fd < 0 && errno == ELOOP && ::unlink(m_file.c_str()) == 0)
            m_fd = ::open(m_file.c_str(), kFlags, 0644);
        if (m_fd < 0)
            fail();
        bytes.insert(0, m_listLine + "\n");
        left = bytes;
    }
    // One write for the lines, so that a crash cuts at most the last one short.
    while (!left.empty()) {
        const ssize_t written = ::write(m_fd, left.data(), left.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail();
        left.remove_prefix(static_cast<size_t>(written));
    }
    Fault::Note(Fault::Op::Write, m_file.native());
    if (!File::FlushFileData(m_fd, m_file))
        fail();
}

void CNodeListLog::Remove()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // A record left behind follows a list that is no longer there: the next run leaves it out.
    ::unlink(m_file.c_str());
}

}  // namespace Tamrovel::Sync
