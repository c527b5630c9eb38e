/*
 * Turns PSWIZB_ flags into the wizard's button state, and a page's Back or Next answer into a page
 * index, using the template ids recorded by AddPage.
 */
#include "promptkit/WizardLogic.h"

namespace Tamrovel::Dialog::MFC {

CWizardLogic::ButtonState CWizardLogic::Buttons(unsigned long flags)
{
    ButtonState state;
    state.backEnabled = (flags & PSWIZB_BACK) != 0;
    // A disabled Finish is still shown: DISABLEDFINISH alone gives finishShown true and
    // finishEnabled false, and Next is hidden.
    state.finishShown = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    state.finishEnabled = (flags & PSWIZB_FINISH) != 0;
    state.nextShown = !state.finishShown;
    state.nextEnabled = (flags & PSWIZB_NEXT) != 0;
    return state;
}

CWizardLogic::ButtonState CWizardLogic::DefaultButtons(int index) const
{
    // Page 0 gets Next only; index 2 gives Back|Next.
    const unsigned long back = index > 0 ? static_cast<unsigned long>(PSWIZB_BACK) : 0UL;
    return Buttons(back | PSWIZB_NEXT);
}

std::optional<int> CWizardLogic::Target(int index, long answer, bool forward) const
{
    if (answer == -1)
        return index;
    if (answer == 0) {
        const int target = forward ? index + 1 : index - 1;
        if (target < 0 || target >= GetPageCount())
            return std::nullopt;
        return target;
    }
    // The first page with that template id wins: answer 300 with pages 100, 200, 300 gives 2.
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_templates[i] == static_cast<unsigned>(answer))
            return i;
    return std::nullopt;
}

}  // namespace Tamrovel::Dialog::MFC
