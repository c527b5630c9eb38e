// Voduzadoroz: the authoring program's application built with the application-website variant.
#include "voduzadoroz/VoduzadorozVariant.h"
#include "voduzadoroz/windows/VoduzadorozWindows.h"

#include "coursestudio/windows/StudioWxApp.h"
#include "uikit/ProgramMain.h"

class CVoduzadorozWxApp : public CStudioWxApp {
protected:
    void SelectVariant() override
    {
        CAuthoringVariant::SetCurrent(VoduzadorozVariant());
        CStudioVariantWindows::SetCurrent(&m_windows);
    }

private:
    CVoduzadorozWindows m_windows;
};

SUITE_IMPLEMENT_APP(CVoduzadorozWxApp);
