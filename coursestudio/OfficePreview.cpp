#include "coursestudio/OfficePreview.h"

#include "coursestore/PageUtil.h"
#include "desktop/DocBridge.h"
#include "foundation/ThreadTask.h"

std::filesystem::path COfficePreview::Make(const std::filesystem::path& document,
                                           Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    Clear();
    auto folder = std::make_unique<Tamrovel::File::CTemporaryFolder>(Tamrovel::File::SystemTempTarget("office-preview"),
                                                                     std::nothrow);
    if (!folder->IsValid())
        return {};
    // Named after the document, so that the pane's title reads as the document's.
    const std::filesystem::path page = folder->Path() / document.stem().concat(".htm");
    const int state = Tamrovel::RunOfficeConversion([&] { return Tamrovel::SaveOfficeFileAsHtm(document, page); },
                                                    callBack);
    if (state != Tamrovel::CThreadTask::stateDone)
        return {};
    m_pFolder = std::move(folder);
    return page;
}
