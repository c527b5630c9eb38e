#pragma once
// An environment variable set (or, with nullptr, unset) for a scope: the old value, or its absence,
// comes back at the end.

#include <cstdlib>
#include <optional>
#include <string>

namespace Tamrovel::Testing {

class CScopedVariable {
public:
    CScopedVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    CScopedVariable(const char* name, const std::string& value) : CScopedVariable(name, value.c_str()) {}
    ~CScopedVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace Tamrovel::Testing
