/*
 * Builds the texts shown when an import or export leaves entries out: a count of the entries, then
 * one "path：reason" line per entry. It also picks the reason shown when a section cannot be added.
 */
#include "coursestore/ImportReport.h"

#include "coursestore/StorableText.h"

namespace {

// Each entry's line starts with a newline, so the first entry follows the heading on a new line;
// an empty list gives an empty string.
std::string EntryLines(const std::vector<SkippedImport>& skipped)
{
    std::string lines;
    for (const auto& entry : skipped)
        lines += "\n" + entry.path + "：" + entry.reason;
    return lines;
}

}  // namespace

std::string FormatSkippedImports(const std::vector<SkippedImport>& skipped)
{
    return "以下" + std::to_string(skipped.size()) + "项未能导入，其余内容已导入：" + EntryLines(skipped);
}

std::string FormatSkippedExports(const std::vector<SkippedImport>& skipped, const std::string& title,
                                 const std::string& folder)
{
    return "\"" + title + "\"及其所有子栏目已导出至" + folder + "，但以下" + std::to_string(skipped.size()) +
           "项未能导出：" + EntryLines(skipped);
}

std::string WhyNotAdded(const std::string& title, const std::string& failure)
{
    // Characters the title cannot store outrank the failure's own text.
    const std::string characters = Tamrovel::UnstorableCharacters(title);
    if (!characters.empty())
        return "名称含有无法保存的字符：" + characters;
    return failure;
}
