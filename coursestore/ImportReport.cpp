#include "coursestore/ImportReport.h"

#include "coursestore/StorableText.h"

namespace {

std::string FormatSkipped(const std::vector<SkippedImport>& skipped, const char* what)
{
    std::string text = "以下" + std::to_string(skipped.size()) + "项未能" + what + "，其余内容已" + what + "：";
    for (const auto& entry : skipped)
        text += "\n" + entry.path + "：" + entry.reason;
    return text;
}

}  // namespace

std::string FormatSkippedImports(const std::vector<SkippedImport>& skipped)
{
    return FormatSkipped(skipped, "导入");
}

std::string FormatSkippedExports(const std::vector<SkippedImport>& skipped)
{
    return FormatSkipped(skipped, "导出");
}

std::string WhyNotAdded(const std::string& title, const std::string& failure)
{
    const std::string characters = Tamrovel::UnstorableCharacters(title);
    if (!characters.empty())
        return "名称含有无法保存的字符：" + characters;
    return failure;
}
