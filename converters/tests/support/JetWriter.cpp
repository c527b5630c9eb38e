/*
 * Builds a small Jet database file byte by byte for tests, and runs external programs while
 * capturing their output. WriteJetDatabase reserves numbered page slots in a CJetFile and encodes
 * each row with EncodeRow. It packs the rows into CDataPage objects that become data pages, and a
 * callback spills long Jet 4 memos onto pages of their own. The usage maps, catalogue rows, table
 * definitions and the scrambled header page are filled in last, because they need the final page
 * numbers and page count. The Format chosen at the start fixes the page size and field offsets for
 * every helper.
 */
#include "JetWriter.h"

#include "foundation/Text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace ConvertersTest {

namespace {

// Per-version layout constants; CDataPage and CJetFile keep a reference to one, so the Format must
// outlive them, as the two globals below do.
struct Format {
    bool jet4;
    size_t pageSize;
    size_t rowCountOffset;   // data pages: the row count, then the row offsets
    size_t countSize;        // bytes of the counts and offsets inside a row
    size_t columnEntrySize;  // table definition: one column's entry
    size_t columnsStart;     // table definition: where the column entries begin
};

// Only these two instances exist; WriteJetDatabase picks Jet3 for version 3 and Jet4 for any other
// value.
const Format Jet4{true, 4096, 0x0c, 2, 25, 63};
const Format Jet3{false, 2048, 0x08, 1, 18, 43};

// Column type codes written into each table-definition column entry, chosen by TypeCode.
constexpr uint8_t LongType = 0x04;
constexpr uint8_t TextType = 0x0A;
constexpr uint8_t MemoType = 0x0C;
constexpr uint8_t OleType = 0x0B;
// A memo longer than this goes to a page of its own.
constexpr size_t InlineMemoLimit = 1500;

// Writes value little-endian into size bytes starting at at, padding the string with zeros first
// when it is too short; e.g. Put(s, 2, 0x1234, 2) sets s[2] to 0x34 and s[3] to 0x12.
void Put(std::string& bytes, size_t at, uint32_t value, size_t size)
{
    if (bytes.size() < at + size)
        bytes.resize(at + size, '\0');
    // Bytes past the value's four are zero (a shift by 32 or more would be undefined).
    for (size_t i = 0; i < size; ++i)
        bytes[at + i] = i < 4 ? static_cast<char>((value >> (8 * i)) & 0xff) : '\0';
}

void Append(std::string& bytes, uint32_t value, size_t size)
{
    Put(bytes, bytes.size(), value, size);
}

// Jet 3 text goes through the CP936 conversion; Jet 4 text is decoded code point by code point,
// and each one is written as two little-endian bytes, so a three-character UTF-8 string becomes
// six bytes.
std::string EncodeText(const Format& format, const std::string& utf8)
{
    if (!format.jet4)
        return Tamrovel::ToCp936(utf8);
    std::string ucs2;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        i += Tamrovel::DecodeUtf8At(utf8, i, cp);
        if (cp > 0xffff)
            throw std::runtime_error("a Jet 4 text holds UCS-2 characters only");
        Append(ucs2, static_cast<uint32_t>(cp), 2);
    }
    return ucs2;
}

// Memo, the only enum value not listed, falls to the default.
uint8_t TypeCode(JetType type)
{
    switch (type) {
    case JetType::Long:
        return LongType;
    case JetType::Text:
        return TextType;
    case JetType::Ole:
        return OleType;
    default:
        return MemoType;
    }
}

// A data page (or a long-value page, whose owner is "LVAL"): rows from the end of the page down.
class CDataPage {
public:
    // The owner goes into bytes 4 to 7 of the page: the table-definition page number for table
    // rows, or the long-value marker for memo pages.
    CDataPage(const Format& format, uint32_t owner) : m_format(format), m_owner(owner) {}

    // Each row costs its own bytes plus a two-byte offset slot; e.g. a Jet 4 page holding one
    // 100-byte row has used 12+2+2+100 = 116 bytes, so a new row fits while 116 + size + 2 <=
    // 4096.
    bool Fits(size_t rowSize) const { return Used() + rowSize + 2 <= m_format.pageSize; }
    // Returns the row's index on the page and does not check space; WriteJetDatabase calls Fits
    // before adding table rows.
    int Add(std::string row)
    {
        m_rows.push_back(std::move(row));
        return static_cast<int>(m_rows.size()) - 1;
    }
    bool Empty() const { return m_rows.empty(); }

