/*
 * Reads and writes INI files stored in CP936 by loading the whole file into a list of lines, each
 * keeping its raw bytes and line end, so untouched lines are saved back exactly as read. Every
 * read method loads the file anew and matches names with EqualsNoCase, taking the first matching
 * section and key. Writes first check and convert every name and value, then, under one
 * process-wide mutex, load the file, change lines in place and save the whole document through
 * WriteWholeFile. A missing file reads as empty, so a write to it creates the file.
 */
#include "foundation/IniFile.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

// Other covers blank lines, comments and lines without '='; they are kept only so they can be
// written back.
enum class LineKind { Other, Section, Key };

// raw is what Save writes, and name and value are parsed from it, so a changed line is rebuilt
// through MakeLine rather than edited field by field.
struct IniLine {
    std::string raw;  // CP936 bytes without the line end
    std::string end;  // "\r\n", "\n" or "" for a last line without one
    LineKind kind = LineKind::Other;
    std::string name;   // section or key name, UTF-8
    std::string value;  // key value, UTF-8, trimmed and unquoted
};

// Duplicate headers are kept. Lookups see only the first one, and a section ends at the next
// header of any name, so keys under a later header with the same name are never found.
struct IniDocument {
    std::vector<IniLine> lines;

    // Index of the first section header with that name, or npos.
    size_t FindSection(std::string_view section) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == LineKind::Section && EqualsNoCase(lines[i].name, section))
                return i;
        return npos;
    }
    // One past the last line of the section starting at header.
    size_t SectionEnd(size_t header) const
    {
        size_t i = header + 1;
        // The last section runs to the end of the file: headers at 0 and 5 in 8 lines give ends 5
        // and 8.
        while (i < lines.size() && lines[i].kind != LineKind::Section)
            ++i;
        return i;
    }
    size_t FindKey(size_t header, std::string_view key) const
    {
        // Keys above the first header belong to no section, and no lookup reaches them.
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
            if (lines[i].kind == LineKind::Key && EqualsNoCase(lines[i].name, key))
                return i;
        return npos;
    }

    // The "not found" result of FindSection and FindKey; callers test for it before indexing
    // lines.
    static constexpr size_t npos = static_cast<size_t>(-1);
};

