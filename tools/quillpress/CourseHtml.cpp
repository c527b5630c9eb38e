/*
 * Builds the course as one HTML page. ReadCourseSections flattens the section tree into a list in
 * depth-first order, with a depth for each section. MakeCourseHtml turns each entry into a heading
 * and, for a page section, adds the page's body. PageBody decodes a page file to UTF-8.
 * BodyWithPictures parses it with gumbo, finds the byte range of the body and rewrites picture
 * attributes in place, using the parser's offsets into the original text. PictureValue keeps each
 * picture path within the section folders and either embeds the picture as base64 data or links it
 * by its file address.
 */
#include "CourseHtml.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseTreeReader.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/PageUtil.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"

#include <gumbo.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace Tamrovel::Quillpress {

namespace {

// Headings are clamped to the six levels HTML has, so a section at depth 8 gets h6.
constexpr int DeepestHeading = 6;

// Standard base64 encoding. Each full three-byte group becomes four digits, and a remaining one or
// two bytes get two or one '=' pads. For example, 'M','a' (0x4D,0x61) gives v = 0x4D6100, so the
// digits are 19, 22 and 4, which encode as "TWE=".
std::string Base64(std::string_view bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Writing the test as i + 2 < size avoids computing size - 2, which would wrap around for
    // inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// The picture types a Word document holds; others are linked by their file address.
std::string PictureMimeType(const fs::path& file)
{
    static const std::map<std::string, std::string> types = {
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".gif", "image/gif"}, {".bmp", "image/bmp"},  {".svg", "image/svg+xml"},
    };
    // The extension is lowercased, so ".PNG" matches. A file with no extension finds nothing and
    // is linked instead of embedded.
    const auto found = types.find(ToLowerAscii(file.extension().string()));
    return found == types.end() ? std::string() : found->second;
}

// Visits elements in document order, each parent before its children. Nodes of any other type are
// skipped together with everything below them.
void Walk(const GumboNode* node, const std::function<void(const GumboNode*)>& visit)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return;
    if (node->type == GUMBO_NODE_ELEMENT)
        visit(node);
    const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                    : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        Walk(static_cast<const GumboNode*>(children.data[i]), visit);
}

// The new value of a picture attribute: the picture itself, its file address, or "" for a
// picture outside the section folders or missing. Addresses with a scheme stay as they are.
std::string PictureValue(const std::string& value, const fs::path& pageFolder, const fs::path& nodeResource,
                         std::vector<std::string>& warnings)
{
    const std::string trimmed = Trim(value);
    const size_t colon = trimmed.find(':');
    // A colon before the first slash marks a scheme such as http: or data:, and the value is then
    // kept as it is. With no slash, find returns npos, so any colon at all counts.
    if (trimmed.empty() || (colon != std::string::npos && colon < trimmed.find('/')))
        return value;
    // The query and fragment are cut off before percent-decoding, so "res/pic%20one.png?x" looks
    // up "res/pic one.png".
    const std::string path = DecodeUrl(trimmed.substr(0, trimmed.find_first_of("?#")), false);
    // A picture must lie in the section folders, as every path the course names.
    const fs::path relative = (pageFolder.lexically_relative(nodeResource) / path).lexically_normal();
    fs::path file;
    if (!path.empty() && path[0] != '/' && path.find('\0') == std::string::npos && !relative.empty() &&
        *relative.begin() != "..") {
        try {
            file = FindPathIgnoringCase(nodeResource, relative.generic_string());
        } catch (const std::exception&) {
            file.clear();
        }
    }
    if (file.empty() || !fs::is_regular_file(file)) {
        warnings.push_back("图片不在课程的节点文件夹中，未导出：" + value);
        return "";
    }
    const std::string type = PictureMimeType(file);
    // Types missing from the table are linked by their absolute file URL instead of being
    // embedded.
    if (type.empty())
        return PathToFileUrl(file.string());
    return "data:" + type + ";base64," + Base64(File::ReadWholeFile(file));
}

// Offset of the first byte of the element's start tag's end, or of its end tag; npos when the
// page does not hold that tag.
size_t TagEnd(const GumboStringPiece& tag, const std::string& page)
{
    // gumbo leaves original_tag empty for a tag it inferred. The offset is taken as the pointer's
    // distance from the start of page.
    return tag.length == 0 ? std::string::npos : static_cast<size_t>(tag.data - page.data()) + tag.length;
}
size_t TagStart(const GumboStringPiece& tag, const std::string& page)
{
    return tag.length == 0 ? std::string::npos : static_cast<size_t>(tag.data - page.data());
}

