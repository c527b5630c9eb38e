#pragma once
// What the two dialogs that host settings pages share: their own project, their pages in order,
// and the message boxes the window lends them.

#include "lecturecapture/SettingsPage.h"

#include <functional>
#include <string>
#include <vector>

namespace Tamrovel::Recorder {

class CSettingsDialogLogic : public ISettingsHost {
public:
    // The window's questions; without them every question is answered Cancel or No.
    std::function<bool(const std::string& prompt)> askOkCancel;
    std::function<bool(const std::string& prompt)> askYesNo;
    // Runs the slide import, so the window keeps painting while it works.
    CProjectSetting::Job runJob;
    // Runs after the buttons' states changed.
    std::function<void()> onButtonsChanged;

    // What a button that ends or moves the dialog came to: the message to show when it failed,
    // and the page it concerns (-1: none).
    struct Outcome {
        bool ok = false;
        std::string message;
        int page = -1;
    };

    // The project is copied in and every page is filled from it with this dialog as host.
    void SetProjectSetting(const CProjectSetting& ps);
    const CProjectSetting& GetProjectSetting() const { return m_ps; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    ISettingsPage& GetPage(int index) const { return *m_pages[index]; }

    bool AskOkCancel(const std::string& prompt) override { return askOkCancel && askOkCancel(prompt); }

protected:
    // The first page's validation message in page order, and that page.
    Outcome FirstValidationError() const;
    virtual void OnProjectSet() = 0;
    void ButtonsChanged() const
    {
        if (onButtonsChanged)
            onButtonsChanged();
    }

    CProjectSetting m_ps;
    std::vector<ISettingsPage*> m_pages;
};

}  // namespace Tamrovel::Recorder
