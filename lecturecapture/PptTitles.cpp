#include "lecturecapture/PptTitles.h"

#include "bookstore/DomDocument.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/ZipArchive.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace Tamrovel::Recorder {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFA;  // this and above end a sector chain

uint16_t Get16(std::string_view b, size_t at)
{
    return at + 2 <= b.size() ? static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8) : 0;
}

uint32_t Get32(std::string_view b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t(Get16(b, at)) | uint32_t(Get16(b, at + 2)) << 16 : 0;
}

// The streams of a compound file (the container of the older Office formats), by name.
class CCompoundFile {
public:
    explicit CCompoundFile(std::string_view file) : m_file(file)
    {
        static const char magic[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
        if (file.size() < 512 || std::memcmp(file.data(), magic, 8) != 0)
            return;
        const unsigned shift = Get16(file, 0x1E);
        if (shift < 9 || shift > 16)
            return;
        m_sectorSize = size_t(1) << shift;
        const unsigned miniShift = Get16(file, 0x20);
        m_miniSize = miniShift < 16 ? size_t(1) << miniShift : 64;
        m_miniCutoff = Get32(file, 0x38);
        // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain. A chain that comes
        // back to a sector, or more FAT sectors than the file has, mark a damaged file: read on, its
        // FAT would take memory and time many times the file's size. It has no streams then.
        const size_t sectorCount = file.size() / m_sectorSize;
        std::vector<uint32_t> fatSectors;
        for (size_t i = 0; i < 109; ++i)
            if (uint32_t s = Get32(file, 0x4C + 4 * i); s < kEndOfChain)
                fatSectors.push_back(s);
        std::set<uint32_t> walked;
        for (uint32_t difat = Get32(file, 0x44); difat < kEndOfChain;) {
            const std::string_view sector = Sector(difat);
            if (sector.empty())
                break;
            if (!walked.insert(difat).second)
                return;
            for (size_t i = 0; i + 4 < sector.size(); i += 4)
                if (uint32_t s = Get32(sector, i); s < kEndOfChain)
                    fatSectors.push_back(s);
            difat = Get32(sector, sector.size() - 4);
        }
        if (fatSectors.size() > sectorCount)
            return;
        for (uint32_t s : fatSectors) {
            const std::string_view sector = Sector(s);
            for (size_t i = 0; i + 4 <= sector.size(); i += 4)
                m_fat.push_back(Get32(sector, i));
        }
        m_directory = Chain(Get32(file, 0x30), m_fat, false);
        for (size_t at = 0; at + 128 <= m_directory.size(); at += 128)
            if (m_directory[at + 66] == 5)  // the root entry holds the mini stream
                m_miniStream = Chain(Get32(m_directory, at + 0x74), m_fat, false);
        const std::string miniFat = Chain(Get32(file, 0x3C), m_fat, false);
        for (size_t i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.push_back(Get32(miniFat, i));
    }

    std::optional<std::string> Stream(std::u16string_view name) const
    {
        for (size_t at = 0; at + 128 <= m_directory.size(); at += 128) {
            const size_t length = Get16(m_directory, at + 64);
            if (m_directory[at + 66] != 2 || length < 2 || length > 64 || (length - 2) / 2 != name.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i)
                same = Get16(m_directory, at + 2 * i) == name[i];
            if (!same)
                continue;
            const uint64_t size = Get32(m_directory, at + 0x78);
            const uint32_t start = Get32(m_directory, at + 0x74);
            std::string bytes = size < m_miniCutoff ? Chain(start, m_miniFat, true) : Chain(start, m_fat, false);
            if (bytes.size() < size)
                return std::nullopt;
            bytes.resize(size);
            return bytes;
        }
        return std::nullopt;
    }

private:
    std::string_view Sector(uint32_t n) const
    {
        const size_t at = (size_t(n) + 1) * m_sectorSize;
        return at + m_sectorSize <= m_file.size() ? m_file.substr(at, m_sectorSize) : std::string_view();
    }

    std::string Chain(uint32_t start, const std::vector<uint32_t>& table, bool mini) const
    {
        std::string out;
        const size_t unit = mini ? m_miniSize : m_sectorSize;
        // A chain never holds more links than its table: a loop ends there.
        for (size_t guard = 0; start < kEndOfChain && start < table.size() && guard <= table.size(); ++guard) {
            if (mini) {
                const size_t at = size_t(start) * unit;
                if (at + unit > m_miniStream.size())
                    break;
                out.append(m_miniStream, at, unit);
            } else {
                const std::string_view sector = Sector(start);
                if (sector.empty())
                    break;
                out.append(sector);
            }
            start = table[start];
        }
        return out;
    }

    std::string_view m_file;
    size_t m_sectorSize = 512;
    size_t m_miniSize = 64;
    uint64_t m_miniCutoff = 4096;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::string m_directory;
    std::string m_miniStream;
};

// Record types of the PowerPoint binary format.
enum : uint16_t {
    rtSlide = 0x03EE,
    rtSlidePersistAtom = 0x03F3,
    rtSlideShowSlideInfoAtom = 0x03F9,
    rtSlideListWithText = 0x0FF0,
    rtTextHeaderAtom = 0x0F9F,
    rtTextCharsAtom = 0x0FA0,
    rtTextBytesAtom = 0x0FA8,
    rtUserEditAtom = 0x0FF5,
    rtPersistDirectoryAtom = 0x1772,
};

struct Record {
    uint16_t instance = 0;
    uint16_t type = 0;
    bool container = false;
    size_t body = 0;  // offset of the record's data
    size_t end = 0;   // offset past it
};

std::optional<Record> RecordAt(std::string_view s, size_t at, size_t limit)
{
    if (at + 8 > limit)
        return std::nullopt;
    Record r;
    const uint16_t verInstance = Get16(s, at);
    r.instance = verInstance >> 4;
    r.container = (verInstance & 0xF) == 0xF;
    r.type = Get16(s, at + 2);
    r.body = at + 8;
    r.end = r.body + Get32(s, at + 4);
    if (r.end > limit || r.end < r.body)
        return std::nullopt;
    return r;
}

std::string TextOf(std::string_view s, const Record& r)
{
    std::string text;
    if (r.type == rtTextCharsAtom) {
        for (size_t i = r.body; i + 2 <= r.end; i += 2) {
            char32_t cp = Get16(s, i);
            if (cp >= 0xD800 && cp < 0xDC00 && i + 4 <= r.end) {
                const char32_t low = Get16(s, i + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            // Half of a pair whose other half is missing has no character of its own.
            if (cp >= 0xD800 && cp < 0xE000)
                cp = 0xFFFD;
            AppendUtf8(text, cp == '\r' || cp == 0x0B ? U'\n' : cp);
        }
    } else {
        for (size_t i = r.body; i < r.end; ++i) {
            const char32_t cp = uint8_t(s[i]);
            AppendUtf8(text, cp == '\r' || cp == 0x0B ? U'\n' : cp);
        }
    }
    return text;
}

bool IsTitleHeader(std::string_view s, const Record& r)
{
    const uint32_t kind = Get32(s, r.body);
    return r.type == rtTextHeaderAtom && (kind == 0 || kind == 6);  // title, centre title
}

// The first title text among the records of [from, to), containers searched in depth.
std::optional<std::string> FindTitle(std::string_view s, size_t from, size_t to, int depth = 0)
{
    bool afterTitleHeader = false;
    for (size_t at = from; depth < 32;) {
        const std::optional<Record> r = RecordAt(s, at, to);
        if (!r)
            break;
        if (r->container) {
            if (auto found = FindTitle(s, r->body, r->end, depth + 1))
                return found;
        } else if (afterTitleHeader && (r->type == rtTextCharsAtom || r->type == rtTextBytesAtom)) {
            return TextOf(s, *r);
        }
        if (!r->container && r->type == rtTextHeaderAtom)
            afterTitleHeader = IsTitleHeader(s, *r);
        at = r->end;
    }
    return std::nullopt;
}

// Where each persistent object of the document stands: the edits are walked from the newest, so
// the first offset found for an id is its current one.
struct PersistDirectory {
    std::map<uint32_t, uint32_t> offsets;
    uint32_t documentId = 0;

    std::optional<Record> RecordOf(std::string_view s, uint32_t id) const
    {
        const auto found = offsets.find(id);
        return found == offsets.end() ? std::nullopt : RecordAt(s, found->second, s.size());
    }
};

// The directory from the user edit the Current User stream names on; none when an edit or its
// directory is not where the chain says.
std::optional<PersistDirectory> ReadPersistDirectory(std::string_view s, uint32_t edit)
{
    PersistDirectory persist;
    for (size_t guard = 0; guard < 1000; ++guard) {
        const std::optional<Record> userEdit = RecordAt(s, edit, s.size());
        if (!userEdit || userEdit->type != rtUserEditAtom)
            return std::nullopt;
        if (guard == 0)
            persist.documentId = Get32(s, userEdit->body + 16);
        const std::optional<Record> dir = RecordAt(s, Get32(s, userEdit->body + 12), s.size());
        if (!dir || dir->type != rtPersistDirectoryAtom)
            return std::nullopt;
        for (size_t at = dir->body; at + 4 <= dir->end;) {
            const uint32_t head = Get32(s, at);
            const uint32_t first = head & 0xFFFFF, count = head >> 20;
            at += 4;
            for (uint32_t i = 0; i < count && at + 4 <= dir->end; ++i, at += 4)
                persist.offsets.emplace(first + i, Get32(s, at));
        }
        const uint32_t last = Get32(s, userEdit->body + 8);
        if (last == 0)
            break;
        edit = last;
    }
    return persist;
}

// A slide of the document's slide list: its persist id and the title PowerPoint keeps beside it
// (LibreOffice keeps none there: the title is then looked up in the slide's own drawing).
struct ListedSlide {
    uint32_t persistId = 0;
    std::optional<std::string> title;
};

// The slides of the document's slide list, in the show's order; none without a slide list.
std::optional<std::vector<ListedSlide>> ListSlides(std::string_view s, const Record& document)
{
    for (size_t at = document.body;;) {
        const std::optional<Record> r = RecordAt(s, at, document.end);
        if (!r)
            return std::nullopt;
        at = r->end;
        if (r->type != rtSlideListWithText || r->instance != 0)
            continue;
        std::vector<ListedSlide> slides;
        bool afterTitleHeader = false;
        for (size_t in = r->body;;) {
            const std::optional<Record> c = RecordAt(s, in, r->end);
            if (!c)
                break;
            in = c->end;
            if (c->type == rtSlidePersistAtom) {
                slides.push_back({Get32(s, c->body), std::nullopt});
                afterTitleHeader = false;
            } else if (c->type == rtTextHeaderAtom) {
                afterTitleHeader = IsTitleHeader(s, *c);
            } else if (afterTitleHeader && !slides.empty() && !slides.back().title &&
                       (c->type == rtTextCharsAtom || c->type == rtTextBytesAtom)) {
                slides.back().title = TextOf(s, *c);
            }
        }
        return slides;
    }
}

// Whether the slide's show information marks it hidden (fHidden, bit 2 of the flags after the
// slide time, the sound and the two effect bytes).
bool IsHiddenSlide(std::string_view s, const Record& slide)
{
    for (size_t at = slide.body;;) {
        const std::optional<Record> r = RecordAt(s, at, slide.end);
        if (!r)
            return false;
        if (r->type == rtSlideShowSlideInfoAtom)
            return r->end - r->body >= 12 && (Get16(s, r->body + 10) & 0x0004) != 0;
        at = r->end;
    }
}

// Office Open XML. Elements and attributes are known by their local names and namespaces, as the
// prefixes are the writer's choice; both the transitional and the strict namespaces count.
bool InSpace(const xmlNs* ns, std::string_view kind)
{
    if (!ns || !ns->href)
        return false;
    const std::string_view href = reinterpret_cast<const char*>(ns->href);
    return href.find(kind) != std::string_view::npos;
}

bool IsElement(xmlNodePtr node, const char* local, std::string_view kind)
{
    return node && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0 && InSpace(node->ns, kind);
}

constexpr std::string_view kPresentationMl = "/presentationml/";
constexpr std::string_view kDrawingMl = "/drawingml/";
constexpr std::string_view kPackageRelationships = "/package/2006/relationships";

xmlNodePtr ChildElement(xmlNodePtr parent, const char* local, std::string_view kind)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsElement(child, local, kind))
            return child;
    return nullptr;
}

// r:id, the relationship an element names.
std::string RelationshipId(xmlNodePtr element)
{
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), "id") != 0 || !InSpace(attr->ns, "relationships"))
            continue;
        xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
        std::string id = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return id;
    }
    return "";
}

