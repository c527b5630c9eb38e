/*
 * Reads every row of the TextBook table from a Jet file through libmdb into TextBookRow values. It
 * sets the charset variables, opens the file, reads the catalog and the table's columns, then
 * binds one buffer and one length per named column. Rows are then fetched from the start until
 * libmdb has none left. Before each fetch every buffer and length is cleared, so a column that is
 * NULL in this row reads as empty rather than keeping the last row's value. The unique_ptr
 * deleters close the table and the file on every exit, including the throws.
 */
#include "converters/TextBookReader.h"

#include "foundation/Exception.h"

#include <mdbtools.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A page's HTML lives in a memo column; a bound value longer than this is cut by libmdb.
constexpr size_t BindSize = 4u << 20;

struct MdbClose {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFree {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

enum Column { FileId, FolderId, Order, Name, ContentType, SavePath, Content, ColumnCount };
constexpr std::array<const char*, ColumnCount> ColumnNames = {
    "File_Id", "File_FolderId", "File_Order", "File_Name", "File_ContentType", "File_SavePath", "File_Content"};

// Empty text gives 0, and atoi reads only leading digits, so "12abc" gives 12 and text that is not
// a number gives 0.
int ToInt(const std::string& text)
{
    return text.empty() ? 0 : std::atoi(text.c_str());
}

}  // namespace

std::vector<TextBookRow> ReadTextBook(const std::filesystem::path& mdbPath)
{
    // libmdb takes the charsets from the environment when a file is opened.
    setenv("MDB_JET3_CHARSET", "CP936", 1);
    setenv("MDB_ICONV", "UTF-8", 1);
    // Opened only after both variables are set; the overwrite flag 1 replaces any value already in
    // the process environment.
    std::unique_ptr<MdbHandle, MdbClose> mdb(mdb_open(mdbPath.c_str(), MDB_NOFLAGS));
    if (!mdb)
        throw Tamrovel::CRunException("无法打开数据库 " + mdbPath.string() + " 。");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw Tamrovel::CRunException("无法读取数据库 " + mdbPath.string() + " 的表。");
    // A writable array, since mdb_read_table_by_name takes a non-const char pointer.
    char tableName[] = "TextBook";
    std::unique_ptr<MdbTableDef, TableFree> table(mdb_read_table_by_name(mdb.get(), tableName, MDB_TABLE));
    if (!table || !mdb_read_columns(table.get()))
        throw Tamrovel::CRunException("数据库 " + mdbPath.string() + " 中没有表 TextBook 。");
    // Set before the columns are bound, so a memo value up to BindSize bytes fits each buffer.
    mdb_set_bind_size(mdb.get(), BindSize);
    std::vector<std::unique_ptr<char[]>> buffers;
    std::array<int, ColumnCount> lengths{};
    for (int column = 0; column < ColumnCount; ++column) {
        // Each buffer has one byte beyond BindSize.
        buffers.push_back(std::make_unique_for_overwrite<char[]>(BindSize + 1));
        buffers.back()[0] = '\0';
        // A missing column reads as NULL in every row.
        mdb_bind_column_by_name(table.get(), const_cast<char*>(ColumnNames[column]), buffers.back().get(),
                                &lengths[column]);
    }
    // Built from the length libmdb reports, not from a terminator; a length of 0 or less gives
    // empty text, so NULL and empty read alike.
    auto text = [&](int column) {
        return lengths[column] > 0 ? std::string(buffers[column].get(), static_cast<size_t>(lengths[column]))
                                   : std::string();
    };
    std::vector<TextBookRow> rows;
    mdb_rewind_table(table.get());
    while (true) {
        for (int column = 0; column < ColumnCount; ++column) {
            buffers[column][0] = '\0';
            lengths[column] = 0;
        }
        if (!mdb_fetch_row(table.get()))
            break;
        TextBookRow row;
        row.FileId = ToInt(text(FileId));
        row.FolderId = ToInt(text(FolderId));
        row.Order = ToInt(text(Order));
        row.Name = text(Name);
        // Only this column keeps NULL apart from "0": NULL gives -1, while "0" gives 0, the page
        // kind.
        row.ContentType = lengths[ContentType] > 0 ? ToInt(text(ContentType)) : -1;
        row.SavePath = text(SavePath);
        row.Content = text(Content);
        rows.push_back(std::move(row));
    }
    return rows;
}
