#pragma once
// The target page "合成向导--选择目标文件夹".

#include "sitecomposer/windows/CompilerWizard.h"

#include "promptkit/ReusePropertyPage.h"

class wxStaticText;
class wxTextCtrl;

class CSelectDestDirPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    explicit CSelectDestDirPropertyPage(CCompilerWizard& wizard)
        : CReusePropertyPage(CCompilerWizardLogic::PageSelectDestDir, "合成向导--选择目标文件夹"),
          m_wizard(wizard)
    {
    }
    bool OnInitDialog() override;
    bool OnSetActive() override;
    long OnWizardBack() override;
    long OnWizardNext() override;
    wxTextCtrl* DirEdit() const { return m_pEdit; }

private:
    CCompilerWizard& m_wizard;
    wxTextCtrl* m_pEdit = nullptr;
    // Where the proposed folder comes from, when the course's settings proposed it.
    wxStaticText* m_pProposal = nullptr;
};
