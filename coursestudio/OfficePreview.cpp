/*
 * Converts an Office document into an HTML page in a fresh scratch folder, and keeps that folder
 * only while the page is the current one.
 */
#include "coursestudio/OfficePreview.h"

#include "coursestore/PageUtil.h"
#include "desktop/DocBridge.h"
#include "foundation/ThreadTask.h"

std::filesystem::path COfficePreview::Make(const std::filesystem::path& document,
                                           Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack,
                                           const std::string& pageName)
{
    Clear();
    // Failure is preset so that every early return reports it; the conversion gets m_failure to
    // set its own reason.
    m_nState = Tamrovel::CThreadTask::stateFailed;
    m_failure = Tamrovel::OfficeFailure::CannotWrite;
    auto folder = std::make_unique<Tamrovel::File::CTemporaryFolder>(Tamrovel::File::ScratchTargetFor("office-preview"),
                                                                     std::nothrow);
    if (!folder->IsValid())
        return {};
    // Named after the document unless told, so that the pane's title reads as the document's.
    const std::filesystem::path page = folder->Path() / (pageName.empty() ? document.stem().concat(".htm")
                                                                          : std::filesystem::path(pageName));
    m_nState = Tamrovel::RunOfficeConversion(
        [&] { return Tamrovel::SaveOfficeFileAsHtm(document, page, 0, &m_failure); }, callBack);
    if (m_nState != Tamrovel::CThreadTask::stateDone)
        return {};
    // The folder is kept only on success; on failure it goes with the local pointer, and the
    // earlier page already went with Clear.
    m_pFolder = std::move(folder);
    return page;
}
