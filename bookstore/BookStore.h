#pragma once
// A node store opened from a source text.

#include <string>

class CBookStore {
public:
    CBookStore() = default;
    virtual ~CBookStore() = default;
    CBookStore(const CBookStore&) = delete;
    CBookStore& operator=(const CBookStore&) = delete;

    virtual void Open(const std::string& source) = 0;
    virtual void Close() {}
    bool IsOpen() const { return m_bOpen; }
    const std::string& GetSource() const { return m_strSource; }
    // Closes an open store and marks it closed.
    void CloseIfOpen()
    {
        if (m_bOpen) {
            Close();
            m_bOpen = false;
        }
    }

protected:
    std::string m_strSource;
    bool m_bOpen = false;
};
