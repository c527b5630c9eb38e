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
    const size_t start = negative && !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start &&
           std::all_of(text.begin() + static_cast<long>(start), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The file a path inside a resource folder names, when it is a regular file there.
bool NamesFileInside(const fs::path& folder, std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    try {
        const fs::path file = Tamrovel::ConfinePath(folder, path);
        std::error_code ec;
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
    for (size_t at = body.find(prefix); at != std::string::npos; at = body.find(prefix, at + 1)) {
        const size_t end = body.find_first_of("\"'?# )>", at);
        std::string link = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        link = Tamrovel::DecodeUrlStrict(link).value_or(link);
        const fs::path file = (dataFolder / link).lexically_normal();
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(file, ec)))
            broken.push_back(link);
    }
    return broken;
}

// How many nodes carry each Id; Id 0 on other than one node, and any other Id that repeats, are
// violations.
std::map<std::string, int> CountIds(const std::vector<xmlNodePtr>& nodes, std::vector<std::string>& violations)
{
    std::map<std::string, int> ids;
    for (xmlNodePtr element : nodes)
        ++ids[GetAttributeText(element, "Id", "(none)")];
    if (ids["0"] != 1)
        violations.push_back("Id 为 0 的节点有 " + std::to_string(ids["0"]) + " 个");
    for (const auto& [id, count] : ids)
        if (count > 1 && id != "0")
            violations.push_back("Id " + id + " 出现了 " + std::to_string(count) + " 次");
    return ids;
}

}  // namespace

std::vector<std::string> PackageViolations(const fs::path& package)
{
    std::vector<std::string> violations;
    const fs::path data = package / "Data" / "DataBase" / "Book";
    const fs::path resources = package / "Data" / "Courseware" / "Book";
    std::error_code ec;
    for (fs::recursive_directory_iterator it(package, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_symlink())
            violations.push_back("符号链接 " + it->path().string());

    CXmlBookStore store;
    try {
        store.Open(data, resources);
    } catch (const std::exception& e) {
        violations.push_back(std::string("节点列表无法读取：") + e.what());
        return violations;
    }
    const std::vector<xmlNodePtr> nodes = store.SelectNodes([](xmlNodePtr) { return true; });
    const std::map<std::string, int> ids = CountIds(nodes, violations);

    for (xmlNodePtr element : nodes) {
        const std::string id = GetAttributeText(element, "Id", "");
        const std::string where = "节点 " + id + "（" + GetAttributeText(element, "Title", "") + "）";
        if (!IsNumber(id, true)) {
            violations.push_back(where + " 的 Id 不是数字");
            continue;
        }
        if (id == "0" || GetAttributeText(element, "SystemNode", "0") != "0")
            continue;
        if (!AttributeText(element, "Title"))
            violations.push_back(where + " 没有 Title");
        if (!IsNumber(GetAttributeText(element, "TimeLastModified", "")))
            violations.push_back(where + " 的 TimeLastModified 不是时间");
        const char* type = AttributeText(element, "ContentType");
        const std::string content = GetAttributeText(element, "Content", "");
        const std::string size = GetAttributeText(element, "ContentSize", "");
        const fs::path folder = resources / id;
        if (!type) {
            if (AttributeText(element, "Content") || AttributeText(element, "ContentSize"))
                violations.push_back(where + " 没有 ContentType，却有 Content 或 ContentSize");
            continue;
        }
        const std::string kind = type;
        if (kind != "3" && kind != "6" &&
            (size.empty() || size[0] == '-' || !std::isdigit(static_cast<unsigned char>(size[0]))))
            violations.push_back(where + " 的 ContentSize 是 " + size);
        if (kind == "0") {
            if (AttributeText(element, "Content"))
                violations.push_back(where + " 是网页，却有 Content");
            const long number = std::stol(id);
            CBookNode node;
            std::string body;
            try {
                if (!node.Open(&store, &number))
                    throw Tamrovel::CRunException("打不开");
                body = node.GetContent();
            } catch (const std::exception& e) {
                violations.push_back(where + " 的网页文档 " + id + ".xml 无法读取：" + e.what());
            }
            for (const std::string& link : BrokenPageLinks(body, data))
                violations.push_back(where + " 的网页链接 " + link + " 指向的文件不存在");
        } else if (kind == "1" || kind == "4") {
            if (!NamesFileInside(folder, content))
                violations.push_back(where + " 的 Content “" + content + "” 不是它的资源文件夹中的文件");
        } else if (kind == "3") {
            if (content.empty() || !Tamrovel::IsAllowedOutsideLink(content))
                violations.push_back(where + " 的地址 “" + content + "” 不是网页地址");
        } else if (kind == "6") {
            const std::string target = GetAttributeText(element, "ContentNodeId", "");
            if (!IsNumber(target) || target == "0" || ids.count(target) == 0)
                violations.push_back(where + " 的 ContentNodeId “" + target + "” 不是包中的节点");
            else if (!content.empty() && !NamesFileInside(resources / target, content))
                violations.push_back(where + " 的 Content “" + content + "” 不在目标节点的资源文件夹中");
        } else {
            violations.push_back(where + " 的 ContentType 是 " + kind);
        }
    }
    return violations;
}
