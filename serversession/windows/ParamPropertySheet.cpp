/*
 * Stores the pages' named parameters in a map; GetParam looks a name up with find, so an unknown
 * name yields nullptr and adds no entry.
 */
#include "serversession/windows/ParamPropertySheet.h"

CParamPropertySheet::CParamPropertySheet(const char* caption, wxWindow* parent, unsigned selectPage)
    : CReusePropertySheet(caption, parent, selectPage)
{
}

CParamPropertySheet::~CParamPropertySheet() = default;

void* CParamPropertySheet::GetParam(const char* name) const
{
    const auto found = m_params.find(name);
    return found == m_params.end() ? nullptr : found->second;
}
