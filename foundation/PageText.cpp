#include "foundation/PageText.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PageBound.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

bool HasUtf8Mark(std::string_view bytes)
{
    return bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
}

// Eight bytes at a time: most files the suite copies are looked at for this alone.
bool HasNonAscii(std::string_view bytes)
{
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080u)
            return true;
    }
    return std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Well-formed UTF-8 that a CP936 reading would change.
bool ReadsAsUtf8(std::string_view bytes)
{
    return HasNonAscii(bytes) && IsValidUtf8(bytes);
}

// What fs::path::extension gives for a file of that name.
std::string_view ExtensionOf(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 || name == ".." ? std::string_view() : name.substr(dot);
}

bool IsPageOrTextName(std::string_view name)
{
    const std::string_view extension = ExtensionOf(name);
    return EqualsNoCase(extension, ".htm") || EqualsNoCase(extension, ".html") || EqualsNoCase(extension, ".txt");
}

// A text file's words are no declaration: only a page declares.
bool IsPageName(std::string_view name)
{
    return !EqualsNoCase(ExtensionOf(name), ".txt");
}

// Where a page names its character set: the name's place in the text (size 0 when it names none).
struct CharsetDeclaration {
    size_t at = 0;
    size_t size = 0;
};

CharsetDeclaration FindCharsetDeclaration(std::string_view html)
{
    // Where a browser looks for it: the start of the page.
    const std::string lower = ToLowerAscii(html.substr(0, 4096));
    for (size_t pos = lower.find("charset"); pos != std::string::npos; pos = lower.find("charset", pos + 1)) {
        size_t at = pos + 7;
        while (at < lower.size() && (lower[at] == ' ' || lower[at] == '\t'))
            ++at;
        if (at >= lower.size() || lower[at] != '=')
            continue;
        ++at;
        while (at < lower.size() && (lower[at] == ' ' || lower[at] == '"' || lower[at] == '\''))
            ++at;
        size_t end = at;
        while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' ||
                                      lower[end] == '_' || lower[end] == '.' || lower[end] == ':'))
            ++end;
        if (end > at)
            return {at, end - at};
    }
    return {};
}

PageEncoding EncodingOfDeclared(std::string_view charset)
{
    if (IsUtf8Charset(charset))
        return PageEncoding::Utf8;
    return EqualsNoCase(charset, "gb18030") ? PageEncoding::Gb18030 : PageEncoding::Cp936;
}

// The text in UTF-8 behind the mark, a declaration of another character set naming utf-8.
std::string MarkedUtf8Page(std::string_view utf8)
{
    const CharsetDeclaration found = FindCharsetDeclaration(utf8);
    std::string text(utf8);
    if (found.size > 0 && !IsUtf8Charset(utf8.substr(found.at, found.size)))
        text.replace(found.at, found.size, "utf-8");
    return std::string(kUtf8Mark) + ToValidUtf8(text);
}

class CUtf8MarkPrefix : public File::CCopyPrefix {
public:
    bool Takes(std::string_view name) const override { return IsPageOrTextName(name); }
    std::string_view Prefix(std::string_view name, std::string_view bytes) const override
    {
        return NeedsUtf8Mark(bytes, IsPageName(name)) ? kUtf8Mark : std::string_view();
    }
};

// Marks the file (a regular one, as lstat found it) when WithUtf8Mark asks for it.
bool MarkFile(const fs::path& path, const struct stat& st)
{
    // A file beyond the bound of pages is never read whole: it stays as it is.
    if (!S_ISREG(st.st_mode) || !IsPageOrTextFile(path) || static_cast<std::uint64_t>(st.st_size) > kMaxPageBytes)
        return false;
    const std::optional<std::string> marked = WithUtf8Mark(File::ReadWholeFileOrThrow(path), !IsTextFile(path));
    if (!marked)
        return false;
    // A copy the suite made and can make again: readers see the old bytes or the new ones.
    File::CAtomicFile file(path, File::CAtomicFile::Flush::No);
    file.Write(*marked);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(file.Fd(), times) != 0)
        throw File::CFileException("无法写入文件 %s ！", path.c_str());
    file.KeepMode(st.st_mode & 07777);
    file.Commit();
    return true;
}

class CMarkVisitor : public File::IPathVisitor {
public:
    int Visit(const fs::path& path, const File::FindData* data) override
    {
        struct stat st {};
        if (!data || !data->isRegular || !IsPageOrTextFile(path))
            return 0;
        if (::lstat(path.c_str(), &st) != 0)
            throw File::CFileException("无法打开文件 %s ！", path.c_str());
        m_nMarked += MarkFile(path, st) ? 1 : 0;
        return 0;
    }
    size_t m_nMarked = 0;
};

}  // namespace

