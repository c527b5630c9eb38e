/*
 * Checks a composed package against its format. PackageViolations makes one CPackageChecker and
 * calls Check once: symbolic links are looked for first, then the node store opens from
 * Data/DataBase/Book with resources in Data/Courseware/Book, every Id is counted, and each node is
 * checked. Violations gather in one list; a store that cannot be read ends the check with what was
 * found so far. CheckIds has to run before any CheckNode, because in-site links look their targets
 * up in its counts.
 */
#include "PackageCheck.h"

#include "bookstore/BookNode.h"
#include "bookstore/DomDocument.h"
#include "bookstore/XmlBookStore.h"
#include "coursestore/PageUtil.h"
#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

bool IsNumber(const std::string& text, bool negative = false)
{
    // With negative, one leading '-' is skipped: "-5" then counts as a number, while "-" and ""
    // never do.
    const size_t start = negative && !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start &&
           std::all_of(text.begin() + static_cast<long>(start), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The file a path inside a resource folder names, when it is a regular file there.
bool NamesFileInside(const fs::path& folder, std::string path)
{
    // Stored paths use "\" separators; they become "/" before the path is confined.
    std::replace(path.begin(), path.end(), '\\', '/');
    try {
        // A CRunException from ConfinePath counts as naming no file.
        const fs::path file = Tamrovel::ConfinePath(folder, path);
        std::error_code ec;
        // symlink_status does not follow links, so a symbolic link to a file is not a regular file
        // here; an error leaves the status not regular as well.
        return fs::is_regular_file(fs::symlink_status(file, ec));
    } catch (const Tamrovel::CRunException&) {
        return false;
    }
}

// The links of a page body into the package's resource folders that name no file of it.
std::vector<std::string> BrokenPageLinks(const std::string& body, const fs::path& dataFolder)
{
    std::vector<std::string> broken;
    const std::string prefix = "../../Courseware/Book/";
    // Each place the prefix occurs is one link; searching again from at + 1 finds the next.
    for (size_t at = body.find(prefix); at != std::string::npos; at = body.find(prefix, at + 1)) {
        // A link ends at the first quote, '?', '#', space, ')' or '>', or at the end of the body.
        const size_t end = body.find_first_of("\"'?# )>", at);
        std::string link = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A link that fails strict decoding is checked as written.
        link = Tamrovel::DecodeUrlStrict(link).value_or(link);
        // Resolved from Data/DataBase/Book, the "../../Courseware/Book/" prefix lands in
        // Data/Courseware/Book.
        const fs::path file = (dataFolder / link).lexically_normal();
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(file, ec)))
            broken.push_back(link);
    }
    return broken;
}

// What a package breaks, gathered as its parts are looked at.
class CPackageChecker {
public:
    explicit CPackageChecker(const fs::path& package)
        : m_data(package / "Data" / "DataBase" / "Book"),
          m_resources(package / "Data" / "Courseware" / "Book")
    {
    }

