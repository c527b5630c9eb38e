/*
 * A wizard dialog that shows caller-owned pages one at a time in a book, giving each page a blank
 * panel of its own. Back, Next and Finish go to the active page's OnWizardBack, OnWizardNext and
 * OnWizardFinish. m_logic turns those answers into the index to show, and gives each index its
 * default button state. Pages must all be added before DoModal, which initializes each page once
 * and then activates the chosen page. The current page can refuse a page change in OnKillActive,
 * and the target page can refuse it in OnSetActive.
 */
#include "promptkit/ReusePropertySheet.h"

#include "promptkit/ReusePropertyPage.h"
#include "uikit/OpenDialogs.h"

#include <wx/button.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include <algorithm>

namespace Tamrovel::Dialog::MFC {

CReusePropertySheet::CReusePropertySheet(const char* caption, wxWindow* parent, unsigned selectPage)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(caption ? caption : "")),
      m_strCaption(caption ? caption : ""),
      m_nSelectPage(selectPage)
{
    // One margin, 7 dialog units converted to pixels, is used for every gap. Only its x value is
    // taken.
    const int margin = ConvertDialogToPixels(wxSize(7, 7)).x;
    m_pBook = new wxSimplebook(this, wxID_ANY);
    m_pBack = new wxButton(this, ID_WIZBACK, wxString::FromUTF8("< 上一步(&B)"));
    m_pNext = new wxButton(this, ID_WIZNEXT, wxString::FromUTF8("下一步(&N) >"));
    m_pFinish = new wxButton(this, ID_WIZFINISH, wxString::FromUTF8("完成"));
    m_pCancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    // Next starts as the default button. ShowWizardButtons makes Finish the default whenever
    // Finish is shown.
    m_pNext->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_pBack);
    buttons->Add(m_pNext, 0, wxRIGHT, margin);
    buttons->Add(m_pFinish, 0, wxRIGHT, margin);
    buttons->Add(m_pCancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pBook, 1, wxEXPAND | wxALL, margin);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, margin);
    column->Add(buttons, 0, wxEXPAND | wxALL, margin);
    SetSizer(column);
    // Finish stays hidden until a button state asks for it.
    m_pFinish->Hide();

    // Cancel gets no handler here: wxDialog ends the modal loop with wxID_CANCEL, and DoModal
    // reports that as IDCANCEL.
    m_pBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MovePage(false); });
    m_pNext->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MovePage(true); });
    m_pFinish->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FinishWizard(); });
}

CReusePropertySheet::~CReusePropertySheet()
{
    // Null slots are pages already forgotten. Each page still listed is left with no sheet and no
    // window.
    for (auto* page : m_pages) {
        if (page) {
            page->m_pSheet = nullptr;
            page->m_pWnd = nullptr;
        }
    }
}

void CReusePropertySheet::AddPage(CReusePropertyPage* page)
{
    // A null page or one added before is ignored, so each page has one slot and one index.
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    // The index is the position when the page is added: the third page added gets 2.
    page->SetPageIndex(static_cast<unsigned>(m_pages.size()));
    page->m_pSheet = this;
    // The panel is a child of the book, so the dialog destroys it, not the page.
    page->m_pWnd = new wxPanel(m_pBook);
    m_pBook->AddPage(page->m_pWnd, wxString());
    m_pages.push_back(page);
    // The logic receives pages in the same order, so its indices match m_pages.
    m_logic.AddPage(page->GetTemplateId());
}

void CReusePropertySheet::ForgetPage(CReusePropertyPage* page)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    *it = nullptr;
}

