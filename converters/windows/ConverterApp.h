#pragma once
// The program of a converter: one modal dialog, made with the program folder, that the program
// ends with; the program's exit status is the dialog's ExitStatus().

#include "foundation/ProgramFolder.h"
#include "uikit/ProgramMain.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>

template <typename Dialog>
class CConverterApp : public wxApp {
public:
    bool OnInit() override
    {
        Tamrovel::Ui::SetProgramLocale();
        return true;
    }

    int OnRun() override
    {
        Dialog dialog(nullptr, Tamrovel::GetProgramFolder());
        SetTopWindow(&dialog);
        dialog.ShowModal();
        SetTopWindow(nullptr);
        return dialog.ExitStatus();
    }
};
