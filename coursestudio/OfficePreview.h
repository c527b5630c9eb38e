#pragma once
// An Office document as the web page LibreOffice makes of it, in a scratch folder of the user's
// own: how the content view shows the current content of an Office file section (after outside
// editing) without touching the section's file, and how 转化为HTML makes the page it brings into
// the section. The page lives until the next one is made, the preview is cleared or goes.

#include "foundation/AtomicFile.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Tamrovel {
enum class OfficeFailure;
namespace Win32::MFC {
class CThreadCallBackBasic;
}
}  // namespace Tamrovel

class COfficePreview {
public:
    // The page of the document, made as a job of the callback (a status box with Cancel) when one
    // is given, named pageName ("": after the document); empty when the conversion failed or was
    // cancelled. The page made before goes.
    std::filesystem::path Make(const std::filesystem::path& document,
                               Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack = nullptr,
                               const std::string& pageName = {});
    void Clear() { m_pFolder.reset(); }

    // How the last Make ended: the job's CThreadTask state, and why the conversion failed.
    int GetState() const { return m_nState; }
    Tamrovel::OfficeFailure GetFailure() const { return m_failure; }

private:
    std::unique_ptr<Tamrovel::File::CTemporaryFolder> m_pFolder;
    int m_nState = 0;
    Tamrovel::OfficeFailure m_failure{};
};
