#pragma once
// Entries an import could not take. The import goes on with the rest and names every entry it
// left out at its end, so that nothing is lost without the user knowing.

#include <string>
#include <vector>

struct SkippedImport {
    std::string path;    // the file, folder or exported resource folder, as it can be shown
    std::string reason;  // why it was left out
};

// "以下N项未能导入，其余内容已导入：" and one line "path：reason" per entry.
std::string FormatSkippedImports(const std::vector<SkippedImport>& skipped);
// The end of an export that left entries out, in one text: "\"title\"及其所有子栏目已导出至folder，
// 但以下N项未能导出：" and the entries' lines.
std::string FormatSkippedExports(const std::vector<SkippedImport>& skipped, const std::string& title,
                                 const std::string& folder);
// Why a section titled so could not be added: the characters that cannot be stored when there
// are any, else the failure's own text.
std::string WhyNotAdded(const std::string& title, const std::string& failure);
