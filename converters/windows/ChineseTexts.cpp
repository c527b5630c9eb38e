/*
 * Switches the toolkit's stock texts to Simplified Chinese. It sets gettext's LANGUAGE and
 * messages locale, then installs a wxTranslations object for Chinese and loads wx's standard
 * catalog from /usr/share/locale.
 */
#include "converters/windows/ChineseTexts.h"

#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <string>

bool LoadChineseToolkitTexts()
{
    // gettext follows LANGUAGE only while the messages locale is not "C".
    setenv("LANGUAGE", "zh_CN", 1);
    // When zh_CN.UTF-8 is missing, a C or POSIX locale is raised to C.UTF-8 so that LANGUAGE still
    // counts; any other locale in effect is kept.
    if (!std::setlocale(LC_MESSAGES, "zh_CN.UTF-8")) {
        const char* locale = std::setlocale(LC_MESSAGES, nullptr);
        if (!locale || std::string(locale) == "C" || std::string(locale) == "POSIX")
            std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix("/usr/share/locale");
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_CHINESE_SIMPLIFIED);
    wxTranslations::Set(translations);
    return translations->AddStdCatalog();
}