std::string TextContent(xmlNodePtr element)
{
    std::string text;
    for (xmlNodePtr child = element->children; child; child = child->next)
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            text += reinterpret_cast<const char*>(child->content);
    return text;
}

struct Relationship {
    std::string type;
    std::string target;  // the part's name in the package, "" when outside it
};

// The part a relationship's target names, resolved from the folder of the part that holds the
// relationship ("/" starts at the package's root); "" when it leads out of the package. The name is
// only looked up among the archive's entries.
std::string ResolvePart(std::string_view sourceFolder, std::string_view target)
{
    std::vector<std::string> parts;
    const std::string path = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                      : std::string(sourceFolder) + std::string(target);
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                return "";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string name;
    for (const std::string& part : parts)
        name += (name.empty() ? "" : "/") + part;
    return name;
}

std::string PartFolder(std::string_view part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// "ppt/presentation.xml" has its relationships in "ppt/_rels/presentation.xml.rels".
std::string RelationshipsPart(std::string_view part)
{
    const std::string folder = PartFolder(part);
    return folder + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

// The parts of a presentation package, found by name as the package names them (letter case
// ignored, as part names are compared) and read within the zip reader's limits.
class CPresentationPackage {
public:
    explicit CPresentationPackage(std::string_view file) : m_zip(file)
    {
        for (const std::string& name : m_zip.Names())
            m_byName.emplace(ToLowerAscii(name), name);
    }

    // The parts' bytes by part name; throws CException when one is missing.
    std::map<std::string, std::string> Read(const std::vector<std::string>& parts) const
    {
        std::set<std::string> stored;
        for (const std::string& part : parts)
            stored.insert(StoredName(part));
        std::map<std::string, std::string> read = m_zip.Read(stored);
        std::map<std::string, std::string> bytes;
        for (const std::string& part : parts) {
            const auto found = read.find(StoredName(part));
            if (found == read.end())
                throw CRunException("演示文稿中缺少 " + part);
            bytes[part] = found->second;
        }
        return bytes;
    }

    // The part's document; throws CException when it is missing or no document.
    std::unique_ptr<CDomDocument> Load(const std::string& part) const { return Parse(Read({part}).at(part), part); }

    static std::unique_ptr<CDomDocument> Parse(const std::string& bytes, const std::string& part)
    {
        auto document = std::make_unique<CDomDocument>();
        document->LoadBytes(bytes, part);
        return document;
    }

    // The relationships of the part by their Id.
    std::map<std::string, Relationship> Relationships(const std::string& part) const
    {
        std::map<std::string, Relationship> byId;
        const std::unique_ptr<CDomDocument> rels = Load(RelationshipsPart(part));
        xmlNodePtr root = rels->GetRoot();
        if (!IsElement(root, "Relationships", kPackageRelationships))
            throw CRunException("演示文稿的关系列表无法识别");
        for (xmlNodePtr child = root->children; child; child = child->next) {
            if (!IsElement(child, "Relationship", kPackageRelationships))
                continue;
            Relationship relationship{GetAttributeText(child, "Type"), ""};
            if (GetAttributeText(child, "TargetMode") != "External")
                relationship.target = ResolvePart(PartFolder(part), GetAttributeText(child, "Target"));
            byId.emplace(GetAttributeText(child, "Id"), std::move(relationship));
        }
        return byId;
    }

private:
    const std::string& StoredName(const std::string& part) const
    {
        const auto found = m_byName.find(ToLowerAscii(part));
        if (found == m_byName.end())
            throw CRunException("演示文稿中缺少 " + part);
        return found->second;
    }

    File::CZipArchive m_zip;
    std::map<std::string, std::string> m_byName;
};

// The text of a shape's paragraphs, a line each; a:br breaks a line.
std::string ShapeText(xmlNodePtr shape)
{
    std::string text;
    xmlNodePtr body = ChildElement(shape, "txBody", kPresentationMl);
    bool first = true;
    for (xmlNodePtr paragraph = body ? body->children : nullptr; paragraph; paragraph = paragraph->next) {
        if (!IsElement(paragraph, "p", kDrawingMl))
            continue;
        if (!first)
            text += "\n";
        first = false;
        for (xmlNodePtr run = paragraph->children; run; run = run->next) {
            if (IsElement(run, "br", kDrawingMl))
                text += "\n";
            else if (IsElement(run, "r", kDrawingMl) || IsElement(run, "fld", kDrawingMl))
                if (xmlNodePtr t = ChildElement(run, "t", kDrawingMl))
                    text += TextContent(t);
        }
    }
    return text;
}

bool IsTitlePlaceholder(xmlNodePtr shape)
{
    xmlNodePtr properties = ChildElement(ChildElement(shape, "nvSpPr", kPresentationMl), "nvPr", kPresentationMl);
    xmlNodePtr placeholder = ChildElement(properties, "ph", kPresentationMl);
    if (!placeholder)
        return false;
    const std::string type = GetAttributeText(placeholder, "type");
    return type == "title" || type == "ctrTitle";
}

// The first title placeholder among the shapes below node, groups and alternative content searched.
xmlNodePtr FindTitleShape(xmlNodePtr node)
{
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (IsElement(child, "sp", kPresentationMl)) {
            if (IsTitlePlaceholder(child))
                return child;
        } else if (xmlNodePtr found = FindTitleShape(child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::vector<std::string>> ParsePptSlideTitles(std::string_view file)
{
    const CCompoundFile cfb(file);
    const std::optional<std::string> user = cfb.Stream(u"Current User");
    const std::optional<std::string> doc = cfb.Stream(u"PowerPoint Document");
    if (!user || !doc)
        return std::nullopt;
    const std::string_view s = *doc;
    const std::optional<PersistDirectory> persist = ReadPersistDirectory(s, Get32(*user, 16));
    if (!persist)
        return std::nullopt;
    const std::optional<Record> document = persist->RecordOf(s, persist->documentId);
    if (!document || !document->container)
        return std::nullopt;
    const std::optional<std::vector<ListedSlide>> listed = ListSlides(s, *document);
    if (!listed)
        return std::nullopt;
    std::vector<std::string> titles;
    for (const ListedSlide& entry : *listed) {
        std::optional<Record> slide = persist->RecordOf(s, entry.persistId);
        if (slide && slide->type != rtSlide)
            slide.reset();
        // A hidden slide is left out of the show, as its pages are.
        if (slide && IsHiddenSlide(s, *slide))
            continue;
        std::optional<std::string> title = entry.title;
        if (!title && slide)
            title = FindTitle(s, slide->body, slide->end);
        titles.push_back(title.value_or(""));
    }
    return titles;
}

std::optional<std::vector<std::string>> ParsePptxSlideTitles(std::string_view file)
{
    try {
        const CPresentationPackage package(file);
        std::string presentationPart;
        for (const auto& [id, relationship] : package.Relationships(""))
            if (relationship.type.ends_with("/officeDocument") && !relationship.target.empty())
                presentationPart = relationship.target;
        if (presentationPart.empty())
            return std::nullopt;
        const std::unique_ptr<CDomDocument> presentation = package.Load(presentationPart);
        if (!IsElement(presentation->GetRoot(), "presentation", kPresentationMl))
            return std::nullopt;
        const std::map<std::string, Relationship> relationships = package.Relationships(presentationPart);
        // The show's order is the slide list's, whatever the parts are called.
        std::vector<std::string> slideParts;
        xmlNodePtr list = ChildElement(presentation->GetRoot(), "sldIdLst", kPresentationMl);
        for (xmlNodePtr slide = list ? list->children : nullptr; slide; slide = slide->next) {
            if (!IsElement(slide, "sldId", kPresentationMl))
                continue;
            const auto found = relationships.find(RelationshipId(slide));
            if (found == relationships.end() || !found->second.type.ends_with("/slide") || found->second.target.empty())
                return std::nullopt;
            slideParts.push_back(found->second.target);
        }
        // Read in one pass over the archive, parsed one at a time.
        const std::map<std::string, std::string> slides = package.Read(slideParts);
        std::vector<std::string> titles;
        for (const std::string& part : slideParts) {
            const std::unique_ptr<CDomDocument> slide = CPresentationPackage::Parse(slides.at(part), part);
            xmlNodePtr root = slide->GetRoot();
            if (!IsElement(root, "sld", kPresentationMl))
                return std::nullopt;
            // A hidden slide is left out of the show, as its pages are.
            const std::string show = GetAttributeText(root, "show");
            if (show == "0" || show == "false")
                continue;
            xmlNodePtr tree = ChildElement(ChildElement(root, "cSld", kPresentationMl), "spTree", kPresentationMl);
            xmlNodePtr title = tree ? FindTitleShape(tree) : nullptr;
            titles.push_back(title ? Trim(ShapeText(title)) : std::string());
        }
        return titles;
    } catch (const CException&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> ParseSlideFileTitles(std::string_view file)
{
    if (file.substr(0, 4) == std::string_view("PK\x03\x04", 4))
        return ParsePptxSlideTitles(file);
    return ParsePptSlideTitles(file);
}

std::optional<std::vector<std::string>> ReadPptSlideTitles(const std::filesystem::path& path)
{
    const std::string file = File::ReadWholeFile(path);
    return ParseSlideFileTitles(file);
}

}  // namespace Tamrovel::Recorder
