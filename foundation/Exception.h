#pragma once
// The suite's exception family: every failure carries a ready-made text that a command handler
// can show as it stands.

#include <cerrno>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>

namespace Tamrovel {

// The text with a stage named as its place. Work made in a stage (a folder beside the place the
// user chose, which takes that place only when whole) is told as the place: every mention of the
// stage, or of a path below it, becomes the place, or the same path below the place.
std::string NameStageAsPlace(std::string_view text, std::string_view stage, std::string_view place);

class CException : public std::exception {
public:
    CException() = default;
    explicit CException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const noexcept { return m_message; }
    // The message names the place where it named the stage (NameStageAsPlace), for a handler
    // that rethrows what failed in a stage.
    void NameStageAsPlace(std::string_view stage, std::string_view place)
    {
        m_message = Tamrovel::NameStageAsPlace(m_message, stage, place);
    }

protected:
    std::string m_message;
};

class CRunException : public CException {
public:
    CRunException() = default;
    explicit CRunException(const std::string& message) : CException(message) {}
};

// Text of a system error code (errno value). `module` names a library whose own codes are
// looked up first; codes nobody knows give "Unknown Error!".
std::string GetSystemErrorText(int code, const char* module = nullptr);
// GetSystemErrorText of the calling thread's errno.
std::string GetLastErrorText(const char* module = nullptr);

namespace File {

// An errno value as an error code.
inline std::error_code Errno(int error)
{
    return std::error_code(error, std::generic_category());
}

// Whether a system cause (an errno value) is a full disk: no space left, or the user's quota used up.
constexpr bool IsNoSpace(int error) noexcept
{
    return error == ENOSPC || error == EDQUOT;
}
// The same for an error code of the system's causes (what file functions give).
inline bool IsNoSpace(const std::error_code& error) noexcept
{
    return (error.category() == std::generic_category() || error.category() == std::system_category()) &&
           IsNoSpace(error.value());
}

class CFileException : public CRunException {
public:
    // printf expansion of the format (at most 1023 characters), then "(system text)" when errno
    // is not 0 at construction.
    explicit CFileException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same with the error given explicitly (0: nothing appended).
    CFileException(std::error_code error, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The system's cause (errno value), 0 when none was known.
    int Error() const noexcept { return m_nError; }

private:
    int m_nError = 0;
};

}  // namespace File

namespace Net {

class CHttpClientException : public CRunException {
public:
    // Where a request failed: on the way (no connection could be made, or it was cut, reset or
    // silent before the reply was whole), where asking again may get through; or in the reply
    // itself (a status, a length or a body refused), which asking again would only repeat.
    enum class Cause { Reply, Connection };

    CHttpClientException();
    explicit CHttpClientException(const std::string& message, Cause cause = Cause::Reply)
        : CRunException(message),
          m_cause(cause)
    {
    }
    // The message the user reads, and the transport library's own (English) words for the log.
    CHttpClientException(const std::string& message, std::string libraryText, Cause cause = Cause::Reply)
        : CRunException(message),
          m_libraryText(std::move(libraryText)),
          m_cause(cause)
    {
    }
    // Empty when the failure is our own finding rather than the library's.
    const std::string& LibraryText() const noexcept { return m_libraryText; }
    bool IsConnectionFailure() const noexcept { return m_cause == Cause::Connection; }

private:
    std::string m_libraryText;
    Cause m_cause = Cause::Reply;
};

}  // namespace Net

namespace COM {

// Failure of a database or document call. `Error` keeps the code of the failed call.
class CCOMException : public CRunException {
public:
    explicit CCOMException(long hr);
    CCOMException(long hr, const std::string& message) : CRunException(message), m_hr(hr) {}
    long Error() const noexcept { return m_hr; }

private:
    long m_hr = 0;
};

}  // namespace COM

}  // namespace Tamrovel
