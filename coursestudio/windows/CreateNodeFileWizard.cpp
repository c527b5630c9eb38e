/*
 * Builds the two-page wizard that fills one NodeFileParam. The type page reads m_preset. The
 * parameter page learns the chosen type through GetChosenType, reaches the in-site link chooser
 * through a forwarding lambda, and writes m_param at Finish. The sheet owns both pages and adds
 * them in order.
 */
#include "coursestudio/windows/CreateNodeFileWizard.h"

#include "coursestudio/windows/CreateFileParamSetPropertyPage.h"
#include "coursestudio/windows/SelectCreateTypePropertyPage.h"

using namespace Tamrovel::Dialog::MFC;

CCreateNodeFileWizard::CCreateNodeFileWizard(const char* caption, wxWindow* parent, unsigned selectPage)
    : CReusePropertySheet(caption, parent, selectPage),
      m_pTypePage(std::make_unique<CSelectCreateTypePropertyPage>(m_preset)),
      m_pParamPage(std::make_unique<CCreateFileParamSetPropertyPage>([this] { return GetChosenType(); },
                                                                     [this](wxWindow* parent, std::string& link) {
                                                                         // With no chooser set, the page's "设置(&B)..."
                                                                         // answers false and gives no link, rather than
                                                                         // calling an empty function.
                                                                         return m_inSiteLinkChooser &&
                                                                                m_inSiteLinkChooser(parent, link);
                                                                     },
                                                                     m_param))
{
    // Stays -1 until the parameter page's Finish fills the parameters.
    m_param.nCreateType = -1;
    AddPage(m_pTypePage.get());
    AddPage(m_pParamPage.get());
}

CCreateNodeFileWizard::~CCreateNodeFileWizard() = default;

void CCreateNodeFileWizard::SetPresetType(int createType, const std::string& suggestion)
{
    m_preset = {createType, suggestion};
}

int CCreateNodeFileWizard::GetChosenType() const
{
    return m_pTypePage->GetCreateType();
}

unsigned long CCreateNodeFileWizard::OnPageQueryWizardButton(unsigned index)
{
    // Page 0 offers Next only. Page 1, the last, offers Back and Finish.
    return index == 0 ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_FINISH;
}
