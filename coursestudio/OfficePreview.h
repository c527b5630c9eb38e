#pragma once
// An Office document shown as the web page LibreOffice makes of it, in a scratch folder of the
// user's own: how the content view shows the current content of an Office file section (after
// outside editing) without touching the section's file. The page lives until the next one is made
// or the preview is cleared.

#include "foundation/AtomicFile.h"

#include <filesystem>
#include <memory>

namespace Tamrovel::Win32::MFC {
class CThreadCallBackBasic;
}

class COfficePreview {
public:
    // The page of the document, made as a job of the callback (a status box with Cancel) when one
    // is given; empty when the conversion failed or was cancelled. The page made before goes.
    std::filesystem::path Make(const std::filesystem::path& document,
                               Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack = nullptr);
    void Clear() { m_pFolder.reset(); }

private:
    std::unique_ptr<Tamrovel::File::CTemporaryFolder> m_pFolder;
};
