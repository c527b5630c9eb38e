/*
 * Checks the change-password dialog's fields. LimitPassword cuts typed text to a CP936 byte limit,
 * and OnOK returns the first problem as a message with the control to focus, or a default
 * DialogMessage when every check passes.
 */
#include "coursestudio/ChangePasswordDlgLogic.h"

#include "foundation/Text.h"

using namespace Tamrovel;

std::string CChangePasswordDlgLogic::LimitPassword(const std::string& typed)
{
    // Characters CP936 cannot hold are left for OnOK to refuse, so that no conversion error can
    // carry the typed text into a message.
    if (!FitsCp936(typed))
        return typed;
    return CutToCp936Bytes(typed, MaxPasswordBytes);
}

DialogMessage CChangePasswordDlgLogic::OnOK()
{
    const auto ask = [](const char* text, int focus) {
        return DialogMessage{{text, "提示", Tamrovel::MessageIcon::Information}, focus};
    };
    // Checks run in field order, so the focus goes to the first field needing attention.
    if (m_strOldPassword.empty())
        return ask("请您填写原密码！", IdOldPassword);
    if (m_strNewPassword.empty())
        return ask("请您填写新密码！", IdNewPassword);
    if (m_strConfirmPassword.empty())
        return ask("请您填写确认新密码！", IdConfirmPassword);
    if (m_strNewPassword != m_strConfirmPassword) {
        // The confirmation is emptied so it must be typed again.
        m_strConfirmPassword.clear();
        return ask("两次输入密码不一致，请您重新输入！", IdConfirmPassword);
    }
    if (!FitsCp936(m_strNewPassword))
        return ask("新密码中含有不能使用的字符，请您重新输入！", IdNewPassword);
    // The length counts CP936 bytes, so a Chinese character counts as two.
    if (Cp936Size(m_strNewPassword) < MinPasswordBytes) {
        const std::string text = "为了保障您的课程的安全，密码不得低于" + std::to_string(MinPasswordBytes) + "位!";
        return DialogMessage{{text, "提示", Tamrovel::MessageIcon::Information}, IdNewPassword};
    }
    return {};
}