    std::vector<std::string> Check(const fs::path& package)
    {
        CheckNoLinks(package);
        try {
            m_store.Open(m_data, m_resources);
        } catch (const std::exception& e) {
            m_violations.push_back(std::string("节点列表无法读取：") + e.what());
            return m_violations;
        }
        // The filter accepts everything, so the root and system nodes are included too.
        const std::vector<xmlNodePtr> nodes = m_store.SelectNodes([](xmlNodePtr) { return true; });
        CheckIds(nodes);
        for (xmlNodePtr element : nodes)
            CheckNode(element);
        return m_violations;
    }

private:
    void CheckNoLinks(const fs::path& package)
    {
        std::error_code ec;
        // Errors stop the walk silently; the iterator does not enter linked folders by default, so
        // links are reported, not followed.
        for (fs::recursive_directory_iterator it(package, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_symlink())
                m_violations.push_back("符号链接 " + it->path().string());
    }

    // One root (Id 0), every other Id once.
    void CheckIds(const std::vector<xmlNodePtr>& nodes)
    {
        for (xmlNodePtr element : nodes)
            ++m_ids[GetAttributeText(element, "Id", "(none)")];
        // Indexing inserts "0" with count 0 when it is missing, so a package without a root
        // reports zero such nodes.
        if (m_ids["0"] != 1)
            m_violations.push_back("Id 为 0 的节点有 " + std::to_string(m_ids["0"]) + " 个");
        for (const auto& [id, count] : m_ids)
            if (count > 1 && id != "0")
                m_violations.push_back("Id " + id + " 出现了 " + std::to_string(count) + " 次");
    }

    void CheckNode(xmlNodePtr element)
    {
        const std::string id = GetAttributeText(element, "Id", "");
        const std::string where = "节点 " + id + "（" + GetAttributeText(element, "Title", "") + "）";
        // A node whose Id is not a number gets no further checks.
        if (!IsNumber(id, true)) {
            m_violations.push_back(where + " 的 Id 不是数字");
            return;
        }
        // The root and any node whose SystemNode is not "0" are exempt from the section rules.
        if (id == "0" || GetAttributeText(element, "SystemNode", "0") != "0")
            return;
        if (!AttributeText(element, "Title"))
            m_violations.push_back(where + " 没有 Title");
        // The time must be digits only, with no sign.
        if (!IsNumber(GetAttributeText(element, "TimeLastModified", "")))
            m_violations.push_back(where + " 的 TimeLastModified 不是时间");
        const char* type = AttributeText(element, "ContentType");
        if (!type) {
            if (AttributeText(element, "Content") || AttributeText(element, "ContentSize"))
                m_violations.push_back(where + " 没有 ContentType，却有 Content 或 ContentSize");
            return;
        }
        const std::string kind = type;
        const std::string size = GetAttributeText(element, "ContentSize", "");
        // Links (3) and in-site links (6) need no size; other kinds need a ContentSize whose first
        // character is a digit, so "12" and "3.5" pass while "-1" and "" fail.
        if (kind != "3" && kind != "6" &&
            (size.empty() || size[0] == '-' || !std::isdigit(static_cast<unsigned char>(size[0]))))
            m_violations.push_back(where + " 的 ContentSize 是 " + size);
        CheckContent(element, id, where, kind);
    }

    // What the node's Content names, by its ContentType.
    void CheckContent(xmlNodePtr element, const std::string& id, const std::string& where, const std::string& kind)
    {
        const std::string content = GetAttributeText(element, "Content", "");
        // A page keeps its content in its own document, so any Content attribute is a violation,
        // and that document is checked instead.
        if (kind == "0") {
            if (AttributeText(element, "Content"))
                m_violations.push_back(where + " 是网页，却有 Content");
            CheckPage(id, where);
        } else if (kind == "1" || kind == "4") {
            // Kinds 1 and 4 must name a regular file in the node's own folder,
            // Data/Courseware/Book/<id>.
            if (!NamesFileInside(m_resources / id, content))
                m_violations.push_back(where + " 的 Content “" + content + "” 不是它的资源文件夹中的文件");
        } else if (kind == "3") {
            if (content.empty() || !Tamrovel::IsAllowedOutsideLink(content))
                m_violations.push_back(where + " 的地址 “" + content + "” 不是网页地址");
        } else if (kind == "6") {
            const std::string target = GetAttributeText(element, "ContentNodeId", "");
            // The target must be digits, not 0, and one of the counted Ids; count avoids inserting
            // it into m_ids.
            if (!IsNumber(target) || target == "0" || m_ids.count(target) == 0)
                m_violations.push_back(where + " 的 ContentNodeId “" + target + "” 不是包中的节点");
            else if (!content.empty() && !NamesFileInside(m_resources / target, content))
                m_violations.push_back(where + " 的 Content “" + content + "” 不在目标节点的资源文件夹中");
        } else {
            m_violations.push_back(where + " 的 ContentType 是 " + kind);
        }
    }

    // The page document reads, and its links into the resource folders name files of the package.
    void CheckPage(const std::string& id, const std::string& where)
    {
        // CheckNode has already confirmed that id is a number.
        const long number = std::stol(id);
        CBookNode node;
        std::string body;
        try {
            // A failed Open is turned into an exception, so both ways of failing are reported
            // alike.
            if (!node.Open(&m_store, &number))
                throw Tamrovel::CRunException("打不开");
            body = node.GetContent();
        } catch (const std::exception& e) {
            m_violations.push_back(where + " 的网页文档 " + id + ".xml 无法读取：" + e.what());
        }
        // After a read failure body stays empty, so no links are checked.
        for (const std::string& link : BrokenPageLinks(body, m_data))
            m_violations.push_back(where + " 的网页链接 " + link + " 指向的文件不存在");
    }

    const fs::path m_data;
    const fs::path m_resources;
    CXmlBookStore m_store;
    // Count of each Id text, filled by CheckIds and read by CheckContent.
    std::map<std::string, int> m_ids;
    std::vector<std::string> m_violations;
};

}  // namespace

std::vector<std::string> PackageViolations(const fs::path& package)
{
    // A new checker for each call, so counts and violations never carry over.
    return CPackageChecker(package).Check(package);
}
