// Voduzadoroz: the authoring program's application built with the application-website variant.
// "--register-file-type" registers the variant's file type for an installation and ends, without windows.
#include "voduzadoroz/VoduzadorozVariant.h"
#include "voduzadoroz/windows/VoduzadorozWindows.h"

#include "coursestudio/CourseFileType.h"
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

namespace {

std::optional<int> RegisterCommand(int argc, char** argv)
{
    return CCourseFileType::RunRegisterCommand(argc, argv, VoduzadorozVariant());
}

}  // namespace

SUITE_IMPLEMENT_APP_WITH_COMMAND(CVoduzadorozWxApp, RegisterCommand);
