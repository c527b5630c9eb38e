#include "coursestudio/ServerAddressDlgLogic.h"

#include "foundation/StringUtil.h"

#include <cctype>
#include <string_view>

using namespace Tamrovel;

DialogMessage CServerAddressDlgLogic::OnOK(const std::string& edited)
{
    const std::string trimmed = Trim(edited);
    if (trimmed.empty())
        return {{"请您填写服务器地址！", "提示", Tamrovel::MessageIcon::Information}, IdServerURL};
    std::string url = ToLowerAscii(trimmed);
    // An address needs a host after the scheme: the preset "http://" alone names no server, and
    // the requests would take their own path for one.
    constexpr std::string_view scheme = "http://";
    const bool hasHost = url.compare(0, scheme.size(), scheme) == 0 && url.size() > scheme.size() &&
                         std::string_view("/:?#").find(url[scheme.size()]) == std::string_view::npos &&
                         !std::isspace(static_cast<unsigned char>(url[scheme.size()]));
    if (!hasHost)
        return {{"您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。", "提示", Tamrovel::MessageIcon::Warning},
                IdServerURL};
    m_strServerURL = std::move(url);
    return {};
}
