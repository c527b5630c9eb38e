#pragma once
// A wizard whose decisions live in the sheet: each page asks the sheet, by its index, for its
// buttons, and for where Back and Next lead and whether Finish may end the wizard. A wizard is one
// sheet class with these overrides and plain pages.
// The title bar shows the active page's caption (the sheet's own for a page without one), and the
// keyboard focus stays on a control in sight whatever a page change hides or greys, so that the
// keys, Esc among them, reach the wizard on every page.

#include "promptkit/DialogResult.h"
#include "promptkit/WizardLogic.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxButton;
class wxSimplebook;

namespace Tamrovel::Dialog::MFC {

class CReusePropertyPage;

class CReusePropertySheet : public wxDialog {
public:
    CReusePropertySheet(const char* caption, wxWindow* parent = nullptr, unsigned selectPage = 0);
    ~CReusePropertySheet() override;

    // The page is owned by the caller; its index is its position unless the caller sets another.
    void AddPage(CReusePropertyPage* page);
    // ID_WIZFINISH when finished, IDCANCEL when cancelled.
    int DoModal();

    void SetWizardButtons(unsigned long flags);
    bool SetActivePage(int index);
    int GetActiveIndex() const { return m_nActive; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CReusePropertyPage* GetPage(int index) const;
    CReusePropertyPage* GetActivePage() const { return GetPage(m_nActive); }

    virtual unsigned long OnPageQueryWizardButton(unsigned index) { return PSWIZB_BACK | PSWIZB_NEXT; }
    virtual bool OnPageActive(unsigned index) { return true; }
    virtual long OnPageBack(unsigned index) { return 0; }
    virtual long OnPageNext(unsigned index) { return 0; }
    virtual bool OnPageFinish(unsigned index) { return true; }

private:
    friend class CReusePropertyPage;
    void ForgetPage(CReusePropertyPage* page);
    void ShowWizardButtons(const CWizardLogic::ButtonState& state);
    void KeepFocusInSight();
    void MovePage(bool forward);
    void FinishWizard();

    CWizardLogic m_logic;
    std::string m_strCaption;
    std::vector<CReusePropertyPage*> m_pages;
    int m_nActive = -1;
    unsigned m_nSelectPage;
    wxSimplebook* m_pBook = nullptr;
    wxButton* m_pBack = nullptr;
    wxButton* m_pNext = nullptr;
    wxButton* m_pFinish = nullptr;
    wxButton* m_pCancel = nullptr;
};

}  // namespace Tamrovel::Dialog::MFC
