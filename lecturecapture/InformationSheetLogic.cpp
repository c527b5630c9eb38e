/*
 * Fills the information page from a project setting and writes it back, keeping the five texts in
 * one array indexed by Field. SetSetting and SetField each report to the host after a change,
 * while GetSetting only copies the texts out.
 */
#include "lecturecapture/InformationSheetLogic.h"

namespace Tamrovel::Recorder {

void CInformationSheetLogic::SetSetting(ISettingsHost* oParent, const CProjectSetting& ps)
{
    // The host is kept before the fields change, so the ReportToHost call below has a host to
    // tell.
    m_host = oParent;
    m_fields[Title] = ps.Title;
    m_fields[Author] = ps.Author;
    m_fields[Copyright] = ps.Copyright;
    m_fields[Rating] = ps.Rating;
    m_fields[Description] = ps.Description;
    // Reported even when every text is empty, since the page has no invalid state.
    ReportToHost(true);
}

void CInformationSheetLogic::GetSetting(CProjectSetting& ps) const
{
    // Copies back all five texts, including any that SetField left empty.
    ps.Title = m_fields[Title];
    ps.Author = m_fields[Author];
    ps.Copyright = m_fields[Copyright];
    ps.Rating = m_fields[Rating];
    ps.Description = m_fields[Description];
}

void CInformationSheetLogic::SetField(Field field, std::string_view text)
{
    // The text is copied, so the caller's buffer may go away after the call.
    m_fields[field] = std::string(text);
    ReportToHost(true);
}

}  // namespace Tamrovel::Recorder
