/*
 * Reads the check period and keeps the flags and pause count that ShouldRun combines into whether
 * the timer runs.
 */
#include "coursestudio/HeartbeatLogic.h"

#include "coursestore/CourseSession.h"
#include "foundation/IniFile.h"

int CHeartbeatLogic::ReadInterval(const std::filesystem::path& iniPath)
{
    const long interval = Tamrovel::CIniFile(iniPath).GetIniInt("SysInfo", "CourseCheckInterval", 0);
    // Only 100 up to CheckInterval*100 ms is taken; a missing key reads 0 and, like any other
    // value outside, gives CheckInterval.
    return interval >= 100 && interval <= CCourseSession::CheckInterval * 100L ? static_cast<int>(interval)
                                                                               : CCourseSession::CheckInterval;
}

void CHeartbeatLogic::Resume()
{
    if (m_nPauses > 0)
        --m_nPauses;
}

void CHeartbeatLogic::EndCheck(bool accepted)
{
    m_bChecking = false;
    // Clearing m_bWanted keeps ShouldRun false until the next Start.
    if (!accepted)
        m_bWanted = false;
}
