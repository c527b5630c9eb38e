#include "bookstore/DomDocument.h"

#include "foundation/Exception.h"
#include "foundation/FileHandle.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <mutex>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// What a parse learns besides the document, kept in the parser's _private.
struct CParseState {
    bool documentType = false;
    // Asked every few thousand elements; the parse stops once it says so.
    const std::function<bool()>* cancelled = nullptr;
    unsigned elements = 0;
    bool stopped = false;
};

// A document type declaration is where entities are declared: the parse stops before its
// internal subset is read, so no entity is ever defined or expanded.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    static_cast<CParseState*>(parser->_private)->documentType = true;
    xmlStopParser(parser);
}

void StartElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                  const xmlChar** namespaceList, int attributes, int defaulted, const xmlChar** attributeList)
{
    xmlSAX2StartElementNs(context, name, prefix, uri, namespaces, namespaceList, attributes, defaulted, attributeList);
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto& state = *static_cast<CParseState*>(parser->_private);
    if (state.cancelled && ++state.elements % 4096 == 0 && (*state.cancelled)()) {
        state.stopped = true;
        xmlStopParser(parser);
    }
}

// What went wrong in a parse, told by libxml2 while it reads: the first error of the parser, and
// whether the text could not be decoded at all. Only its facts are kept (line, names, numbers,
// bytes): the messages say why in words of their own, never in libxml2's English.
struct CParseErrors {
    // The parser of the document itself.
    xmlParserCtxtPtr parser = nullptr;
    bool any = false;
    int code = 0;
    int line = 0;
    // The error's number (the depth limit, the line of an unmatched start tag) and names (the
    // start and the end tag of a mismatch), as libxml2 gives them.
    int number = 0;
    std::string first, second;
    // The bytes libxml2 names in a decoding error ("0xFF 0xFE"), empty when it names none.
    std::string bytes;
    // The parser stopped at its limit of nested elements (number).
    bool tooDeep = false;
    // Every parser error came at the end of the bytes, none of them a mismatched end tag.
    bool allAtEnd = true;
    bool encoderInUse = false;
    // A conversion from the declared encoding failed, and the bytes it names.
    bool conversionFailed = false;
    std::string conversionBytes;
};

// The bytes a libxml2 message names as "0x" and two hexadecimal digits, one space between.
std::string NamedBytes(const char* message)
{
    std::string bytes;
    for (const char* at = message ? std::strstr(message, "0x") : nullptr; at; at = std::strstr(at + 2, "0x")) {
        if (!std::isxdigit(static_cast<unsigned char>(at[2])) || !std::isxdigit(static_cast<unsigned char>(at[3])) ||
            std::isxdigit(static_cast<unsigned char>(at[4])))
            continue;
        bytes += (bytes.empty() ? "" : " ") + std::string(at, 4);
    }
    return bytes;
}

std::string TextOf(const char* text)
{
    return text ? text : "";
}

void NoteParseError(void* context, xmlErrorPtr error)
{
    auto& errors = *static_cast<CParseErrors*>(context);
    if (error->domain == XML_FROM_I18N || (error->domain == XML_FROM_IO && error->code == XML_IO_ENCODER)) {
        if (!errors.conversionFailed)
            errors.conversionBytes = NamedBytes(error->message);
        errors.conversionFailed = true;
        return;
    }
    if (error->domain != XML_FROM_PARSER)
        return;
    const auto* parser = static_cast<xmlParserCtxtPtr>(error->ctxt);
    const xmlParserInputPtr input = parser ? parser->input : nullptr;
    const bool unread = input && input->buf && input->buf->raw && xmlBufUse(input->buf->raw) > 0;
    if (!input || input->cur < input->end || unread || error->code == XML_ERR_TAG_NAME_MISMATCH)
        errors.allAtEnd = false;
    if (errors.any)
        return;
    errors.any = true;
    errors.code = error->code;
    // Inside an entity's text libxml2 counts the lines of that text; the line that tells the
    // reader where is the document's own, where the reference stands. (libxml2 reads an entity's
    // text with a parser of its own, or as an input above the document's.)
    const xmlParserCtxtPtr document = errors.parser;
    const bool inEntity = document && document->inputNr > 0 && (parser != document || document->inputNr > 1);
    errors.line = inEntity ? document->inputTab[0]->line : error->line;
    errors.number = error->int1;
    errors.first = TextOf(error->str1);
    errors.second = TextOf(error->str2);
    errors.bytes = NamedBytes(error->message);
    errors.tooDeep = error->code == XML_ERR_INTERNAL_ERROR && error->message && std::strstr(error->message, "depth");
    errors.encoderInUse = input && input->buf && input->buf->encoder;
}

// The encoding the declaration at the start of the bytes names; empty without one.
std::string DeclaredEncoding(std::string_view bytes)
{
    const std::string_view start = bytes.substr(0, std::min<size_t>(bytes.size(), 256));
    if (start.substr(0, 5) != "<?xml")
        return {};
    const size_t end = start.find("?>");
    const size_t name = start.substr(0, end).find("encoding");
    if (name == std::string_view::npos)
        return {};
    const size_t open = start.find_first_of("\"'", name);
    const size_t close = open == std::string_view::npos ? open : start.find(start[open], open + 1);
    if (close == std::string_view::npos || close > end)
        return {};
    return std::string(start.substr(open + 1, close - open - 1));
}