// The inside of the page's body with the picture attributes (img src, and background anywhere)
// rewritten in the page's own bytes. A section page is a whole document whose head (title, style
// sheets of the course) has no place in another page; a page without a body tag is taken from
// where its content starts.
std::string BodyWithPictures(const std::string& page, const fs::path& pageFolder, const fs::path& nodeResource,
                             std::vector<std::string>& warnings)
{
    struct Change {
        size_t start, length;
        std::string text;
    };
    std::vector<Change> changes;
    size_t bodyStart = 0, bodyEnd = page.size();
    // Parsing page's own buffer makes every original string piece point into page, so byte offsets
    // can be computed from it. The output must be destroyed only after the walk.
    GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    Walk(parsed->document, [&](const GumboNode* node) {
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_BODY) {
            const size_t open = TagEnd(element.original_tag, page);
            // Without a written body tag, the element's start position marks where its content
            // starts. That position is clamped to the page size.
            bodyStart = open != std::string::npos ? open
                                                  : std::min<size_t>(node->v.element.start_pos.offset, page.size());
            // The body ends at the earlier of the written </body> and </html>. For example, in
            // "<html><body><p>x</p></html>" it ends at </html>.
            bodyEnd = std::min(bodyEnd, TagStart(element.original_end_tag, page));
        } else if (element.tag == GUMBO_TAG_HTML) {
            bodyEnd = std::min(bodyEnd, TagStart(element.original_end_tag, page));
        }
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const bool picture = (element.tag == GUMBO_TAG_IMG && EqualsNoCase(attribute->name, "src")) ||
                                 EqualsNoCase(attribute->name, "background");
            const GumboStringPiece& original = attribute->original_value;
            // Attributes gumbo made up (no bytes of the page) have nothing to rewrite.
            if (!picture || original.data < page.data() || original.data + original.length > page.data() + page.size())
                continue;
            const std::string value = PictureValue(attribute->value, pageFolder, nodeResource, warnings);
            if (value == attribute->value)
                continue;
            // The replacement covers the whole original value, including its quotes, so
            // src='a.png' becomes src="...".
            changes.push_back(
                {static_cast<size_t>(original.data - page.data()), original.length, "\"" + EscapeHtml(value) + "\""});
        }
    });
    gumbo_destroy_output(&kGumboDefaultOptions, parsed);
    // This keeps the later substr valid when the end tag was found before the body's start.
    bodyEnd = std::max(bodyStart, bodyEnd);
    // Changes are applied from last to first, so replacing one value never moves the offsets of
    // the changes still to come.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.start > b.start; });
    std::string body = page.substr(0, bodyEnd);
    for (const Change& change : changes)
        if (change.start >= bodyStart && change.start + change.length <= bodyEnd)
            body.replace(change.start, change.length, change.text);
    return body.substr(bodyStart);
}

}  // namespace

// Walks the tree pre-order from the root inside one read transaction, so the root's children get
// depth 1 and their children depth 2.
std::vector<CourseSection> ReadCourseSections(CCourseTreeReader& reader, std::vector<std::string>& warnings)
{
    std::vector<CourseSection> sections;
    const CSqliteTransaction reading = reader.Reading();
    // The children lists lead only down from the root; the set still guards a damaged tree.
    std::set<int> seen;
    std::function<void(int, int)> add = [&](int parentId, int depth) {
        for (const CourseTreeRow& row : reader.GetChildren(parentId)) {
            // An id met a second time is skipped along with its subtree, so a cycle in a damaged
            // tree cannot recurse without end.
            if (!seen.insert(row.Id).second)
                continue;
            if (!row.TitleIsText)
                warnings.push_back("节点 " + std::to_string(row.Id) + " 的标题无法读出：" + row.Title);
            sections.push_back({row.Id, depth, row.Title, row.Type, row.PathIsNull ? std::string() : row.Path});
            // The recursive call is made only for a row with children, which saves an empty query
            // for each leaf.
            if (row.ChildCount > 0)
                add(row.Id, depth + 1);
        }
    };
    add(CBookDatabase::RootId, 1);
    return sections;
}

std::string PageBody(const fs::path& page, const fs::path& nodeResource, std::vector<std::string>& warnings)
{
    const std::string text = PageTextToUtf8(File::ReadWholeFile(page), true);
    // Picture paths are resolved against the folder of the page itself.
    return BodyWithPictures(text, page.parent_path(), nodeResource, warnings);
}

std::string MakeCourseHtml(std::string_view courseName, const std::vector<CourseSection>& sections,
                           const fs::path& nodeResource, std::vector<std::string>& warnings)
{
    // The charset declaration makes the reader of the page take the assembled text as UTF-8.
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>" +
                       EscapeHtml(courseName) + "</title>\n</head>\n<body>\n";
    for (const CourseSection& section : sections) {
        const std::string level = std::to_string(std::clamp(section.Depth, 1, DeepestHeading));
        html += "<h" + level + ">" + EscapeHtml(section.Title) + "</h" + level + ">\n";
        // Sections that are not pages, and pages without a path, keep only their heading.
        if (section.Type != NodeContentPage || section.Path.empty())
            continue;
        fs::path page;
        try {
            // A path that FindPathIgnoringCase refuses throws. Its message becomes a warning, and
            // the heading stays without a body.
            page = FindPathIgnoringCase(nodeResource, section.Path);
        } catch (const std::exception& refused) {
            warnings.push_back(refused.what());
            continue;
        }
        if (page.empty() || !fs::is_regular_file(page)) {
            warnings.push_back("找不到节点“" + section.Title + "”的页面：" + section.Path);
            continue;
        }
        html += "<div>\n" + PageBody(page, nodeResource, warnings) + "\n</div>\n";
    }
    return html + "</body>\n</html>\n";
}

}  // namespace Tamrovel::Quillpress
