#pragma once
// The progress page "合成向导--合成中...": five step rows with marks, a status line and a bar.

#include "sitecomposer/windows/CompilerWizard.h"

#include "promptkit/ReusePropertyPage.h"
#include "promptkit/UiChannel.h"
#include "sitecomposer/windows/IconButton.h"

#include <array>
#include <memory>

class wxGauge;
class wxStaticText;

class CProgressPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage, public CProgressPageLogic::IView {
public:
    explicit CProgressPropertyPage(CCompilerWizard& wizard);
    ~CProgressPropertyPage() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    // Stops the composition and waits for the compose thread, keeping the window alive.
    void CancelAndWait();
    CProgressPageLogic& Logic() { return m_logic; }

    void OnStatus(const std::string& text, int position) override;
    void MarkStep(int step) override;
    void ComposeEnded() override;
    void ComposeThreadEnded() override;

private:
    void SetStep(int step);

    CCompilerWizard& m_wizard;
    // Before the logic, so that it outlives the compose thread the logic's destructor joins.
    Tamrovel::Dialog::MFC::CUiChannel m_channel;
    CProgressPageLogic m_logic;
    std::array<wxStaticText*, CProgressPageLogic::StepCount> m_rows{};
    std::array<CIconButton*, CProgressPageLogic::StepCount> m_pStepMark{};
    wxStaticText* m_pStatus = nullptr;
    wxGauge* m_progress = nullptr;
    // The window can outlive this object (the wizard's members go before its child windows); its
    // destroy handler checks this token before touching the channel.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