// Why the bytes are no document, in words, with the line and the bytes or names that show where.
std::string DescribeFailure(const CParseErrors& errors, std::string_view bytes)
{
    const std::string declared = DeclaredEncoding(bytes);
    const auto withDetail = [](const std::string& reason, const std::string& detail) {
        return detail.empty() ? reason : reason + "（" + detail + "）";
    };
    const bool notUtf8 = (errors.code == XML_ERR_INVALID_CHAR || errors.code == XML_ERR_INVALID_ENCODING) &&
                         !errors.encoderInUse && !IsValidUtf8(bytes);
    if (errors.conversionFailed || notUtf8) {
        const std::string reason = declared.empty() ? "文字不是 UTF-8 编码，而文件没有声明别的编码"
                                                    : "文字不是所声明的 " + declared + " 编码";
        const std::string named = errors.conversionFailed ? errors.conversionBytes : errors.bytes;
        std::string detail = errors.any ? FormatText("在第%d行", errors.line) : "";
        if (!named.empty())
            detail += (detail.empty() ? "" : "，") + std::string("字节 ") + named;
        return withDetail(reason, detail);
    }
    if (!errors.any)
        return "文档格式错误";
    switch (errors.code) {
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
        return "所声明的编码 " + declared + " 无法识别";
    case XML_ERR_DOCUMENT_EMPTY:
        if (errors.allAtEnd)
            return "没有文档元素";
        break;
    case XML_ERR_INTERNAL_ERROR:
        if (errors.tooDeep)
            return errors.number > 0 ? FormatText("层次太深，超过了 %d 层", errors.number) : "层次太深";
        break;
    case XML_ERR_TAG_NAME_MISMATCH:
        return withDetail(FormatText("第%d行格式错误", errors.line),
                          "结束标记 </" + errors.second + "> 与" +
                              (errors.number > 0 ? FormatText("第%d行的", errors.number) : std::string()) +
                              "开始标记 <" + errors.first + "> 不配对");
    case XML_ERR_INVALID_CHAR:
        return FormatText("第%d行含有 XML 文档中不允许的字符", errors.line);
    case XML_ERR_ENTITY_LOOP:
        return FormatText("第%d行的实体引用构成循环", errors.line);
    case XML_ERR_UNDECLARED_ENTITY:
        return withDetail(FormatText("第%d行引用了未声明的实体", errors.line),
                          errors.first.empty() ? "" : "&" + errors.first + ";");
    default:
        break;
    }
    if (errors.allAtEnd)
        return FormatText("文件不完整，在第%d行中断", errors.line);
    return FormatText("第%d行格式错误", errors.line);
}

// Parses the bytes; null with error set when they are no document the store accepts.
xmlDocPtr ParseDocument(std::string_view bytes, std::string& error, const std::function<bool()>& cancelled,
                        bool keepBlankText, bool documentTypeAllowed)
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
    CParseState state;
    if (cancelled)
        state.cancelled = &cancelled;
    parser->_private = &state;
    if (!documentTypeAllowed)
        parser->sax->internalSubset = RefuseDocumentType;
    parser->sax->startElementNs = StartElement;
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | (keepBlankText ? 0 : XML_PARSE_NOBLANKS) | XML_PARSE_NOERROR |
                                  XML_PARSE_NOWARNING);
    // The handler belongs to this thread: libxml2 keeps one per thread. Errors of the decoder come
    // here too, which libxml2 would otherwise print.
    CParseErrors errors;
    errors.parser = parser;
    const xmlStructuredErrorFunc previous = xmlStructuredError;
    void* previousContext = xmlStructuredErrorContext;
    xmlSetStructuredErrorFunc(&errors, NoteParseError);
    const int result = xmlParseDocument(parser);
    xmlSetStructuredErrorFunc(previousContext, previous);
    xmlDocPtr document = parser->myDoc;
    parser->myDoc = nullptr;
    if (state.stopped)
        error = "已取消";
    else if (state.documentType)
        error = "文档含有文档类型声明（DOCTYPE），为安全起见不予读取";
    else if (result != 0 || !parser->wellFormed || !document)
        error = DescribeFailure(errors, bytes);
    xmlFreeParserCtxt(parser);
    if (!error.empty() && document) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    if (state.stopped)
        throw CRunException("已取消");
    return document;
}

}  // namespace

CXmlLoadException::CXmlLoadException(const std::string& name, std::string reason)
    : COM::CCOMException(CDomDocument::LoadFailed, "无法载入XML文档 " + name + "：" + reason + "。"),
      m_reason(std::move(reason))
{
}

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
    xmlDocPtr document = ParseDocument(bytes, error, m_cancelled, m_bKeepBlankText, m_bDocumentTypeAllowed);
    CheckLoaded(document, error, name);
}

void CDomDocument::CheckLoaded(xmlDocPtr document, const std::string& error, const std::string& name)
{
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    if (!root) {
        if (document)
            xmlFreeDoc(document);
        throw CXmlLoadException(name, error.empty() ? "没有文档元素" : error);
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
