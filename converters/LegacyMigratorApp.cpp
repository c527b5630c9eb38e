// LegacyMigrator: runs the upgrade dialog; the program ends with it. Its exit status: 0 when the
// last upgrade converted everything, 1 when it failed or skipped sections, 2 when none was run.
#include "converters/windows/UpgradeDlg.h"

#include "foundation/ProgramFolder.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>

#include <clocale>

class CUpgradeApp : public wxApp {
public:
    bool OnInit() override
    {
        std::setlocale(LC_NUMERIC, "C");
        Tamrovel::Ui::LoadWxChineseCatalog();
        return true;
    }

    int OnRun() override
    {
        CUpgradeDlg dialog(nullptr, Tamrovel::GetProgramFolder());
        SetTopWindow(&dialog);
        dialog.ShowModal();
        SetTopWindow(nullptr);
        return dialog.ExitStatus();
    }
};

wxIMPLEMENT_APP(CUpgradeApp);
