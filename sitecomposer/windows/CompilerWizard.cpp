#include "sitecomposer/windows/CompilerWizard.h"

#include "sitecomposer/windows/ApplySettingPropPage.h"
#include "sitecomposer/windows/BookHtmlSettingPropPage.h"
#include "sitecomposer/windows/FinishPropertyPage.h"
#include "sitecomposer/windows/ProgressPropertyPage.h"
#include "sitecomposer/windows/SelectDestDirPropertyPage.h"
#include "uikit/MessageBox.h"

#include <wx/button.h>

using namespace Tamrovel::Dialog::MFC;

namespace {

unsigned FirstPageIndex(const ComposeCommandLine& line)
{
    const auto first = CCompilerWizardLogic(line, {}, {}).ShownPages().front();
    for (unsigned i = 0; i < std::size(CCompilerWizardLogic::PageOrder); ++i) {
        if (CCompilerWizardLogic::PageOrder[i] == first)
            return i;
    }
    return 0;
}

}  // namespace

CCompilerWizard::CCompilerWizard(const char* caption, wxWindow* parent, const ComposeCommandLine& commandLine,
                                 const std::filesystem::path& programFolder, const std::filesystem::path& projectsFolder)
    : CReusePropertySheet(caption, parent, FirstPageIndex(commandLine)),
      m_logic(commandLine, programFolder, projectsFolder),
      m_applyLogic(m_logic),
      m_bookHtmlLogic(m_logic),
      m_destDirLogic(m_logic, &m_bookHtmlLogic)
{
    m_pApply = std::make_unique<CApplySettingPropPage>(*this);
    m_pBookHtml = std::make_unique<CBookHtmlSettingPropPage>(*this);
    m_pDestDir = std::make_unique<CSelectDestDirPropertyPage>(*this);
    m_pProgress = std::make_unique<CProgressPropertyPage>(*this);
    m_pFinish = std::make_unique<CFinishPropertyPage>(*this);
    AddPage(m_pApply.get());
    AddPage(m_pBookHtml.get());
    AddPage(m_pDestDir.get());
    AddPage(m_pProgress.get());
    AddPage(m_pFinish.get());

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancelCommand(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        OnCancelCommand();
    });
}

CCompilerWizard::~CCompilerWizard()
{
    // A compose thread still running must end before the pages go.
    if (m_pProgress && m_pProgress->Logic().IsComposing())
        m_pProgress->CancelAndWait();
}

int CCompilerWizard::PageIndex(unsigned pageId) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i) && GetPage(i)->GetTemplateId() == pageId)
            return i;
    }
    return -1;
}

void CCompilerWizard::GoToPage(unsigned pageId)
{
    // The page's buttons at once: the sheet shows Back and Next until the page's own buttons,
    // which it posts, arrive, and the finish page must not offer Back meanwhile.
    const int index = PageIndex(pageId);
    if (SetActivePage(index))
        SetWizardButtons(OnPageQueryWizardButton(static_cast<unsigned>(index)));
}

bool CCompilerWizard::ConfirmCancel()
{
    if (GetActiveIndex() != PageIndex(CCompilerWizardLogic::PageProgress))
        return true;
    if (Tamrovel::Ui::ShowMessage(this, {"您确定取消操作吗？", "提示", Tamrovel::MessageIcon::Question},
                                  Tamrovel::MessageButtons::OkCancel) != Tamrovel::MessageAnswer::Ok)
        return false;
    // The composition may have ended while the question was up: the finish page then tells how.
    if (GetActiveIndex() != PageIndex(CCompilerWizardLogic::PageProgress))
        return false;
    // The page says what the cancel does while it waits; a second cancel has nothing to add.
    EnableCancel(false);
    m_pProgress->CancelAndWait();
    // Too late: the run has ended, its new content is in place, and the finish page tells how.
    if (m_pProgress->Logic().HasEnded()) {
        GoToPage(CCompilerWizardLogic::PageFinish);
        return false;
    }
    return true;
}

void CCompilerWizard::OnCancelCommand()
{
    // While a cancel waits for the compose thread, a second cancel or close is ignored.
    if (m_bCancelling)
        return;
    if (GetActiveIndex() == PageIndex(CCompilerWizardLogic::PageFinish))
        return;
    m_bCancelling = true;
    const bool close = ConfirmCancel();
    m_bCancelling = false;
    if (close)
        EndModal(IDCANCEL);
}

void CCompilerWizard::SetNextLabel(const char* label)
{
    if (auto* next = dynamic_cast<wxButton*>(FindWindow(ID_WIZNEXT)))
        next->SetLabel(wxString::FromUTF8(label));
}

void CCompilerWizard::EnableCancel(bool enable)
{
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
        cancel->Enable(enable);
}

unsigned long CCompilerWizard::OnPageQueryWizardButton(unsigned index)
{
    const CReusePropertyPage* page = GetPage(static_cast<int>(index));
    switch (page ? page->GetTemplateId() : 0) {
    case CCompilerWizardLogic::PageApplySetting:
    case CCompilerWizardLogic::PageBookHtmlSetting:
        return PSWIZB_NEXT;
    case CCompilerWizardLogic::PageSelectDestDir:
        return m_destDirLogic.IsFirstPage() ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT;
    case CCompilerWizardLogic::PageProgress:
        return 0;
    case CCompilerWizardLogic::PageFinish:
        return PSWIZB_FINISH;
    default:
        return PSWIZB_BACK | PSWIZB_NEXT;
    }
}

ComposeExitStatus CCompilerWizard::ExitStatus(int result)
{
    return CCompilerWizardLogic::ExitStatusOf(result == ID_WIZFINISH, m_pFinish->Logic().Succeeded());
}