CReusePropertyPage* CReusePropertySheet::GetPage(int index) const
{
    // Returns nullptr for a negative or past-end index (m_nActive of -1 included) and for a
    // forgotten slot.
    return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

int CReusePropertySheet::DoModal()
{
    // A sheet with no pages, or with a forgotten page, ends at once as cancelled.
    if (m_pages.empty() || std::find(m_pages.begin(), m_pages.end(), nullptr) != m_pages.end())
        return IDCANCEL;
    for (auto* page : m_pages) {
        // The flag keeps a second DoModal from initializing a page again.
        if (!page->m_bInitialized) {
            page->m_bInitialized = true;
            page->OnInitDialog();
        }
    }
    // Fit runs after the pages have initialized, so the book's size covers their content.
    Fit();
    CentreOnParent();
    // Resetting the active index means the first activation calls no OnKillActive and never
    // short-circuits on an equal index.
    m_nActive = -1;
    // The start page is clamped to the last page: with selectPage 5 and 3 pages, page 2 opens. If
    // that page refuses, the sheet never shows.
    if (!SetActivePage(std::min<int>(static_cast<int>(m_nSelectPage), GetPageCount() - 1)))
        return IDCANCEL;
    // Any other end code, such as Cancel or a close, counts as cancelled.
    return ShowModal() == ID_WIZFINISH ? ID_WIZFINISH : IDCANCEL;
}

bool CReusePropertySheet::SetActivePage(int index)
{
    CReusePropertyPage* target = GetPage(index);
    if (!target)
        return false;
    // Choosing the page already active calls no page hooks.
    if (index == m_nActive)
        return true;
    // If the current page vetoes, the target page is never asked.
    if (CReusePropertyPage* current = GetActivePage(); current && !current->OnKillActive())
        return false;
    // If the target refuses, the current page has already run OnKillActive but stays active.
    if (!target->OnSetActive())
        return false;
    m_nActive = index;
    m_pBook->ChangeSelection(static_cast<size_t>(index));
    SetTitle(wxString::FromUTF8(target->GetCaption().empty() ? m_strCaption : target->GetCaption()));
    // Each activation resets the buttons to the logic's defaults for that index. A page can change
    // them afterwards through SetWizardButtons.
    ShowWizardButtons(m_logic.DefaultButtons(index));
    return true;
}

void CReusePropertySheet::SetWizardButtons(unsigned long flags)
{
    ShowWizardButtons(CWizardLogic::Buttons(flags));
}

void CReusePropertySheet::ShowWizardButtons(const CWizardLogic::ButtonState& state)
{
    m_pBack->Enable(state.backEnabled);
    m_pNext->Show(state.nextShown);
    m_pNext->Enable(state.nextEnabled);
    m_pFinish->Show(state.finishShown);
    m_pFinish->Enable(state.finishEnabled);
    (state.finishShown ? m_pFinish : m_pNext)->SetDefault();
    // Showing or hiding Next and Finish changes the button row, so the layout is redone.
    Layout();
    // The button that had the focus may just have been hidden or disabled.
    KeepFocusInSight();
}

void CReusePropertySheet::KeepFocusInSight()
{
    // Before the sheet shows, the open dialog's hook gives the page's first entry control the focus
    // by the same rule.
    if (!IsShown())
        return;
    const wxWindow* focus = FindFocus();
    // A focus that is inside this dialog, on screen and enabled is left where it is.
    if (focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == this && focus->IsShownOnScreen() &&
        focus->IsEnabled())
        return;
    // The control that had it went with the page, or the button hid or greyed: GTK then leaves the
    // window without a focus, where no key reaches the wizard.
    wxWindow* target = GetActivePage() ? Ui::FirstEntryControl(GetActivePage()->GetWindow()) : nullptr;
    // The page's first entry control wins. Without one, the first shown and enabled button in this
    // order gets the focus: Finish (or Next while Finish is hidden), then Cancel, then Back.
    for (wxWindow* button : {static_cast<wxWindow*>(m_pFinish->IsShown() ? m_pFinish : m_pNext),
                             static_cast<wxWindow*>(m_pCancel), static_cast<wxWindow*>(m_pBack)}) {
        if (!target && button->IsShown() && button->IsEnabled())
            target = button;
    }
    if (target)
        target->SetFocus();
}

void CReusePropertySheet::MovePage(bool forward)
{
    CReusePropertyPage* page = GetActivePage();
    if (!page)
        return;
    const long answer = forward ? page->OnWizardNext() : page->OnWizardBack();
    // The logic maps the page's answer, the current index and the direction to a target. No
    // target, or the current index, keeps the page in place.
    if (auto target = m_logic.Target(m_nActive, answer, forward); target && *target != m_nActive)
        SetActivePage(*target);
}

void CReusePropertySheet::FinishWizard()
{
    CReusePropertyPage* page = GetActivePage();
    // A page that refuses to finish keeps the wizard open. ID_WIZFINISH is the code DoModal
    // reports as finished.
    if (page && page->OnWizardFinish())
        EndModal(ID_WIZFINISH);
}

}  // namespace Tamrovel::Dialog::MFC
