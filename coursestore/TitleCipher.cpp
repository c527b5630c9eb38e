#include "coursestore/TitleCipher.h"

#include "coursestore/AppInfo.h"
#include "coursestore/StorableText.h"

#include "foundation/Des.h"
#include "foundation/Exception.h"
#include "foundation/Hex.h"
#include "foundation/MD5Digest.h"
#include "foundation/ServerValues.h"
#include "foundation/Text.h"

#include <algorithm>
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
    // The 32-character key text selects the triple form: K1 from its first 8 bytes, K2 from the
    // next 8. The schedules are made once; titles are deciphered by the thousand.
    m_K1 = Des::MakeSubkeys(reinterpret_cast<const std::uint8_t*>(m_strKey.data()));
    m_K2 = Des::MakeSubkeys(reinterpret_cast<const std::uint8_t*>(m_strKey.data() + 8));
}

std::string CTitleCipher::Crypt(std::string bytes, bool decrypt) const
{
    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    for (size_t offset = 0; offset < bytes.size(); offset += 8) {
        auto* block = reinterpret_cast<std::uint8_t*>(bytes.data() + offset);
        Des::TripleBlock(block, block, m_K1, m_K2, decrypt);
    }
    return bytes;
}

std::string CTitleCipher::Encrypt(std::string_view plain) const
{
    if (HoldsControlCharacters(plain))
        throw CRunException("栏目标题“" + ControlCharactersAsBlanks(plain) + "”含有制表符、换行符等控制字符，不能保存。");
    return HexEncode(Crypt(ToCp936(plain), false));
}

std::string CTitleCipher::Decrypt(std::string_view hex) const
{
    std::string bytes = Crypt(HexDecode(hex), true);
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return FromCp936(ControlCharactersAsBlanks(bytes));
}

CTitleCipher::Title CTitleCipher::DecryptTitle(std::string_view hex) const
{
    Title title;
    title.IsText = !hex.empty() && hex.size() % 16 == 0 &&
                   hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
    std::string bytes = Crypt(HexDecode(hex), true);
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    // A control character stored by an older version reads as a blank, as Decrypt reads it.
    title.Text = FromCp936(ControlCharactersAsBlanks(bytes));
    if (title.Text.find("\xEF\xBF\xBD") != std::string::npos)
        title.IsText = false;
    return title;
}
