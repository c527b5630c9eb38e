#include "uikit/ProgramModule.h"

#include "foundation/ProgramFolder.h"

#include <wx/app.h>
#include <wx/dynload.h>

#include <string>

namespace Tamrovel::Ui {

// wxPluginManager initialises the wx modules of what the library brings (the web view's and the media
// control's backends) and keeps the library for the rest of the run.
void* FindModuleEntry(const char* moduleName, const char* entryName)
{
    // Before wx is initialised the plug-in manager has no record of its libraries to keep them in.
    if (!wxTheApp)
        return nullptr;
    const std::string path = (Tamrovel::GetProgramFolder() / moduleName).string();
    wxPluginLibrary* module = wxPluginManager::LoadLibrary(wxString::FromUTF8(path), wxDL_VERBATIM | wxDL_NOW);
    return module ? module->GetSymbol(entryName) : nullptr;
}

}  // namespace Tamrovel::Ui
