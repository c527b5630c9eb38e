#pragma once
// The wizard sheet's moves and button states, without the window.

#include "promptkit/DialogResult.h"

#include <optional>
#include <vector>

namespace Tamrovel::Dialog::MFC {

class CWizardLogic {
public:
    struct ButtonState {
        bool backEnabled = false;
        bool nextShown = true;
        bool nextEnabled = false;
        bool finishShown = false;
        bool finishEnabled = false;
    };

    // The pages' template ids in page order.
    void AddPage(unsigned templateId) { m_templates.push_back(templateId); }
    int GetPageCount() const { return static_cast<int>(m_templates.size()); }

    // The buttons the PSWIZB_ flags ask for: Finish stands in Next's place when asked for,
    // enabled or not.
    static ButtonState Buttons(unsigned long flags);
    // The state the sheet sets on every page change before the page's own state arrives.
    ButtonState DefaultButtons(int index) const;

    // Where a Back or Next answer leads from page index: -1 stays, 0 the previous or next page,
    // any other value the page of that template id. Nothing when the target does not exist.
    std::optional<int> Target(int index, long answer, bool forward) const;

private:
    std::vector<unsigned> m_templates;
};

}  // namespace Tamrovel::Dialog::MFC
