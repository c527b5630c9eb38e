#include "uikit/WxLocale.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace Tamrovel::Ui {

bool LoadWxChineseCatalog()
{
    // GTK's texts (the message boxes' buttons) come through gettext, which follows LANGUAGE
    // only while the messages locale is not "C"; C.UTF-8 is always there to stand in for it.
    setenv("LANGUAGE", "zh_CN", 1);
    if (!std::setlocale(LC_MESSAGES, "zh_CN.UTF-8")) {
        const char* current = std::setlocale(LC_MESSAGES, nullptr);
        if (!current || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)
            std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    // wx reads its catalog itself, without the C library's locale.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix("/usr/share/locale");
    auto* translations = new wxTranslations;
    // By its name: naming it by wxLanguage first builds wx's table of every language.
    translations->SetLanguage("zh_CN");
    wxTranslations::Set(translations);
    return translations->AddStdCatalog();
}

bool SetProgramLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    return LoadWxChineseCatalog();
}

}  // namespace Tamrovel::Ui
