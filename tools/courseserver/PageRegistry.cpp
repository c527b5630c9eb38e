/*
 * Registers and finds page handlers by a key that lowers ASCII letters and turns backslashes into
 * slashes, so "ISAPI\Login.DLL" and "isapi/login.dll" name one page.
 */
#include "PageRegistry.h"

#include <cctype>

namespace Tamrovel::CourseServer {

std::string PageRegistry::Key(const std::string& path)
{
    std::string key;
    for (char c : path)
        key += c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void PageRegistry::Add(const std::string& path, PageHandler handler)
{
    // A later Add with the same key replaces the handler.
    m_pages[Key(path)] = std::move(handler);
}

const PageHandler* PageRegistry::Find(const std::string& path) const
{
    const auto it = m_pages.find(Key(path));
    return it == m_pages.end() ? nullptr : &it->second;
}

}  // namespace Tamrovel::CourseServer
