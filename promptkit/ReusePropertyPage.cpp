/*
 * Forwards a wizard page's activation and its Back, Next and Finish to the owning sheet, after the
 * page's own checks. A page with no sheet answers with defaults.
 */
#include "promptkit/ReusePropertyPage.h"

#include "promptkit/ReusePropertySheet.h"

namespace Tamrovel::Dialog::MFC {

CReusePropertyPage::CReusePropertyPage(unsigned templateId, const char* caption)
    : m_nTemplateId(templateId),
      m_strCaption(caption ? caption : "")
{
}

CReusePropertyPage::~CReusePropertyPage()
{
    // Detaches from the sheet, so the sheet no longer points to this page.
    if (m_pSheet)
        m_pSheet->ForgetPage(this);
}

bool CReusePropertyPage::OnSetActive()
{
    CReusePropertySheet* sheet = m_pSheet;
    if (!sheet)
        return true;
    const unsigned long buttons = sheet->OnPageQueryWizardButton(m_nPageIndex);
    // Posted, so that it takes effect after the sheet's own handling of the page change.
    sheet->CallAfter([sheet, buttons] { sheet->SetWizardButtons(buttons); });
    sheet->OnPageActive(m_nPageIndex);
    return true;
}

long CReusePropertyPage::OnWizardBack()
{
    // A failed page check returns -1, so the wizard stays on the page without asking the sheet.
    if (!_OnPageBack())
        return -1;
    return m_pSheet ? m_pSheet->OnPageBack(m_nPageIndex) : 0;
}

long CReusePropertyPage::OnWizardNext()
{
    if (!_OnPageNext())
        return -1;
    return m_pSheet ? m_pSheet->OnPageNext(m_nPageIndex) : 0;
}

bool CReusePropertyPage::OnWizardFinish()
{
    if (!_OnPageFinish())
        return false;
    // Without a sheet, finishing is allowed.
    return m_pSheet ? m_pSheet->OnPageFinish(m_nPageIndex) : true;
}

}  // namespace Tamrovel::Dialog::MFC
