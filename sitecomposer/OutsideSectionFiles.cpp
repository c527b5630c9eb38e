#include "sitecomposer/OutsideSectionFiles.h"

#include "coursestore/PageUtil.h"
#include "foundation/Exception.h"
#include "foundation/PageBound.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <strings.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

bool NameIs(const xmlChar* name, const char* wanted)
{
    return name && strcasecmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

std::string AttributeValue(xmlAttrPtr attribute)
{
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// An address of a file beside the page: no scheme, no address from the server's root, not the
// page's own anchor.
bool IsLocalReference(std::string_view address)
{
    const std::string trimmed = Trim(std::string(address));
    return !trimmed.empty() && trimmed[0] != '/' && trimmed[0] != '\\' && trimmed[0] != '#' &&
           LinkScheme(trimmed).empty();
}

void CollectReferences(xmlNodePtr node, PageReferences& references)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const bool navigation = NameIs(node->name, "a") || NameIs(node->name, "area");
        // An old page's player takes its film from a parameter.
        std::string parameter;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
            const xmlChar* name = attribute->name;
            if (NameIs(node->name, "param") && NameIs(name, "name"))
                parameter = ToLowerAscii(AttributeValue(attribute));
            std::string value;
            if (NameIs(name, "src") || NameIs(name, "background") || NameIs(name, "data") || NameIs(name, "lowsrc") ||
                (NameIs(name, "href") && NameIs(node->name, "link")))
                references.Embedded.push_back(AttributeValue(attribute));
            else if (NameIs(name, "href") && navigation)
                references.Linked.push_back(AttributeValue(attribute));
        }
        if (parameter == "movie" || parameter == "src" || parameter == "filename" || parameter == "url")
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                if (NameIs(attribute->name, "value"))
                    references.Embedded.push_back(AttributeValue(attribute));
        CollectReferences(node->children, references);
    }
}

// The regular file at relative below root, reached through no symbolic link.
bool IsPlainFileBelow(const fs::path& root, std::string_view relative)
{
    std::error_code ec;
    return !relative.empty() && fs::is_directory(fs::symlink_status(root, ec)) &&
           FirstLinkOnTheWay(root, relative).empty() &&
           fs::is_regular_file(fs::symlink_status(root / std::string(relative), ec));
}

// The reference of a page in folder (below the root, "" or ending in "/") as a path below the
// root; empty when it names none there (the page then goes without it).
std::string ResolveReference(const std::string& folder, std::string_view reference)
{
    std::string refusal;
    return AddressPath(reference, folder, refusal).value_or("");
}

}  // namespace

PageReferences ReadPageReferences(std::string_view html)
{
    PageReferences references;
    const int size = static_cast<int>(std::min<size_t>(html.size(), INT_MAX));
    htmlDocPtr document = htmlReadMemory(html.data(), size, nullptr, "UTF-8",
                                         HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                             HTML_PARSE_NOWARNING);
    if (!document)
        return references;
    CollectReferences(xmlDocGetRootElement(document), references);
    xmlFreeDoc(document);
    const auto keepLocal = [](std::vector<std::string>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const std::string& a) { return !IsLocalReference(a); }),
                   list.end());
    };
    keepLocal(references.Embedded);
    keepLocal(references.Linked);
    return references;
}

OutsideSectionFiles CollectOutsideSectionFiles(const fs::path& nodeResource, std::string_view storedPath)
{
    std::string path = ResolveRelativePath(storedPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.find('/');
    OutsideSectionFiles files;
    files.Root = nodeResource / path.substr(0, slash);
    files.Start = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (files.Start.empty() || !IsPlainFileBelow(files.Root, files.Start))
        throw CRunException("文件 " + (files.Root / files.Start).string() + " 不存在，或者不是普通文件");

    // Each file with whether the pages it links to go along: those of the section's page (and of
    // the frames it shows) do, those of a page it links to do not.
    std::map<std::string, bool> seen;
    std::deque<std::pair<std::string, bool>> pending{{files.Start, true}};
    while (!pending.empty()) {
        const auto [file, followLinks] = pending.front();
        pending.pop_front();
        const auto [entry, added] = seen.emplace(file, followLinks);
        if (added)
            files.Files.push_back(file);
        else if (entry->second || !followLinks)
            continue;
        entry->second = followLinks;
        if (!IsHtmlFile(file))
            continue;
        std::optional<std::string> bytes;
        try {
            bytes = File::ReadPageIfAny(files.Root / file);
        } catch (const CRunException&) {
            // A page too large to read goes along as a file, without what it names.
        }
        if (!bytes)
            continue;
        const PageReferences references = ReadPageReferences(PageTextToUtf8(*bytes, true));
        const std::string folder = file.find('/') == std::string::npos ? "" : file.substr(0, file.rfind('/') + 1);
        const auto add = [&](const std::string& reference, bool follow) {
            const std::string target = ResolveReference(folder, reference);
            if (!target.empty() && IsPlainFileBelow(files.Root, target))
                pending.emplace_back(target, follow);
        };
        for (const std::string& reference : references.Embedded)
            add(reference, followLinks);
        if (followLinks)
            for (const std::string& reference : references.Linked)
                add(reference, false);
    }
    return files;
}
