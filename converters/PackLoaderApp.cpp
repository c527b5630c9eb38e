// PackLoader: runs the WebCT import dialog; the program ends with it. Its exit status: 0 when the
// last import took every item, 1 when it failed or skipped items, 2 when none was run.
#include "converters/windows/WctImportDlg.h"

#include "foundation/ProgramFolder.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>

#include <clocale>

class CWctImportApp : public wxApp {
public:
    bool OnInit() override
    {
        std::setlocale(LC_NUMERIC, "C");
        Tamrovel::Ui::LoadWxChineseCatalog();
        return true;
    }

    int OnRun() override
    {
        CWctImportDlg dialog(nullptr, Tamrovel::GetProgramFolder());
        SetTopWindow(&dialog);
        dialog.ShowModal();
        SetTopWindow(nullptr);
        return dialog.ExitStatus();
    }
};

wxIMPLEMENT_APP(CWctImportApp);
