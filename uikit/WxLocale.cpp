#include "uikit/WxLocale.h"

#include "foundation/WorkQueue.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Tamrovel::Ui {

namespace {

// Points GTK's texts at Chinese and wx's catalog search at the system's locale folder.
void SetMessageLocale()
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
}

// wx's translations with its own catalog: touches no window, so it may be made on any thread.
std::unique_ptr<wxTranslations> ReadChineseTranslations(bool& found)
{
    auto translations = std::make_unique<wxTranslations>();
    // By its name: naming it by wxLanguage would first build wx's table of every language.
    translations->SetLanguage("zh_CN");
    found = translations->AddStdCatalog();
    return translations;
}

struct PendingCatalog {
    std::unique_ptr<CWorkQueue> reader;
    std::unique_ptr<wxTranslations> translations;
    bool found = false;
};

PendingCatalog& Pending()
{
    static PendingCatalog pending;
    return pending;
}

}  // namespace

bool LoadWxChineseCatalog()
{
    SetMessageLocale();
    bool found = false;
    wxTranslations::Set(ReadChineseTranslations(found).release());
    return found;
}

bool SetProgramLocale()
{
    // Read here: a thread pays off only for a program with other work before its first text.
    std::setlocale(LC_NUMERIC, "C");
    return LoadWxChineseCatalog();
}

void BeginProgramLocale()
{
    PendingCatalog& pending = Pending();
    if (pending.reader || pending.translations)
        return;
    std::setlocale(LC_NUMERIC, "C");
    // The environment and the search path are set here, before the thread that reads them runs.
    SetMessageLocale();
    pending.reader = std::make_unique<CWorkQueue>(1);
    pending.reader->Add([&pending] { pending.translations = ReadChineseTranslations(pending.found); });
}

bool InstallProgramLocale()
{
    PendingCatalog& pending = Pending();
    if (pending.reader) {
        pending.reader->Finish();
        pending.reader.reset();
    }
    if (pending.translations)
        wxTranslations::Set(pending.translations.release());
    return pending.found;
}

}  // namespace Tamrovel::Ui