    // Rows go from the page end downwards in the order they were added, so row 0 sits at the very
    // end, and each row's start is stored in the offset table after the row count; bytes 2 and 3
    // hold the free space.
    std::string Bytes() const
    {
        std::string page(m_format.pageSize, '\0');
        page[0] = 0x01;
        page[1] = 0x01;
        Put(page, 2, static_cast<uint32_t>(m_format.pageSize - Used()), 2);
        Put(page, 4, m_owner, 4);
        Put(page, m_format.rowCountOffset, static_cast<uint32_t>(m_rows.size()), 2);
        size_t end = m_format.pageSize;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            end -= m_rows[i].size();
            page.replace(end, m_rows[i].size(), m_rows[i]);
            Put(page, m_format.rowCountOffset + 2 + 2 * i, static_cast<uint32_t>(end), 2);
        }
        return page;
    }

private:
    // Header bytes up to and including the row count, two bytes per row offset, and all row bytes.
    size_t Used() const
    {
        size_t used = m_format.rowCountOffset + 2 + 2 * m_rows.size();
        for (const auto& row : m_rows)
            used += row.size();
        return used;
    }

    const Format& m_format;
    uint32_t m_owner;
    std::vector<std::string> m_rows;
};

// Page images in file order, where a page's number is its index; Reserve hands out numbers before
// the content exists, and Set fills it in later.
class CJetFile {
public:
    explicit CJetFile(const Format& format) : m_format(format) {}

    // Appends a zeroed page and returns its number; a page that is reserved but never set stays
    // all zeros in the file.
    uint32_t Reserve()
    {
        m_pages.emplace_back(m_format.pageSize, '\0');
        return static_cast<uint32_t>(m_pages.size() - 1);
    }
    // page must be a number that Reserve has returned.
    void Set(uint32_t page, std::string bytes) { m_pages[page] = std::move(bytes); }
    uint32_t Count() const { return static_cast<uint32_t>(m_pages.size()); }

    // Truncates the target and writes the pages back to back; the stream state checked after the
    // loop catches a failed open as well as a failed write.
    void Save(const fs::path& path) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const auto& page : m_pages)
            out << page;
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }

private:
    const Format& m_format;
    std::vector<std::string> m_pages;
};

// One row in the layout the format gives: column count, fixed columns, variable columns, then
// from the end: the null mask, the variable column count, the offsets in reverse, the data's end.
std::string EncodeRow(const Format& format, const std::vector<JetColumn>& columns, const JetRow& row,
                      const std::function<uint32_t(const std::string&)>& storeLongMemo)
{
    // The column count leads, in countSize bytes: two for Jet 4, one for Jet 3.
    std::string out;
    Append(out, static_cast<uint32_t>(columns.size()), format.countSize);
    // Every Long column puts its four bytes in the fixed area in column order, with 0 written for
    // NULL so the later offsets stay put; the null mask tells the NULLs apart.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].type == JetType::Long)
            Append(out, row[i] ? static_cast<uint32_t>(std::get<int32_t>(*row[i])) : 0u, 4);
    // Every non-Long column gets an offset even when it is NULL, so a NULL variable column has
    // length zero: its offset equals the next one.
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].type == JetType::Long)
            continue;
        offsets.push_back(static_cast<uint32_t>(out.size()));
        if (!row[i])
            continue;
        const std::string text = EncodeText(format, std::get<std::string>(*row[i]));
        if (columns[i].type == JetType::Text) {
            out += text;
        } else if (text.size() <= InlineMemoLimit || !format.jet4) {
            Append(out, static_cast<uint32_t>(text.size()) | 0x80000000u, 4);
            Append(out, 0, 8);
            out += text;
        } else {
            // A long Jet 4 memo is the length with 0x40000000 set, the page pointer from
            // storeLongMemo, then four zero bytes; e.g. a 2000-byte text stored on page 9 writes
            // 0x400007D0, then 0x900.
            Append(out, static_cast<uint32_t>(text.size()) | 0x40000000u, 4);
            Append(out, storeLongMemo(text), 4);
            Append(out, 0, 4);
        }
    }
    // Worked Jet 4 case, columns Long 5, Text "ab", Memo NULL: the count takes 2 bytes and the
    // fixed area 4, the offsets are 6 and 10, and the end is 10; the trailer is 10, 10, 6, then
    // the count 2, then the mask 0x03, for 19 bytes in all.
    const auto end = static_cast<uint32_t>(out.size());
    Append(out, end, format.countSize);
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
        Append(out, *it, format.countSize);
    Append(out, static_cast<uint32_t>(offsets.size()), format.countSize);
    // One bit per column, set when the value is present, least significant bit first; (n+7)/8
    // bytes, so 7 columns need one byte and 9 need two.
    std::string mask((columns.size() + 7) / 8, '\0');
    for (size_t i = 0; i < columns.size(); ++i)
        if (row[i])
            mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8)));
    out += mask;
    if (!format.jet4 && out.size() > 256)
        throw std::runtime_error("a Jet 3 row of this writer stays under 256 bytes");
    // Leaves room for the page header and one offset slot; e.g. a Jet 4 row may use at most
    // 4096-12-4 = 4080 bytes.
    if (out.size() + format.rowCountOffset + 4 > format.pageSize)
        throw std::runtime_error("a row does not fit its page");
    return out;
}

