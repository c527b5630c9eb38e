#include "uikit/WxLocale.h"

#include "foundation/WorkQueue.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include <memory>

namespace Tamrovel::Ui {

namespace {

// wx's catalog search at the system's locale folder: wx reads its catalog itself, without the C
// library's locale (GTK's texts come through gettext in the text locale the program's main set).
void SetCatalogPath()
{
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
    SetCatalogPath();
    bool found = false;
    wxTranslations::Set(ReadChineseTranslations(found).release());
    return found;
}

bool SetProgramLocale()
{
    // Read here: a thread pays off only for a program with other work before its first text.
    return LoadWxChineseCatalog();
}

void BeginProgramLocale()
{
    PendingCatalog& pending = Pending();
    if (pending.reader || pending.translations)
        return;
    // The search path is set here, before the thread that reads it runs.
    SetCatalogPath();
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
