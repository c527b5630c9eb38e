#pragma once
// The course's questions asked on the UI thread, whichever thread asks: a folder import or a
// section transfer asks from its worker, which waits for the answer while the job runner keeps the
// UI thread dispatching. A question that cannot be asked (the job was cancelled, the windows are
// going) gets the safe answer: no conversion, no message.

#include "coursestore/UserPrompt.h"
#include "promptkit/JobRunner.h"

class CUiThreadPrompt : public IUserPrompt {
public:
    bool QueryYesNoAll(const std::string& question, bool& always) final;
    void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon) final;
    // On a worker nothing: the job runner keeps the UI thread dispatching.
    void PumpWhileWaiting() final;

protected:
    ~CUiThreadPrompt() override = default;
    // UI thread: the windows.
    virtual bool AskYesNoAll(const std::string& question, bool& always) = 0;
    virtual void ShowMessageBox(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon) = 0;
    virtual void DispatchWhileWaiting() = 0;
    // UI thread: no question reaches the windows any more.
    void CloseQuestions() { m_bridge.Close(); }

private:
    Tamrovel::Dialog::MFC::CUiBridge m_bridge;
};
