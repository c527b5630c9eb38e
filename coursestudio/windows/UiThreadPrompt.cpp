/*
 * Sends each question to the UI thread through the bridge and copies the answer back to the
 * caller. The locals start false, so if the bridge does not run the call, the caller gets no and
 * an unticked always.
 */
#include "coursestudio/windows/UiThreadPrompt.h"

bool CUiThreadPrompt::QueryYesNoAll(const std::string& question, bool& always)
{
    bool yes = false;
    bool ticked = false;
    m_bridge.RunOnUiThread([&] { yes = AskYesNoAll(question, ticked); });
    always = ticked;
    return yes;
}

void CUiThreadPrompt::ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon)
{
    m_bridge.RunOnUiThread([&] { ShowMessageBox(text, caption, icon); });
}

void CUiThreadPrompt::PumpWhileWaiting()
{
    if (Tamrovel::Dialog::MFC::CUiBridge::IsUiThread())
        DispatchWhileWaiting();
}
