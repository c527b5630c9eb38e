#include "coursestore/TitleCipher.h"

#include "coursestore/AppInfo.h"

#include "foundation/Des.h"
#include "foundation/Exception.h"
#include "foundation/MD5Digest.h"
#include "foundation/ServerValues.h"
#include "foundation/Text.h"

#include <cstdio>

using namespace Tamrovel;

CTitleCipher::CTitleCipher(int province, std::string_view schoolName, long courseId)
    : CTitleCipher(province, schoolName, courseId, LoadTitleCipherText(CAppInfo::GetInstance().GetIniPath()))
{
}

CTitleCipher::CTitleCipher(int province, std::string_view schoolName, long courseId, std::string_view fixedText)
{
    // The key text is formed from CP936 bytes, as every program of the suite forms it.
    char text[1024];
    std::snprintf(text, sizeof text, "%s%d%s%ld", ToCp936(fixedText).c_str(), province, ToCp936(schoolName).c_str(),
                  courseId);
    m_strKey = MD5HexOfBytes(text);
}

std::string CTitleCipher::Encrypt(std::string_view plain) const
{
    if (plain.find('\0') != std::string_view::npos)
        throw CRunException("栏目标题含有不能保存的空字符。");
    return DesEncryptToHex(ToCp936(plain), m_strKey);
}

std::string CTitleCipher::Decrypt(std::string_view hex) const
{
    return FromCp936(DesDecryptFromHex(hex, m_strKey));
}
