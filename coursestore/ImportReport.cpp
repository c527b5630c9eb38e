#include "coursestore/ImportReport.h"

#include "coursestore/StorableText.h"

std::string FormatSkippedImports(const std::vector<SkippedImport>& skipped)
{
    std::string text = "以下" + std::to_string(skipped.size()) + "项未能导入，其余内容已导入：";
    for (const auto& entry : skipped)
        text += "\n" + entry.path + "：" + entry.reason;
    return text;
}

std::string WhyNotAdded(const std::string& title, const std::string& failure)
{
    const std::string characters = Tamrovel::UnstorableCharacters(title);
    if (!characters.empty())
        return "名称含有无法保存的字符：" + characters;
    return failure;
}
