#pragma once
// The template dialogs and commands without their windows: the course server's template list
// and previews, the address and argument WebFetch is started with, and the copy of a template's
// skin into a course.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace TemplateText {
inline constexpr const char* Agent = "TamrovelHttpAgent";
inline constexpr const char* NoTemplates = "对不起，服务器暂无模板！";
inline constexpr const char* EmptyList = "<暂无模板>";
inline constexpr const char* PreviewFailed = "获取预览图失败！";
inline constexpr const char* SelectTemplate = "请您选择一个模板！";
inline constexpr const char* Changed = "模板修改成功！";
inline constexpr const char* DownloadFailed = "下载模板失败：";
}  // namespace TemplateText

// The server address as stored, followed by the path (one "/" between them).
std::string ServerPageUrl(std::string_view serverUrl, std::string_view path);
// A name as a URL piece: its CP936 bytes percent-encoded.
std::string EncodeUrlName(std::string_view name);

// The template names of the server (GET /Down/TemplateList.asp?Type=<type>). Throws
// CRunException "对不起，服务器暂无模板！" for an empty body and the transport's failures as they
// come; names that are not plain folder names are left out (the result may then be empty).
std::vector<std::string> LoadTemplateList(std::string_view serverUrl, std::string_view type);
// Fetches /<type>/<name>/Preview.jpg into the file (replaced only by a whole picture). False on
// any failure.
bool FetchTemplatePreview(std::string_view serverUrl, std::string_view type, std::string_view name,
                          const std::filesystem::path& file);

// WebFetch's argv: the program in the program folder and its one argument, the download address
// of the template (of the server's template type), a comma and the template's local folder.
std::vector<std::string> WebFetchArgv(const std::filesystem::path& appFolder, std::string_view serverUrl,
                                      const std::filesystem::path& templatesFolder, std::string_view name,
                                      std::string_view type = "Templates");
