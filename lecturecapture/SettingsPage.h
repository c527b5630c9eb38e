#pragma once
// What the project dialogs and their settings pages say to each other. A page holds the values of
// its controls; the window binds them, the dialog drives the page through ISettingsPage.

#include "lecturecapture/ProjectSetting.h"

#include <string>

namespace Tamrovel::Recorder {

// The title of every message box of the recorder.
inline constexpr const char* kRecorderTitle = "翠岭课堂视频授课录制工具V2.0";

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;
    virtual void UpdateNextStatus(bool bCanNext) = 0;
    // A question with OK and Cancel in a message box of the host; true for OK.
    virtual bool AskOkCancel(const std::string& prompt) = 0;
};

class ISettingsPage {
public:
    virtual ~ISettingsPage() = default;
    virtual std::string GetCaption() const = 0;
    virtual std::string GetTitle() const = 0;
    virtual std::string GetDescription() const = 0;
    virtual std::string GetTip() const = 0;
    virtual void SetSetting(ISettingsHost* oParent, const CProjectSetting& ps) = 0;
    // "" when the page is complete, else the message to show. Asks nothing, so the dialogs may
    // call it on every change.
    virtual std::string GetValidationError() const = 0;
    // Runs when the teacher moves on (Next, Finish) from a page that validated: a page may ask
    // here. "" lets the move happen, else the message to show.
    virtual std::string ConfirmStep() { return ""; }
    virtual void GetSetting(CProjectSetting& ps) const = 0;
};

// What every page keeps: its host, to which it reports changes.
class CSettingsPageLogic : public ISettingsPage {
protected:
    void ReportToHost(bool bCanNext) const
    {
        if (m_host)
            m_host->UpdateNextStatus(bCanNext);
    }
    ISettingsHost* m_host = nullptr;
};

}  // namespace Tamrovel::Recorder
