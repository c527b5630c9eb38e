/*
 * Reads the [ServerValues] section of AppInfo.ini over built-in values. LoadServerValues starts
 * from a copy of DefaultServerValues and replaces each key it finds, and LoadProofText and
 * LoadTitleCipherText do the same for one text each. Every text goes through ReadPrintableText,
 * which throws when a present key breaks its length or character rules and leaves the value
 * unchanged when the key is absent.
 */
#include "foundation/ServerValues.h"

#include "foundation/Exception.h"
#include "foundation/IniFile.h"

#include <cstdlib>

namespace Tamrovel {

namespace {

// The key's value when it is there: printable ASCII without blanks, of the given length (any
// length but 0 when length is 0); anything else is refused naming the key, never the value.
bool ReadPrintableText(const CIniFile& ini, const char* key, std::size_t length, std::string& value)
{
    if (!ini.HasKey(kServerValuesSection, key))
        return false;
    const std::string text = ini.GetIniValue(kServerValuesSection, key);
    // With length 0, only an empty text is refused; otherwise the size must match exactly, so 13
    // or 15 characters fail for a key text.
    bool printable = length == 0 ? !text.empty() : text.size() == length;
    // Bytes above 126 fail too, so any non-ASCII UTF-8 text is refused.
    for (unsigned char c : text)
        printable = printable && c > ' ' && c < 127;
    if (!printable)
        throw CRunException(std::string("AppInfo.ini 的 [ServerValues] ") + key + " 必须是" +
                            (length == 0 ? std::string() : std::to_string(length) + "个") + "可打印字符");
    value = text;
    return true;
}

void ReadKeyText(const CIniFile& ini, const char* key, std::string& value)
{
    ReadPrintableText(ini, key, 14, value);
}

}  // namespace

const ServerValues& DefaultServerValues()
{
    // Built once on the first call and shared afterwards; callers copy it to change values.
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
        // strtoul must consume the whole text: "65537x" stops at 'x' and throws, and an even
        // number or one below 3 is refused as well.
        const unsigned long exponent = std::strtoul(text.c_str(), &stop, 10);
        if (text.empty() || *stop != '\0' || exponent < 3 || exponent % 2 == 0)
            throw CRunException(std::string("AppInfo.ini 的 [ServerValues] ") + kRequestStartExponentKey +
                                " 必须是大于1的奇数");
        values.requestStartExponent = exponent;
    }
    return values;
}

std::string LoadProofText(const std::filesystem::path& appInfoIni)
{
    std::string text = kDefaultProofText;
    // A temporary CIniFile is made for each call, so each load reads the file anew.
    ReadPrintableText(CIniFile(appInfoIni), kProofTextKey, 0, text);
    return text;
}

std::string LoadTitleCipherText(const std::filesystem::path& appInfoIni)
{
    std::string text = kDefaultTitleCipherText;
    ReadPrintableText(CIniFile(appInfoIni), kTitleCipherTextKey, 10, text);
    return text;
}

}  // namespace Tamrovel
