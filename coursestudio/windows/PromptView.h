#pragma once
// The right pane while a section's content is open in another window or program: what the teacher
// should do, and for an outside editor the button that shows the content again.

#include "coursestudio/windows/BookShowView.h"

class wxButton;
class wxStaticText;

class CPromptView : public CBookShowView {
public:
    enum { IDD = 343, IDC_TEXT = 1193, IDC_REFRESH = 1194, IDC_FRAME = 1047 };

    CPromptView(wxWindow* parent, IViewHost& host);
    // Says what m_nPrompt asks of the teacher.
    void ShowNode() override;

private:
    void OnRefresh();

    wxStaticText* m_pText;
    wxButton* m_pRefresh;
};
