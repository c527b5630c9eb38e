/*
 * Hands out the variant set by SetCurrent or, with none, one CourseStudio object built on first
 * use.
 */
#include "coursestudio/windows/StudioVariantWindows.h"

namespace {

CStudioVariantWindows* g_pCurrent = nullptr;

}  // namespace

CStudioVariantWindows& CStudioVariantWindows::Current()
{
    static CStudioVariantWindows courseStudio;
    return g_pCurrent ? *g_pCurrent : courseStudio;
}

void CStudioVariantWindows::SetCurrent(CStudioVariantWindows* windows)
{
    g_pCurrent = windows;
}
