#pragma once
// When the course-check timer of the main frame runs: while a course is open, except while a
// check runs or something pauses it (a course check's question, a child program such as
// SiteComposer, the recorder or WebFetch). The window starts or stops its timer after every change.

#include <filesystem>

class CHeartbeatLogic {
public:
    // [SysInfo] CourseCheckInterval of the settings file in milliseconds (tests shorten the
    // period with it); the session's period when the key is missing or below 100.
    static int ReadInterval(const std::filesystem::path& iniPath);

    // A course was opened (with the period read for it once) or closed.
    void Start(int interval)
    {
        m_bWanted = true;
        m_nInterval = interval;
    }
    void Stop() { m_bWanted = false; }
    // The period of the open course, in milliseconds.
    int GetInterval() const { return m_nInterval; }
    // Pauses nest; each Pause is ended by one Resume.
    void Pause() { ++m_nPauses; }
    void Resume();
    // Around the check itself; a refused check ends the heartbeat.
    void BeginCheck() { m_bChecking = true; }
    void EndCheck(bool accepted);

    bool ShouldRun() const { return m_bWanted && m_nPauses == 0 && !m_bChecking; }
    bool IsWanted() const { return m_bWanted; }
    bool IsChecking() const { return m_bChecking; }
    bool IsPaused() const { return m_nPauses > 0; }

private:
    bool m_bWanted = false;
    bool m_bChecking = false;
    int m_nPauses = 0;
    int m_nInterval = 0;
};
