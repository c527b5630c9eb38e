#pragma once
// Rows written as a damaged or foreign database holds them, past CBookDatabase's checks, for tests
// of the readers and composers of a course. Each call opens the file, writes one row and closes it,
// so no CBookDatabase may hold the file open meanwhile.

#include <filesystem>
#include <optional>
#include <string>

namespace BookRowWriter {

void SetStoredTitle(const std::filesystem::path& database, int id, const std::string& stored);
void SetParent(const std::filesystem::path& database, int id, int parentId);
// The time as stored text; no path writes NULL.
void SetTimeAndPath(const std::filesystem::path& database, int id, const std::string& time,
                    const std::optional<std::string>& path);

}  // namespace BookRowWriter