// Builds a table's definition page: the header fields, one entry per column, then the
// length-prefixed column names; usedMap and freeMap each point at a row of the maps page as (page
// << 8) | row.
std::string TableDefinition(const Format& format, const std::vector<JetColumn>& columns, uint32_t rowCount, bool system,
                            uint32_t usedMap, uint32_t freeMap)
{
    std::string page(format.pageSize, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    if (!format.jet4) {
        page[2] = 'V';
        page[3] = 'C';
    }
    const size_t base = format.jet4 ? 16 : 12;  // the row count; the other fields follow it
    uint32_t varCount = 0;
    // Every non-Long column counts as variable length.
    for (const auto& column : columns)
        varCount += column.type == JetType::Long ? 0 : 1;
    Put(page, base, rowCount, 4);
    const size_t typeAt = format.jet4 ? 40 : 20;
    page[typeAt] = system ? 0x53 : 0x4e;
    Put(page, typeAt + 1, static_cast<uint32_t>(columns.size()), 2);
    Put(page, typeAt + 3, varCount, 2);
    Put(page, typeAt + 5, static_cast<uint32_t>(columns.size()), 2);
    Put(page, typeAt + 15, usedMap, 4);
    Put(page, typeAt + 19, freeMap, 4);
    size_t at = format.columnsStart;
    uint32_t fixedOffset = 0;
    uint32_t varIndex = 0;
    // Long columns get fixed offsets 0, 4, 8 and so on, other columns get variable indexes 0, 1, 2
    // and so on, and both column-number fields hold the position i.
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool fixed = columns[i].type == JetType::Long;
        // Text records its maximum byte length, 510 in Jet 4 or 255 in Jet 3, while memo and OLE
        // entries record 0.
        const uint32_t size = fixed ? 4 : columns[i].type == JetType::Text ? (format.jet4 ? 510 : 255) : 0;
        const size_t numAt = format.jet4 ? 5 : 1;
        page[at] = static_cast<char>(TypeCode(columns[i].type));
        Put(page, at + numAt, static_cast<uint32_t>(i), 2);
        Put(page, at + numAt + 2, fixed ? 0 : varIndex, 2);
        Put(page, at + numAt + 4, static_cast<uint32_t>(i), 2);
        if (!fixed)
            Put(page, at + numAt + 6, format.jet4 ? 0x409 : 0x804, 2);
        page[at + (format.jet4 ? 15 : 13)] = static_cast<char>(fixed ? 0x03 : 0x02);
        Put(page, at + (format.jet4 ? 21 : 14), fixed ? fixedOffset : 0, 2);
        Put(page, at + (format.jet4 ? 23 : 16), size, 2);
        if (fixed)
            fixedOffset += 4;
        else
            ++varIndex;
        at += format.columnEntrySize;
    }
    // Names follow the entries in column order, each as a countSize length and then the encoded
    // bytes.
    for (const auto& column : columns) {
        const std::string name = EncodeText(format, column.name);
        Put(page, at, static_cast<uint32_t>(name.size()), format.countSize);
        at += format.countSize;
        page.replace(at, name.size(), name);
        at += name.size();
    }
    // Bytes 8 to 11 hold the definition's length counted from byte 8; in Jet 4, bytes 2 and 3 get
    // the free space left after it.
    Put(page, 8, static_cast<uint32_t>(at - 8), 4);
    if (format.jet4)
        Put(page, 2, static_cast<uint32_t>(format.pageSize - at - 8), 2);
    return page;
}

