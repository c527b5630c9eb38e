#pragma once
// Page 1 of the new-section-file wizard, "创建栏目文件－－选择文件类型": nine radios, one for
// each create type, with their tips.

#include "coursestudio/CreateNodeFileWizardLogic.h"
#include "promptkit/ReusePropertyPage.h"

class CSelectCreateTypePropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 364 };

    // The preset is read as the page is first shown: the wizard may fill it until then.
    explicit CSelectCreateTypePropertyPage(const CCreateNodeFileWizardLogic::Preset& preset);

    bool OnInitDialog() override;
    // The create type chosen at Next; -1 before.
    int GetCreateType() const { return m_nCreateType; }
    // Checks the radio of a create type (as the user's click would).
    void CheckType(int createType);

protected:
    bool _OnPageNext() override;

private:
    const CCreateNodeFileWizardLogic::Preset& m_preset;
    int m_nCreateType = -1;
};
