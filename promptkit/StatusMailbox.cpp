/*
 * A one-slot mailbox guarded by a mutex. Post overwrites any status not yet taken, and Take
 * empties the slot.
 */
#include "promptkit/StatusMailbox.h"

namespace Tamrovel::Dialog::MFC {

bool CStatusMailbox::Post(const std::string& text, int position)
{
    std::lock_guard lock(m_mutex);
    const bool wasEmpty = !m_status;
    // An unread status is replaced, not queued.
    m_status = Status{text, position};
    return wasEmpty;
}

std::optional<CStatusMailbox::Status> CStatusMailbox::Take()
{
    std::lock_guard lock(m_mutex);
    std::optional<Status> out;
    out.swap(m_status);
    return out;
}

}  // namespace Tamrovel::Dialog::MFC