// A usage map of type 0: the pages from 0 on whose bits are set.
std::string UsageMap(const std::vector<uint32_t>& pages, uint32_t pageCount)
{
    // Five header bytes stay zero, followed by a bitmap of at least 64 bytes; page p is bit p%8 of
    // byte 5+p/8, so page 10 sets bit 2 of byte 6.
    std::string map(5 + std::max<size_t>(64, (pageCount + 7) / 8), '\0');
    for (uint32_t page : pages)
        map[5 + page / 8] = static_cast<char>(map[5 + page / 8] | (1 << (page % 8)));
    return map;
}

// RC4: the key schedule permutes 0..255 using the four-byte key, then each data byte is XORed with
// the next keystream byte, so running it again with the same key restores the data.
void Rc4(const std::array<uint8_t, 4>& key, char* data, size_t size)
{
    std::array<uint8_t, 256> state{};
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % key.size()]) & 0xff;
        std::swap(state[i], state[j]);
    }
    for (size_t n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xff;
        j = (j + state[i]) & 0xff;
        std::swap(state[i], state[j]);
        data[n] = static_cast<char>(data[n] ^ state[(state[i] + state[j]) & 0xff]);
    }
}

// Writes the signature and version byte, then the fields inside the region from 0x18, and only
// then scrambles that region in place, so those fields must be set before the Rc4 call.
std::string HeaderPage(const Format& format)
{
    std::string page(format.pageSize, '\0');
    page[1] = 0x01;
    page.replace(4, 15, "Standard Jet DB");
    page[0x14] = format.jet4 ? 0x01 : 0x00;
    // The scrambled part: code page 936, no database key.
    Put(page, 0x3c, 936, 2);
    Put(page, format.jet4 ? 0x6e : 0x3a, 0x0804, 2);
    Rc4({0xC7, 0xDA, 0x39, 0x6B}, page.data() + 0x18, format.jet4 ? 128 : 126);
    return page;
}

}  // namespace

// The value order in every JetRow written for this table follows this column order.
std::vector<JetColumn> TextBookColumns()
{
    return {{"File_Id", JetType::Long},     {"File_FolderId", JetType::Long},    {"File_Order", JetType::Long},
            {"File_Name", JetType::Text},   {"File_ContentType", JetType::Long}, {"File_SavePath", JetType::Text},
            {"File_Content", JetType::Memo}};
}

