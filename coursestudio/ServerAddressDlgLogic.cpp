#include "coursestudio/ServerAddressDlgLogic.h"

#include "foundation/StringUtil.h"

using namespace Tamrovel;

DialogMessage CServerAddressDlgLogic::OnOK(const std::string& edited)
{
    const std::string trimmed = Trim(edited);
    if (trimmed.empty())
        return {"请您填写服务器地址！", "提示", DialogMessage::Information, IdServerURL};
    std::string url = ToLowerAscii(trimmed);
    if (url.compare(0, 7, "http://") != 0)
        return {"您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。", "提示", DialogMessage::Exclamation,
                IdServerURL};
    m_strServerURL = std::move(url);
    return {};
}
