/*
 * Turns WebFetch's single argument into an address and a target, downloads through the suite's
 * HTTP client, and makes the run's scratch folder beside the target. Every failure becomes an
 * UnpackError whose text is meant for the user.
 */
#include "TemplateFetch.h"

#include "foundation/Exception.h"
#include "foundation/HttpClient.h"

#include <algorithm>
#include <cstdio>

namespace Tamrovel::WebFetch {

FetchCommand ParseFetchArgument(const std::string& argument)
{
    // Only the first comma splits, so the address cannot contain a comma but the folder can; a
    // missing comma, or one at either end, is refused.
    const size_t comma = argument.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 == argument.size())
        throw UnpackError("参数应为“下载地址,本地文件夹”：" + argument);
    std::string folder = argument.substr(comma + 1);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // Trailing slashes are dropped but a lone '/' stays; its filename is empty, so it is refused
    // below. 'C:\\x\\a\\' becomes 'C:/x/a'.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    FetchCommand command{argument.substr(0, comma), std::filesystem::path(folder)};
    const std::string name = command.target.filename().string();
    if (name.empty() || name == "." || name == ".." || folder.find('\0') != std::string::npos)
        throw UnpackError("本地文件夹不合法：" + folder);
    return command;
}

void DownloadToFile(const std::string& url, const std::filesystem::path& file)
{
    Net::CHttpClient client;
    try {
        // The archive is unpacked at once and deleted: it is not flushed to the disk.
        if (!client.RequestToFile(url.c_str(), Net::CHttpClient::requestGet, "TamrovelHttpAgent", file,
                                  File::CAtomicFile::Flush::No))
            throw UnpackError("下载被代理服务器拒绝：" + url);
    } catch (const CException& failure) {
        // Transport failures are rethrown as UnpackError carrying the client's text and the
        // address.
        throw UnpackError("下载失败：" + std::string(failure.what()) + "（" + url + "）");
    }
}

namespace {

// The target, once its parent folder is known to be there.
const std::filesystem::path& ExistingParent(const FetchCommand& command)
{
    // A target with no parent folder is checked against the current folder.
    const std::filesystem::path parent = command.target.parent_path().empty() ? "." : command.target.parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(parent, error))
        throw UnpackError("本地文件夹的上级文件夹不存在：" + command.target.parent_path().string());
    return command.target;
}

}  // namespace

// m_folder is declared before m_target and so is initialised first; ExistingParent throws before
// any folder is made when the parent is missing.
CScratchFolder::CScratchFolder(const FetchCommand& command)
    : m_folder(MakeSiblingFolder(ExistingParent(command), "download")),
      m_target(command.target)
{
}

std::string CScratchFolder::NameAsTarget(std::string_view text) const
{
    return NameStageAsPlace(text, m_folder.Path().native(), m_target.native());
}

int Fail(const std::string& text)
{
    // The text goes out as given, with the program's name as a prefix.
    std::fprintf(stderr, "WebFetch: %s\n", text.c_str());
    return 1;
}

}  // namespace Tamrovel::WebFetch
