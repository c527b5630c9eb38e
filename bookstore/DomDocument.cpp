#include "bookstore/DomDocument.h"

#include "foundation/Exception.h"
#include "foundation/FileHandle.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// A document type declaration is where entities are declared: the parse stops before its
// internal subset is read, so no entity is ever defined or expanded.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

std::string LastErrorText(xmlParserCtxtPtr parser)
{
    const xmlError* error = xmlCtxtGetLastError(parser);
    if (!error || !error->message)
        return "文档格式错误";
    return FormatText("第%d行：%s", error->line, Trim(SplitLines(error->message).front()).c_str());
}

// Parses the bytes; null with error set when they are no document the store accepts.
xmlDocPtr ParseDocument(std::string_view bytes, std::string& error)
{
    InitXmlLibrary();
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "文件太大";
        return nullptr;
    }
    xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
    if (!parser) {
        error = bytes.empty() ? "文件是空的" : "内存不足";
        return nullptr;
    }
    bool documentType = false;
    parser->_private = &documentType;
    parser->sax->internalSubset = RefuseDocumentType;
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const int result = xmlParseDocument(parser);
    xmlDocPtr document = parser->myDoc;
    parser->myDoc = nullptr;
    if (documentType)
        error = "文档含有文档类型声明（DOCTYPE），为安全起见不予读取";
    else if (result != 0 || !parser->wellFormed || !document)
        error = LastErrorText(parser);
    xmlFreeParserCtxt(parser);
    if (!error.empty() && document) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    return document;
}

}  // namespace

void InitXmlLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlAddEncodingAlias("CP936", "GB2312");
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

CDomDocument::CDomDocument()
{
    InitXmlLibrary();
}

CDomDocument::~CDomDocument()
{
    if (m_pDocument)
        xmlFreeDoc(m_pDocument);
}

void CDomDocument::Load(const fs::path& path)
{
    if (!File::IsFile(path))
        throw COM::CCOMException(LoadFailed, "无法载入XML文档 " + path.string() + "：文件不存在。");
    LoadBytes(File::ReadWholeFile(path), path.string());
}

void CDomDocument::LoadBytes(std::string_view bytes, const std::string& name)
{
    std::string error;
    xmlDocPtr document = ParseDocument(bytes, error);
    CheckLoaded(document, error, name);
}

void CDomDocument::CheckLoaded(xmlDocPtr document, const std::string& error, const std::string& name)
{
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    if (!root) {
        if (document)
            xmlFreeDoc(document);
        throw COM::CCOMException(LoadFailed,
                                 "无法载入XML文档 " + name + "：" + (error.empty() ? "没有文档元素" : error) + "。");
    }
    if (m_pDocument)
        xmlFreeDoc(m_pDocument);
    m_pDocument = document;
    m_pRoot = root;
}

namespace {

// The document written in the encoding; dumped is false when libxml2 cannot write it.
std::string DumpDocument(xmlDocPtr document, const char* encoding, bool indent, bool& dumped)
{
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(document, &text, &size, encoding, indent ? 1 : 0);
    dumped = text != nullptr;
    if (!text)
        return {};
    std::string bytes(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    xmlFree(text);
    return bytes;
}

// A reader learns a document's encoding from its first bytes. Some encodings (UTF-7, HZ) write even
// the declaration in a form no reader recognises, so the document would not read back.
bool ReadersRecogniseStart(const std::string& bytes)
{
    return bytes.size() >= 4 &&
           xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), 4) != XML_CHAR_ENCODING_NONE;
}

}  // namespace

std::string CDomDocument::SaveToBytes(bool indent) const
{
    if (!m_pDocument)
        throw COM::CCOMException(LoadFailed, "没有可保存的XML文档。");
    const char* encoding = m_pDocument->encoding ? reinterpret_cast<const char*>(m_pDocument->encoding) : "UTF-8";
    bool dumped = false;
    std::string bytes = DumpDocument(m_pDocument, encoding, indent, dumped);
    if (dumped && !ReadersRecogniseStart(bytes))
        bytes = DumpDocument(m_pDocument, "UTF-8", indent, dumped);
    if (!dumped)
        throw COM::CCOMException(LoadFailed, FormatText("无法以 %s 编码保存XML文档。", encoding));
    return bytes;
}

void CDomDocument::Save(const fs::path& path, File::CAtomicFile::Flush flush, bool inPlace) const
{
    SaveBytes(path, SaveToBytes(m_bIndent), flush, inPlace);
}

void CDomDocument::SaveBytes(const fs::path& path, const std::string& bytes, File::CAtomicFile::Flush flush, bool inPlace)
{
    if (!inPlace) {
        if (!File::IsFolder(path.parent_path()))
            File::CreateFolderPath(path.parent_path());
        File::WriteWholeFile(path, bytes, flush);
        return;
    }
    // The folder is mostly there: it is made only when the file cannot be opened for its lack. The
    // bytes go in one write, without a stream's buffer: a package writes thousands of these.
    const auto open = [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); };
    File::CFileHandle file(open());
    if (!file.IsOpen() && errno == ENOENT && !File::IsFolder(path.parent_path())) {
        File::CreateFolderPath(path.parent_path());
        file.Reset(open());
    }
    bool written = file.IsOpen();
    for (std::string_view left = bytes; written && !left.empty();) {
        const ssize_t done = ::write(file.Get(), left.data(), left.size());
        if (done < 0 && errno == EINTR)
            continue;
        written = done > 0;
        if (written)
            left.remove_prefix(static_cast<size_t>(done));
    }
    if (!file.Close() || !written)
        throw File::CFileException("无法写入文件 %s ！", path.c_str());
}

bool IsBlankText(xmlNodePtr node)
{
    if (node->type != XML_TEXT_NODE)
        return false;
    for (const xmlChar* c = node->content; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    }
    return true;
}

xmlNodePtr FirstChildElement(xmlNodePtr parent, const char* name)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            (!name || xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0))
            return child;
    }
    return nullptr;
}

const char* AttributeText(xmlNodePtr element, const char* name)
{
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        if (xmlStrcmp(attr->name, reinterpret_cast<const xmlChar*>(name)) != 0)
            continue;
        if (!attr->children)
            return "";
        if (attr->children->next || attr->children->type != XML_TEXT_NODE)
            return nullptr;  // not a plain value; GetAttributeText reads it
        return attr->children->content ? reinterpret_cast<const char*>(attr->children->content) : "";
    }
    return nullptr;
}

std::string GetAttributeText(xmlNodePtr element, const char* name, const std::string& def)
{
    xmlChar* value = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return def;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

void SetAttributeText(xmlNodePtr element, const char* name, const std::string& value)
{
    if (!xmlSetProp(element, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str())))
        throw COM::CCOMException(static_cast<long>(0x8007000EL), FormatText("无法写入XML属性 %s。", name));
}
