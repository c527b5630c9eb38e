#include "coursestudio/EditorSave.h"

#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

namespace fs = std::filesystem;

std::string EncodePageText(std::string_view utf8)
{
    return Tamrovel::File::ToWindowsLineEnds(Tamrovel::ToCp936CharRefs(Tamrovel::ReplaceAll(utf8, "\r\n", "\n")));
}

std::string ReadPageText(const fs::path& page)
{
    try {
        return Tamrovel::FromCp936(Tamrovel::File::FromWindowsLineEnds(Tamrovel::File::ReadWholeFile(page)));
    } catch (...) {
        return {};
    }
}

CEditorSave::CEditorSave(const fs::path& pagePath, const fs::path& nodeResourceFolder)
    : m_pagePath(pagePath),
      m_gathering(pagePath, nodeResourceFolder)
{
}

bool CEditorSave::Prepare(std::string content, const PageAddresses& addresses, std::string_view unedited)
{
    m_resources.clear();
    m_failed.clear();
    // The engine writes the body its own way (attribute quotes, entities, line ends), so the
    // file's bytes never tell whether the teacher edited the page; its text since loading does.
    if (content == unedited) {
        m_strContent = std::move(content);
        return false;
    }
    m_gathering.GatherResources(content, addresses, m_resources);
    m_strContent = std::move(content);
    std::string stored;
    try {
        stored = Tamrovel::File::ReadWholeFile(m_pagePath);
    } catch (...) {
        return true;
    }
    return stored != EncodePageText(m_strContent);
}

size_t CEditorSave::CopyCount() const
{
    size_t count = 0;
    for (const ResourceCopy& record : m_resources)
        count += record.bCopy ? 1 : 0;
    return count;
}

void CEditorSave::CopyResources(const Tamrovel::DownloadLimits& limits, Tamrovel::IProgress* progress)
{
    const std::vector<size_t> failed = ::CopyResources(m_resources, limits, progress);
    for (size_t index : failed) {
        RestoreOldAddress(m_strContent, m_resources[index]);
        m_failed.push_back(m_resources[index].strSource);
    }
}

bool CEditorSave::Write(const std::function<bool(std::string_view)>& savePage) const
{
    // SavePage writes CR LF itself; it gets the CP936 text with LF line ends.
    return savePage(Tamrovel::ToCp936CharRefs(Tamrovel::ReplaceAll(m_strContent, "\r\n", "\n")));
}

std::string CEditorSave::FailureMessage() const
{
    if (m_failed.empty())
        return {};
    std::string message = "以下资源文件没有保存到页面的资源文件夹，页面仍使用它们原来的地址：";
    for (const std::string& source : m_failed)
        message += "\n" + source;
    return message;
}