// The first six page numbers are fixed up front because the catalogue rows and definitions refer
// to them; data and memo pages follow in the order they are reserved.
void WriteJetDatabase(const fs::path& path, int jetVersion, const std::string& tableName,
                      const std::vector<JetColumn>& columns, const std::vector<JetRow>& rows)
{
    const Format& format = jetVersion == 3 ? Jet3 : Jet4;
    CJetFile file(format);
    file.Reserve();                                     // 0: the database definition
    file.Reserve();                                     // 1: the global usage map, not read
    const uint32_t catalogDefinition = file.Reserve();  // 2: MSysObjects, where readers look for it
    const uint32_t mapsPage = file.Reserve();
    const uint32_t catalogData = file.Reserve();
    const uint32_t tableDefinition = file.Reserve();

    // The table's rows, page by page; long memos each on a page of their own.
    std::vector<uint32_t> dataPages;
    // Each long memo reserves the next free page, so memo pages and data pages interleave; the
    // returned pointer is the page shifted left 8, with row 0.
    auto storeLongMemo = [&](const std::string& text) {
        const uint32_t page = file.Reserve();
        CDataPage memo(format, 0x4C41564C);  // "LVAL"
        memo.Add(text);
        if (text.size() + format.rowCountOffset + 4 > format.pageSize)
            throw std::runtime_error("a memo longer than one page");
        file.Set(page, memo.Bytes());
        return page << 8;
    };
    // A new page opens only when the next row does not fit, so the last page is written after the
    // loop; with no rows, one empty data page is still written and mapped.
    auto current = std::make_unique<CDataPage>(format, tableDefinition);
    uint32_t currentPage = file.Reserve();
    for (const JetRow& row : rows) {
        // Encoding runs before the Fits test, so a memo page reserved for this row gets a lower
        // number than a data page opened for the same row.
        std::string bytes = EncodeRow(format, columns, row, storeLongMemo);
        if (!current->Fits(bytes.size())) {
            file.Set(currentPage, current->Bytes());
            dataPages.push_back(currentPage);
            current = std::make_unique<CDataPage>(format, tableDefinition);
            currentPage = file.Reserve();
        }
        current->Add(std::move(bytes));
    }
    file.Set(currentPage, current->Bytes());
    dataPages.push_back(currentPage);

    // The usage maps: rows 0 and 1 for the catalogue, 2 and 3 for the table.
    CDataPage maps(format, 0);
    // No page is reserved after the data loop, because the catalogue rows hold no memo values, so
    // file.Count() is final and each map covers every page.
    maps.Add(UsageMap({catalogData}, file.Count()));
    maps.Add(UsageMap({}, file.Count()));
    maps.Add(UsageMap(dataPages, file.Count()));
    maps.Add(UsageMap({}, file.Count()));
    file.Set(mapsPage, maps.Bytes());

    // The catalogue's own columns; its two rows describe the catalogue itself and the user table,
    // both under TablesFolder with type 1.
    const std::vector<JetColumn> catalogColumns = {{"Id", JetType::Long},   {"ParentId", JetType::Long},
                                                   {"Type", JetType::Long}, {"Flags", JetType::Long},
                                                   {"Name", JetType::Text}, {"LvProp", JetType::Ole}};
    CDataPage catalog(format, catalogDefinition);
    constexpr int32_t TablesFolder = 0x0F000000;
    catalog.Add(EncodeRow(format, catalogColumns,
                          {int32_t(catalogDefinition), TablesFolder, int32_t(1), int32_t(0x80000002u),
                           std::string("MSysObjects"), std::nullopt},
                          storeLongMemo));
    catalog.Add(EncodeRow(format, catalogColumns,
                          {int32_t(tableDefinition), TablesFolder, int32_t(1), int32_t(0), tableName, std::nullopt},
                          storeLongMemo));
    file.Set(catalogData, catalog.Bytes());
    // mapsPage is always 3, so the catalogue's maps are 0x300 and 0x301 and the table's are 0x302
    // and 0x303.
    file.Set(catalogDefinition, TableDefinition(format, catalogColumns, 2, true, mapsPage << 8, (mapsPage << 8) | 1));
    file.Set(tableDefinition, TableDefinition(format, columns, static_cast<uint32_t>(rows.size()), false,
                                              (mapsPage << 8) | 2, (mapsPage << 8) | 3));
    file.Set(0, HeaderPage(format));
    // Creates the parent folder so that a fresh test path can be written.
    fs::create_directories(path.parent_path());
    file.Save(path);
}

// argv[0] must be a path, because posix_spawn does not search PATH. status is the exit code, or -1
// when spawning failed or the child did not exit normally.
std::string RunProgram(const std::vector<std::string>& argv, int& status, const std::vector<std::string>& environment)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The given settings come first, so they win over the inherited ones.
    std::vector<std::string> envText(environment.begin(), environment.end());
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // If spawning fails, no writer remains after the close below, so the read loop ends at once
    // and the output is empty.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // Unless the parent's write end is closed, read would never reach end of file.
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    status = -1;
    if (spawned == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    return output;
}

}  // namespace ConvertersTest
