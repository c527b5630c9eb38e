#include "sitecomposer/windows/ProgressPropertyPage.h"

#include "uikit/UiWait.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

constexpr int kRowIds[CProgressPageLogic::StepCount] = {1061, 1062, 1049, 1050, 1052};
constexpr int kMarkIds[CProgressPageLogic::StepCount] = {1063, 1064, 1054, 1055, 1059};
constexpr unsigned kRunningBitmap = 137;
constexpr unsigned kDoneBitmap = 138;
constexpr CIconButton::COLORREF kWhite = 0xFFFFFF;
// The key of the status line in the channel: only the latest one is shown.
constexpr int kStatusLineReport = 1;

}  // namespace

CProgressPropertyPage::CProgressPropertyPage(CCompilerWizard& wizard)
    : CReusePropertyPage(CCompilerWizardLogic::PageProgress, "合成向导--合成中..."),
      m_wizard(wizard),
      m_logic(wizard.Logic(), this)
{
}

CProgressPropertyPage::~CProgressPropertyPage()
{
    if (m_logic.IsComposing())
        CancelAndWait();
}

bool CProgressPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    // Reports still queued when the page's window goes are dropped.
    page->Bind(wxEVT_DESTROY, [this, page, alive = std::weak_ptr<int>(m_lifetime)](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == page && !alive.expired())
            m_channel.Close();
        event.Skip();
    });
    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto group = [&](const char* title, int first, int last) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, page, U8(title));
        for (int i = first; i <= last; ++i) {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            m_pStepMark[i] = new CIconButton(page, kMarkIds[i]);
            m_pStepMark[i]->Disable();
            m_pStepMark[i]->Hide();
            m_rows[i] = new wxStaticText(page, kRowIds[i], U8(CProgressPageLogic::StepTexts[i]));
            // A mark shown later takes the place it had hidden: the page does not grow under the
            // status line and the bar, which the sheet's size (fitted as it opens) would cut off.
            row->Add(m_pStepMark[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 6);
            row->Add(m_rows[i], 1, wxALIGN_CENTER_VERTICAL);
            row->SetMinSize(wxSize(-1, 20));
            box->Add(row, 0, wxEXPAND | wxALL, 3);
        }
        column->Add(box, 0, wxEXPAND | wxALL, 5);
    };
    group("申报网站合成：", 0, 1);
    group("课程网站合成：", 2, 4);
    m_pStatus = new wxStaticText(page, 1006, wxString(), wxDefaultPosition, wxSize(420, -1),
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    column->Add(m_pStatus, 0, wxEXPAND | wxALL, 5);
    m_progress = new wxGauge(page, 1002, 100);
    column->Add(m_progress, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(column);
    return true;
}

bool CProgressPropertyPage::OnSetActive()
{
    const bool active = CReusePropertyPage::OnSetActive();
    m_logic.LoadComposeSettings(m_wizard.ApplyLogic(), m_wizard.BookHtmlLogic(), m_wizard.DestDirLogic());
    const auto rows = m_logic.StepRows();
    for (int i = 0; i < CProgressPageLogic::StepCount; ++i) {
        m_rows[i]->Enable(rows[i].Enabled);
        m_rows[i]->Show(rows[i].Shown);
    }
    GetWindow()->Layout();
    m_logic.Start();
    return active;
}

void CProgressPropertyPage::CancelAndWait()
{
    m_logic.CancelComposing();
    // The window keeps painting until the compose thread announces its end.
    Tamrovel::Ui::WaitWithEvents([this] { return !m_logic.IsComposing(); });
    m_logic.CancelAndWait();
}

void CProgressPropertyPage::OnStatus(const std::string& text, int position)
{
    m_channel.PostLatest(kStatusLineReport, [this, text, position] {
        if (!text.empty())
            m_pStatus->SetLabel(U8(text));
        if (position != -1)
            m_progress->SetValue(std::clamp(position, 0, 100));
    });
}

void CProgressPropertyPage::MarkStep(int step)
{
    m_channel.Post([this, step] { SetStep(step); });
}

void CProgressPropertyPage::ComposeEnded()
{
    // Told only for a run that ended as a whole: a cancel asked since came too late.
    m_channel.Post([this] { m_wizard.GoToPage(CCompilerWizardLogic::PageFinish); });
}

void CProgressPropertyPage::ComposeThreadEnded()
{
    // Not through the channel: a wait must end even when the page's window has gone.
    Tamrovel::Ui::WakeUiThread();
}

void CProgressPropertyPage::SetStep(int step)
{
    if (step < 0 || step >= CProgressPageLogic::StepCount)
        return;
    m_pStatus->SetLabel(wxString());
    m_progress->SetValue(0);
    CIconButton* mark = m_pStepMark[step];
    mark->SetBitmaps(kRunningBitmap, kWhite);
    mark->m_bShowDisabledBitmap = false;
    mark->Show();
    // A step whose row is disabled never ran: it gets no done mark.
    if (step > 0 && m_rows[step - 1]->IsEnabled()) {
        m_pStepMark[step - 1]->SetBitmaps(kDoneBitmap, kWhite);
        m_pStepMark[step - 1]->m_bShowDisabledBitmap = false;
        m_pStepMark[step - 1]->Show();
    }
    GetWindow()->Layout();
}