std::string DeclaredCharset(std::string_view html)
{
    const CharsetDeclaration found = FindCharsetDeclaration(html);
    return ToLowerAscii(html.substr(found.at, found.size));
}

bool IsGbCharset(std::string_view charset)
{
    const std::string name = ToLowerAscii(charset);
    return name == "gbk" || name == "gb2312" || name == "gb18030" || name == "cp936" || name == "x-gbk";
}

bool IsUtf8Charset(std::string_view charset)
{
    return EqualsNoCase(charset, "utf-8") || EqualsNoCase(charset, "utf8");
}

bool IsPageOrTextFile(const fs::path& path)
{
    return IsPageOrTextName(path.filename().native());
}

bool IsTextFile(const fs::path& path)
{
    return !IsPageName(path.filename().native());
}

// Cheapest test first: most pages are ASCII or marked.
bool NeedsUtf8Mark(std::string_view bytes, bool html)
{
    return !HasUtf8Mark(bytes) && ReadsAsUtf8(bytes) && !(html && !DeclaredCharset(bytes).empty());
}

PageEncoding PageBytesEncoding(std::string_view bytes, bool html)
{
    if (HasUtf8Mark(bytes))
        return PageEncoding::Utf8;
    if (html) {
        if (const std::string declared = DeclaredCharset(bytes); !declared.empty())
            return EncodingOfDeclared(declared);
    }
    return ReadsAsUtf8(bytes) ? PageEncoding::Utf8 : PageEncoding::Cp936;
}

std::string PageCharset(std::string_view bytes, bool html)
{
    switch (PageBytesEncoding(bytes, html)) {
    case PageEncoding::Utf8:
        return "utf-8";
    case PageEncoding::Gb18030:
        return "gb18030";
    case PageEncoding::Cp936:
        break;
    }
    const std::string declared = html ? DeclaredCharset(bytes) : std::string();
    return declared.empty() ? kDefaultPageCharset : declared;
}

std::string PageTextToUtf8(std::string_view bytes, bool html)
{
    switch (PageBytesEncoding(bytes, html)) {
    case PageEncoding::Utf8:
        if (HasUtf8Mark(bytes))
            bytes.remove_prefix(kUtf8Mark.size());
        return ToValidUtf8(bytes);
    case PageEncoding::Gb18030:
        return FromGb18030(bytes);
    case PageEncoding::Cp936:
        break;
    }
    return FromCp936(bytes);
}

std::string PageBytesFromUtf8(std::string_view utf8, PageEncoding undeclared)
{
    const CharsetDeclaration found = FindCharsetDeclaration(utf8);
    const std::string_view declared = utf8.substr(found.at, found.size);
    const PageEncoding wanted = declared.empty()        ? undeclared
                                : IsGbCharset(declared) ? EncodingOfDeclared(declared)
                                                        : PageEncoding::Utf8;
    // Written so when the bytes then read back so: a declaration can fall out of the place a
    // reader looks at, and CP936 bytes can look like UTF-8.
    if (wanted != PageEncoding::Utf8) {
        std::string bytes = wanted == PageEncoding::Gb18030 ? ToGb18030(utf8) : ToCp936CharRefs(utf8);
        if (PageBytesEncoding(bytes, true) == wanted)
            return bytes;
    }
    return MarkedUtf8Page(utf8);
}

std::optional<std::string> WithUtf8Mark(std::string_view bytes, bool html)
{
    if (!NeedsUtf8Mark(bytes, html))
        return std::nullopt;
    std::string marked;
    marked.reserve(kUtf8Mark.size() + bytes.size());
    marked += kUtf8Mark;
    marked += bytes;
    return marked;
}

namespace File {

size_t MarkUtf8Text(const fs::path& fileOrFolder)
{
    struct stat st {};
    if (::lstat(fileOrFolder.c_str(), &st) != 0)
        throw CFileException("无法打开文件 %s ！", fileOrFolder.c_str());
    if (!S_ISDIR(st.st_mode))
        return MarkFile(fileOrFolder, st) ? 1 : 0;
    CMarkVisitor visitor;
    WalkFolder(fileOrFolder, &visitor, nullptr, nullptr, true, nullptr, false);
    return visitor.m_nMarked;
}

const CCopyPrefix& Utf8MarkPrefix()
{
    static const CUtf8MarkPrefix prefix;
    return prefix;
}

}  // namespace File

}  // namespace Tamrovel
