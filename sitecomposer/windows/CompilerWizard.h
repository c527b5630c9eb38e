#pragma once
// The compose wizard "合成向导": five pages on the reusable wizard sheet; the pages skip
// themselves by the argument. Cancel on the progress page asks first and waits for the compose
// thread; elsewhere it closes at once; the finish page offers no Cancel.

#include "sitecomposer/ApplySettingPageLogic.h"
#include "sitecomposer/BookHtmlSettingPageLogic.h"
#include "sitecomposer/CompilerWizardLogic.h"
#include "sitecomposer/FinishPageLogic.h"
#include "sitecomposer/ProgressPageLogic.h"
#include "sitecomposer/SelectDestDirPageLogic.h"

#include "promptkit/ReusePropertySheet.h"
#include "uikit/WxText.h"

#include <memory>

using Tamrovel::Ui::U8;

// UTF-8 text for a control.
class CApplySettingPropPage;
class CBookHtmlSettingPropPage;
class CSelectDestDirPropertyPage;
class CProgressPropertyPage;
class CFinishPropertyPage;

class CCompilerWizard : public Tamrovel::Dialog::MFC::CReusePropertySheet {
public:
    CCompilerWizard(const char* caption, wxWindow* parent, const ComposeCommandLine& commandLine,
                    const std::filesystem::path& programFolder, const std::filesystem::path& projectsFolder);
    ~CCompilerWizard() override;

    CCompilerWizardLogic& Logic() { return m_logic; }
    CApplySettingPageLogic& ApplyLogic() { return m_applyLogic; }
    CBookHtmlSettingPageLogic& BookHtmlLogic() { return m_bookHtmlLogic; }
    CSelectDestDirPageLogic& DestDirLogic() { return m_destDirLogic; }
    CSelectDestDirPropertyPage& DestDirPage() { return *m_pDestDir; }
    CProgressPropertyPage& ProgressPage() { return *m_pProgress; }
    CFinishPropertyPage& FinishPage() { return *m_pFinish; }

    std::string GetCourseName() const { return m_logic.GetCourseName(); }
    std::string GetLastDir() const { return m_logic.GetLastDir(); }
    bool SaveLastDir(const std::string& dir) const { return m_logic.SaveLastDir(dir); }

    // Index of the page with the dialog id.
    int PageIndex(unsigned pageId) const;
    // Moves to the page with the dialog id.
    void GoToPage(unsigned pageId);
    // The cancel question on the progress page; true when the wizard may close.
    bool ConfirmCancel();
    // Shows a page's message box.
    void SetNextLabel(const char* label);
    void EnableCancel(bool enable);

    unsigned long OnPageQueryWizardButton(unsigned index) override;
    // SiteComposer's exit status after DoModal returned result.
    ComposeExitStatus ExitStatus(int result);

private:
    void OnCancelCommand();

    CCompilerWizardLogic m_logic;
    CApplySettingPageLogic m_applyLogic;
    CBookHtmlSettingPageLogic m_bookHtmlLogic;
    CSelectDestDirPageLogic m_destDirLogic;
    std::unique_ptr<CApplySettingPropPage> m_pApply;
    std::unique_ptr<CBookHtmlSettingPropPage> m_pBookHtml;
    std::unique_ptr<CSelectDestDirPropertyPage> m_pDestDir;
    std::unique_ptr<CProgressPropertyPage> m_pProgress;
    std::unique_ptr<CFinishPropertyPage> m_pFinish;
    bool m_bCancelling = false;
};
