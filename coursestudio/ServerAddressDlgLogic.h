#pragma once
// The server-address dialog "设置服务器地址". The caller stores `m_strServerURL` after OK.

#include "coursestudio/DialogMessage.h"

#include <string>

class CServerAddressDlgLogic {
public:
    enum { IdServerURL = 1123 };

    // The edit's text on OK: blanks trimmed at both ends and lower-cased; it must begin with
    // "http://" followed by a host. An empty message: the text is accepted, the edit shows
    // `m_strServerURL` and the dialog closes with OK.
    DialogMessage OnOK(const std::string& edited);

    std::string m_strServerURL = "http://";
};
