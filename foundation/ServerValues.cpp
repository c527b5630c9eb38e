#include "foundation/ServerValues.h"

#include "foundation/Exception.h"
#include "foundation/IniFile.h"

#include <cstdlib>

namespace Tamrovel {

namespace {

void ReadKeyText(const CIniFile& ini, const char* key, std::string& value)
{
    if (!ini.HasKey(kServerValuesSection, key))
        return;
    const std::string text = ini.GetIniValue(kServerValuesSection, key);
    bool printable = text.size() == 14;
    for (unsigned char c : text)
        printable = printable && c > ' ' && c < 127;
    if (!printable)
        throw CRunException(std::string("AppInfo.ini 的 [ServerValues] ") + key + " 必须是14个可打印字符");
    value = text;
}

}  // namespace

const ServerValues& DefaultServerValues()
{
    static const ServerValues values;
    return values;
}

ServerValues LoadServerValues(const std::filesystem::path& appInfoIni)
{
    ServerValues values = DefaultServerValues();
    const CIniFile ini(appInfoIni);
    ReadKeyText(ini, kRequestKeyText1Key, values.requestKeyText1);
    ReadKeyText(ini, kRequestKeyText2Key, values.requestKeyText2);
    if (ini.HasKey(kServerValuesSection, kRequestStartExponentKey)) {
        const std::string text = ini.GetIniValue(kServerValuesSection, kRequestStartExponentKey);
        char* stop = nullptr;
        const unsigned long exponent = std::strtoul(text.c_str(), &stop, 10);
        if (text.empty() || *stop != '\0' || exponent < 3 || exponent % 2 == 0)
            throw CRunException(std::string("AppInfo.ini 的 [ServerValues] ") + kRequestStartExponentKey + " 必须是大于1的奇数");
        values.requestStartExponent = exponent;
    }
    return values;
}

}  // namespace Tamrovel
