#pragma once
// The change-password dialog "修改密码". The checks never show a password in a message; the caller
// reads the members after OK.

#include "coursestudio/DialogMessage.h"

#include <cstddef>
#include <string>

class CChangePasswordDlgLogic {
public:
    enum { IdOldPassword = 1126, IdNewPassword = 1127, IdConfirmPassword = 1128 };
    // What a password edit holds at most, in CP936 bytes.
    static constexpr size_t MaxPasswordBytes = 20;
    // A new password must be longer than this many CP936 bytes.
    static constexpr size_t MinPasswordBytes = 6;

    // The longest leading part of typed text the password edits take.
    static std::string LimitPassword(const std::string& typed);

    // The members are the edits' texts. An empty message: the dialog closes with OK. A
    // mismatched confirmation is emptied.
    DialogMessage OnOK();

    std::string m_strOldPassword;
    std::string m_strNewPassword;
    std::string m_strConfirmPassword;
    std::string m_strPrompt = "请您输入原密码和新密码。";
};
