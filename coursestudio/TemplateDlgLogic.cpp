/*
 * Builds requests to the template server. ServerPageUrl joins a base address and a page, and
 * EncodeUrlName escapes names as single path pieces. LoadTemplateList reads a type's
 * comma-separated template names, FetchTemplatePreview saves a preview picture to a file, and
 * WebFetchArgv forms the arguments for the separate WebFetch program.
 */
#include "coursestudio/TemplateDlgLogic.h"

#include "coursestudio/CreateProjectWizardLogic.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/HttpClient.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <cctype>

namespace fs = std::filesystem;
using Tamrovel::Net::CHttpClient;

std::string ServerPageUrl(std::string_view serverUrl, std::string_view path)
{
    std::string url(serverUrl);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/" + std::string(path);
}

std::string EncodeUrlName(std::string_view name)
{
    // Percent-encodes every byte but letters and digits, so the name stays one path piece.
    const std::string bytes = Tamrovel::ToCp936(name);
    std::string encoded;
    for (unsigned char c : bytes) {
        // The c < 0x80 test keeps only ASCII letters and digits, since isalnum on a high byte
        // depends on the locale; byte 0xB5 becomes "%B5".
        if (std::isalnum(c) && c < 0x80)
            encoded += static_cast<char>(c);
        else
            encoded += Tamrovel::FormatText("%%%02X", c);
    }
    return encoded;
}

std::vector<std::string> LoadTemplateList(std::string_view serverUrl, std::string_view type)
{
    CHttpClient client;
    client.Request(ServerPageUrl(serverUrl, "Down/TemplateList.asp?Type=" + EncodeUrlName(type)).c_str(),
                   CHttpClient::requestGet, TemplateText::Agent);
    const std::string body = Tamrovel::FromCp936(client.GetResponseText());
    // An empty reply throws CRunException, while names failing IsPlainName are dropped silently.
    if (body.empty())
        throw Tamrovel::CRunException(TemplateText::NoTemplates);
    std::vector<std::string> names;
    for (const std::string& name : Tamrovel::SplitString(body, ',')) {
        if (IsPlainName(name))
            names.push_back(name);
    }
    return names;
}

bool FetchTemplatePreview(std::string_view serverUrl, std::string_view type, std::string_view name, const fs::path& file)
{
    try {
        CHttpClient client;
        const std::string url = ServerPageUrl(serverUrl,
                                              EncodeUrlName(type) + "/" + EncodeUrlName(name) + "/Preview.jpg");
        return client.RequestToFile(url.c_str(), CHttpClient::requestGet, TemplateText::Agent, file).has_value();
    } catch (const Tamrovel::CException&) {
        return false;
    }
}

std::vector<std::string> WebFetchArgv(const fs::path& appFolder, std::string_view serverUrl,
                                      const fs::path& templatesFolder, std::string_view name, std::string_view type)
{
    const std::string url = ServerPageUrl(serverUrl, "Down/DownTemplate.asp?Type=" + EncodeUrlName(type) +
                                                         "&Name=" + EncodeUrlName(name));
    // The second argument packs the download address and the target folder templatesFolder/name
    // into one comma-joined string.
    return {(appFolder / "WebFetch").string(), url + "," + (templatesFolder / fs::path(std::string(name))).string()};
}
