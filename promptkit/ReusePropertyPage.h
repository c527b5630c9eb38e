#pragma once
// A page of CReusePropertySheet. The page knows its index and hands its activation and its Back,
// Next and Finish to the sheet, after its own checks (_OnPageBack, _OnPageNext, _OnPageFinish).
// Its caption is the sheet's title while it is the active page.

#include <wx/panel.h>

#include <string>

namespace Tamrovel::Dialog::MFC {

class CReusePropertySheet;

class CReusePropertyPage {
public:
    // A page made without a template has the id -1 (all bits set); a page without a caption leaves
    // the sheet's own in the title bar.
    explicit CReusePropertyPage(unsigned templateId = static_cast<unsigned>(-1), const char* caption = nullptr);
    CReusePropertyPage(const CReusePropertyPage&) = delete;
    CReusePropertyPage& operator=(const CReusePropertyPage&) = delete;
    virtual ~CReusePropertyPage();

    void SetPageIndex(unsigned index) { m_nPageIndex = index; }
    unsigned GetPageIndex() const { return m_nPageIndex; }
    unsigned GetTemplateId() const { return m_nTemplateId; }
    const std::string& GetCaption() const { return m_strCaption; }
    // The page's window, made by the sheet it was added to; the page's controls go on it.
    wxPanel* GetWindow() const { return m_pWnd; }
    CReusePropertySheet* GetSheet() const { return m_pSheet; }

    // The page's window exists: build its controls.
    virtual bool OnInitDialog() { return true; }
    // Posts the sheet's button state for this page, tells the sheet, and answers whether the page
    // may become active.
    virtual bool OnSetActive();
    virtual bool OnKillActive() { return true; }
    // -1 stays on the page, 0 moves one page, another value is the template id to move to.
    virtual long OnWizardBack();
    virtual long OnWizardNext();
    virtual bool OnWizardFinish();

protected:
    virtual bool _OnPageBack() { return true; }
    virtual bool _OnPageNext() { return true; }
    virtual bool _OnPageFinish() { return true; }

private:
    friend class CReusePropertySheet;

    unsigned m_nTemplateId;
    std::string m_strCaption;
    unsigned m_nPageIndex = 0;
    CReusePropertySheet* m_pSheet = nullptr;
    wxPanel* m_pWnd = nullptr;
    bool m_bInitialized = false;
};

}  // namespace Tamrovel::Dialog::MFC
