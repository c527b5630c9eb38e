#pragma once
// A small writer of Jet database files for the tests: one user table plus the catalogue rows
// libmdb needs, laid out as mdbtools' notes on the format describe. Jet 4 (4 KiB pages, text as
// UCS-2) and Jet 3 (2 KiB pages, text in CP936, rows kept under 256 bytes). Long integer, text
// and memo columns; memos are stored in the row, or on a page of their own when long (Jet 4).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ConvertersTest {

// Ole (long binary) columns are always NULL here.
enum class JetType { Long, Text, Memo, Ole };

struct JetColumn {
    std::string name;
    JetType type;
};

// nullopt is NULL; texts are UTF-8.
using JetValue = std::optional<std::variant<int32_t, std::string>>;
using JetRow = std::vector<JetValue>;

// Writes the whole file; throws std::runtime_error when a row does not fit its page.
void WriteJetDatabase(const std::filesystem::path& path, int jetVersion, const std::string& tableName,
                      const std::vector<JetColumn>& columns, const std::vector<JetRow>& rows);

// The TextBook table of the 2.5 layout with its columns in their usual order.
std::vector<JetColumn> TextBookColumns();

// Runs a command (argv, no shell) and gives its standard output; the exit status in status.
std::string RunProgram(const std::vector<std::string>& argv, int& status,
                       const std::vector<std::string>& environment = {});

}  // namespace ConvertersTest
