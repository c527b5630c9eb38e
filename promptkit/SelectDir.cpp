/*
 * Folder choice through a replaceable browser function, which by default is a wxDirDialog.
 * SelectDir runs whichever browser is current and reports a cancel, or an empty answer, as false
 * with a cleared result. SelectNotExistDir checks the new name first, has SelectDir pick a parent
 * folder, then adds a name that no existing folder uses. SetFolderBrowser swaps the function held
 * in CurrentBrowser's static.
 */
#include "promptkit/SelectDir.h"

#include "foundation/FolderOps.h"
#include "uikit/DialogTitle.h"

#include <wx/dirdlg.h>

namespace {

// The dialog accepts only existing folders. An OK with an empty path counts as a cancel.
bool DesktopFolderBrowser(std::filesystem::path& chosen, wxWindow* owner, const std::string& title,
                          const std::filesystem::path& initialFolder)
{
    wxDirDialog browser(owner, Tamrovel::Ui::FolderDialogTitle(title), wxString::FromUTF8(initialFolder.string()),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (browser.ShowModal() != wxID_OK || browser.GetPath().empty())
        return false;
    chosen = std::filesystem::path(browser.GetPath().utf8_string());
    return true;
}

Tamrovel::Dialog::MFC::FolderBrowser& CurrentBrowser()
{
    // A function-local static, so the default browser is in place on first use.
    static Tamrovel::Dialog::MFC::FolderBrowser browser = DesktopFolderBrowser;
    return browser;
}

}  // namespace

bool SelectDir(std::filesystem::path& result, wxWindow* owner, const std::string& title,
               const std::filesystem::path& initialFolder)
{
    std::filesystem::path chosen;
    // A browser that answers true with an empty path is treated as cancelled.
    if (!CurrentBrowser()(chosen, owner, title, initialFolder) || chosen.empty()) {
        result.clear();
        return false;
    }
    result = chosen;
    return true;
}

bool SelectNotExistDir(std::filesystem::path& result, wxWindow* owner, const std::string& title,
                       const std::filesystem::path& initialFolder, const std::string& newName)
{
    using namespace Tamrovel::Dialog::MFC;
    // A bad name is rejected before any browser shows, and result is not touched.
    if (!newName.empty() && !IsPlainName(newName))
        return false;
    std::filesystem::path parent;
    // SelectDir writes into the local parent, so result stays unchanged on a cancel.
    if (!SelectDir(parent, owner, title, initialFolder))
        return false;
    result = newName.empty() ? parent : MakeNotExistPath(parent, newName);
    return true;
}

namespace Tamrovel::Dialog::MFC {

FolderBrowser SetFolderBrowser(FolderBrowser browser)
{
    FolderBrowser previous = CurrentBrowser();
    // An empty function brings back the desktop browser.
    CurrentBrowser() = browser ? std::move(browser) : FolderBrowser(DesktopFolderBrowser);
    return previous;
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::filesystem::path MakeNotExistPath(const std::filesystem::path& parent, const std::string& newName)
{
    // A parent with a trailing separator has no filename, so its parent_path is used: "/a/b/"
    // gives the base "/a/b".
    const std::filesystem::path base = parent.has_filename() ? parent : parent.parent_path();
    std::filesystem::path candidate = base / newName;
    // If "New" exists as a folder, "New2" is tried, then "New3", and so on. A plain file with the
    // name does not count as taken.
    for (int n = 2; File::IsFolder(candidate); ++n)
        candidate = base / (newName + std::to_string(n));
    return candidate;
}

}  // namespace Tamrovel::Dialog::MFC