std::string Unquote(std::string value)
{
    // Quotes come off only when both ends carry the same mark: 'a' gives a, "a' stays as it is,
    // and a single quote character alone stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

void ParseLine(IniLine& line)
{
    // Decoding and trimming come first, so an indented "  ;x" is still a comment and an indented
    // header is still a header.
    std::string text = Trim(FromCp936(line.raw));
    if (text.empty() || text[0] == ';' || text[0] == '#')
        return;
    if (text[0] == '[') {
        size_t close = text.find(']');
        line.kind = LineKind::Section;
        // Without ']' the name runs to the end, so "[abc" names section abc; text after ']' is
        // dropped, so "[a]x" names a.
        line.name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return;
    }
    // The first '=' splits the line, so "a=b=c" gives key a with value b=c.
    size_t eq = text.find('=');
    if (eq == std::string::npos)
        return;
    line.kind = LineKind::Key;
    line.name = Trim(text.substr(0, eq));
    line.value = Unquote(Trim(text.substr(eq + 1)));
}

// The file's bytes; nullopt when it does not exist. Other read failures throw.
std::optional<std::string> ReadBytes(const fs::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file and a missing directory on the path both mean "no file" rather than an error.
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw File::CFileException("无法读取文件 %s ！", path.c_str());
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved before close, which may change it.
            int error = errno;
            ::close(fd);
            throw File::CFileException(std::error_code(error, std::generic_category()), "无法读取文件 %s ！",
                                       path.c_str());
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Lines are split at '\n' only. A '\r' marks CRLF only when a '\n' follows, so a last line "x\r"
// keeps its '\r' in raw and is written back unchanged. A file ending in '\n' yields no empty last
// line.
IniDocument Parse(const std::string& bytes)
{
    IniDocument doc;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        IniLine line;
        if (lf == std::string::npos) {
            line.raw = bytes.substr(start);
            start = bytes.size();
        } else {
            line.raw = bytes.substr(start, lf - start);
            line.end = "\n";
            start = lf + 1;
        }
        if (!line.end.empty() && !line.raw.empty() && line.raw.back() == '\r') {
            line.raw.pop_back();
            line.end = "\r\n";
        }
        ParseLine(line);
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

IniDocument Load(const fs::path& path)
{
    std::optional<std::string> bytes = ReadBytes(path);
    // An empty document makes readers return their defaults and makes a write produce a file
    // holding only what it adds.
    return bytes ? Parse(*bytes) : IniDocument{};
}

void Save(const fs::path& path, const IniDocument& doc)
{
    std::string bytes;
    for (const IniLine& line : doc.lines)
        bytes += line.raw + line.end;
    File::WriteWholeFile(path, bytes);
}

IniLine MakeLine(std::string raw)
{
    IniLine line;
    line.raw = std::move(raw);
    // New lines always end in CRLF, whatever line ends the rest of the file uses.
    line.end = "\r\n";
    ParseLine(line);
    return line;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Reading trims names, so a name with blanks at either end would never be found again: each write
// would add another line or section.
bool HasOuterBlanks(std::string_view name)
{
    // " a" trims to 1 byte against 2, so it counts as having outer blanks.
    return Trim(name).size() != name.size();
}

void CheckSection(std::string_view section)
{
    // A ']' would end the header early when read back: "[a]b]" would read as section a.
    if (section.empty() || HasOuterBlanks(section) || HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw CRunException("INI 节名“" + std::string(section) + "”无效，无法写入。");
}

void CheckKey(std::string_view key)
{
    // A key that starts like a section header or a comment would not read back as a key.
    if (key.empty() || HasOuterBlanks(key) || key.front() == '[' || key.front() == ';' || key.front() == '#' ||
        HasLineBreak(key) || key.find('=') != std::string_view::npos)
        throw CRunException("INI 键名“" + std::string(key) + "”无效，无法写入。");
}

// Names of the lines of one kind in [begin, end), each once (the first spelling), in file order.
std::vector<std::string> DistinctNames(const IniDocument& doc, size_t begin, size_t end, LineKind kind)
{
    std::vector<std::string> names;
    // seen holds lower-cased names, so "Main" and "MAIN" count once and the first spelling is the
    // one returned.
    std::unordered_set<std::string> seen;
    for (size_t i = begin; i < end; ++i)
        if (doc.lines[i].kind == kind && seen.insert(ToLowerAscii(doc.lines[i].name)).second)
            names.push_back(doc.lines[i].name);
    return names;
}

// Read-modify-write of one file at a time inside the process.
std::mutex& WriteMutex()
{
    // A function-local static is built once even with concurrent first calls. It orders writers
    // within this process only.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::string CIniFile::GetIniValue(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    IniDocument doc = Load(m_szFileName);
    size_t header = doc.FindSection(section);
    size_t at = header == IniDocument::npos ? IniDocument::npos : doc.FindKey(header, key);
    if (at == IniDocument::npos) {
        std::string value(defaultValue);
        // A found value is already trimmed by ParseLine; the default gets only trailing blanks and
        // tabs removed, so "x  " returns "x".
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        return value;
    }
    return doc.lines[at].value;
}

long CIniFile::GetIniInt(std::string_view section, std::string_view key, long defaultValue) const
{
    // Without this check a missing key would reach LeadingLong as an empty string instead of
    // returning defaultValue. The file is loaded twice, once here and once in GetIniValue.
    if (!HasKey(section, key))
        return defaultValue;
    return LeadingLong(GetIniValue(section, key));
}

bool CIniFile::HasKey(std::string_view section, std::string_view key) const
{
    IniDocument doc = Load(m_szFileName);
    size_t header = doc.FindSection(section);
    return header != IniDocument::npos && doc.FindKey(header, key) != IniDocument::npos;
}

std::vector<std::string> CIniFile::GetSectionNames() const
{
    const IniDocument doc = Load(m_szFileName);
    return DistinctNames(doc, 0, doc.lines.size(), LineKind::Section);
}

std::vector<std::string> CIniFile::GetKeyNames(std::string_view section) const
{
    const IniDocument doc = Load(m_szFileName);
    const size_t header = doc.FindSection(section);
    if (header == IniDocument::npos)
        return {};
    return DistinctNames(doc, header + 1, doc.SectionEnd(header), LineKind::Key);
}

namespace {

// Sets the key in the document (names and value in CP936, checked): its line is rewritten, or
// added at the end of its section, or the section is added at the end.
void SetValue(IniDocument& doc, std::string_view section, std::string_view key, const std::string& cpSection,
              const std::string& cpKey, const std::string& cpValue)
{
    size_t header = doc.FindSection(section);
    if (header == IniDocument::npos) {
        // A last line without an end gets one so the new header starts its own line, and a blank
        // line separates the new section from any non-blank text above it.
        if (!doc.lines.empty()) {
            if (doc.lines.back().end.empty())
                doc.lines.back().end = "\r\n";
            if (!Trim(doc.lines.back().raw).empty())
                doc.lines.push_back(MakeLine(""));
        }
        doc.lines.push_back(MakeLine("[" + cpSection + "]"));
        doc.lines.push_back(MakeLine(cpKey + "=" + cpValue));
    } else if (size_t at = doc.FindKey(header, key); at != IniDocument::npos) {
        IniLine& line = doc.lines[at];
        // The key keeps its spelling and indentation as the file has them.
        std::string rawKey = line.raw.substr(0, line.raw.find('='));
        while (!rawKey.empty() && (rawKey.back() == ' ' || rawKey.back() == '\t'))
            rawKey.pop_back();
        line = MakeLine(rawKey + "=" + cpValue);
    } else {
        size_t insertAt = header + 1;
        // The key goes after the section's last non-blank line, comments included, so blank lines
        // before the next header stay below it; in an empty section it goes right after the
        // header.
        for (size_t i = header + 1, end = doc.SectionEnd(header); i < end; ++i)
            if (!Trim(doc.lines[i].raw).empty())
                insertAt = i + 1;
        // Only the file's last line can lack an end; without one there, the new key would be
        // joined onto it.
        if (doc.lines[insertAt - 1].end.empty())
            doc.lines[insertAt - 1].end = "\r\n";
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), MakeLine(cpKey + "=" + cpValue));
    }
}

}  // namespace

void CIniFile::WriteIniValue(std::string_view section, std::string_view key, std::string_view value) const
{
    WriteIniValues({{section, key, value}});
}

void CIniFile::WriteIniValues(const std::vector<IniValue>& values) const
{
    struct Converted {
        std::string section, key, value;
    };
    std::vector<Converted> converted;
    // Every entry is checked and converted before the lock and the load, so one bad entry throws
    // with nothing written.
    for (const IniValue& value : values) {
        CheckSection(value.section);
        CheckKey(value.key);
        if (HasLineBreak(value.value))
            throw CRunException("INI 值“" + std::string(value.value) + "”含有换行符，无法写入。");
        converted.push_back({ToCp936(value.section), ToCp936(value.key), ToCp936(value.value)});
    }
    // The lock spans load, change and save so that two writers in this process cannot lose each
    // other's changes.
    std::lock_guard lock(WriteMutex());
    IniDocument doc = Load(m_szFileName);
    for (size_t i = 0; i < values.size(); ++i)
        SetValue(doc, values[i].section, values[i].key, converted[i].section, converted[i].key, converted[i].value);
    Save(m_szFileName, doc);
}

void CIniFile::WriteIniInt(std::string_view section, std::string_view key, long value) const
{
    WriteIniValue(section, key, LongToString(value));
}

void CIniFile::DeleteIniKey(std::string_view section, std::string_view key) const
{
    std::lock_guard lock(WriteMutex());
    IniDocument doc = Load(m_szFileName);
    size_t header = doc.FindSection(section);
    size_t at = header == IniDocument::npos ? IniDocument::npos : doc.FindKey(header, key);
    // When nothing matches, nothing is saved, so a missing file is not created. Only the first
    // matching line goes; a duplicate later in the section then becomes the one found.
    if (at == IniDocument::npos)
        return;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(at));
    Save(m_szFileName, doc);
}

void CIniFile::DeleteIniSection(std::string_view section) const
{
    std::lock_guard lock(WriteMutex());
    IniDocument doc = Load(m_szFileName);
    size_t header = doc.FindSection(section);
    if (header == IniDocument::npos)
        return;
    // Everything from the header to the next header goes, comments and blank lines included; a
    // later header with the same name then becomes the one found.
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(doc.SectionEnd(header)));
    Save(m_szFileName, doc);
}

}  // namespace Tamrovel
