#include "Misbehaviour.h"

namespace Tamrovel::CourseServer {

bool Misbehaviour::Set(const std::string& mode, int count)
{
    Fault fault;
    if (mode == "none")
        fault = Fault::none;
    else if (mode == "stall")
        fault = Fault::stall;
    else if (mode == "stall-body")
        fault = Fault::stallBody;
    else if (mode == "short")
        fault = Fault::shortReply;
    else if (mode == "bad-length")
        fault = Fault::badLength;
    else
        return false;
    std::lock_guard lock(m_mutex);
    m_fault = fault;
    m_remaining = count > 0 ? count : 1;
    return true;
}

Fault Misbehaviour::Take()
{
    std::lock_guard lock(m_mutex);
    if (m_fault == Fault::none || m_remaining <= 0)
        return Fault::none;
    const Fault fault = m_fault;
    if (--m_remaining == 0)
        m_fault = Fault::none;
    return fault;
}

}  // namespace Tamrovel::CourseServer
