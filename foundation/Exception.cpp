/*
 * Builds the message texts of the suite's exceptions. Formatted text is capped at kMaxMessage
 * bytes without cutting a UTF-8 character, the system's error text is appended in parentheses, and
 * COM result codes get a fixed text. NameStageAsPlace separately rewrites each occurrence of one
 * path inside a text as another.
 */
#include "foundation/Exception.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Tamrovel {

namespace {

constexpr size_t kMaxMessage = 1023;

std::string FormatMessage1K(const char* format, va_list args)
{
    if (!format)
        return {};
    // One byte beyond the limit is kept, so that a cut can see whether it splits a character.
    char buffer[kMaxMessage + 2];
    // vsnprintf returns the length the full text would have had, so an n above kMaxMessage means
    // the text was cut, and the buffer's extra byte then holds the first byte past the limit.
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return {};
    size_t length = std::min<size_t>(static_cast<size_t>(n), kMaxMessage);
    // A byte of the form 10xxxxxx continues a character, so while the first dropped byte is one,
    // the cut backs off, and the partial character's lead byte is dropped too. For example, with a
    // three-byte character at bytes 1022 to 1024, byte 1023 is a continuation, so length drops to
    // 1022, whose byte is a lead, and bytes 0 to 1021 are kept.
    if (length < static_cast<size_t>(n))
        while (length > 0 && (static_cast<unsigned char>(buffer[length]) & 0xC0) == 0x80)
            --length;
    return std::string(buffer, length);
}

void AppendSystemText(std::string& message, int code)
{
    if (code != 0)
        message += "(" + GetSystemErrorText(code) + ")";
}

}  // namespace

std::string NameStageAsPlace(std::string_view text, std::string_view stage, std::string_view place)
{
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (stage.size() > 1 && stage.back() == '/')
        stage.remove_suffix(1);
    while (place.size() > 1 && place.back() == '/')
        place.remove_suffix(1);
    if (stage.empty() || place.empty())
        return std::string(text);
    std::string out;
    size_t from = 0;
    // The search resumes one byte after each match, and at < from skips a match that starts inside
    // one already replaced. A match counts only when the byte after it is not alphanumeric, '.',
    // '-' or '_', and the end of the text counts as a space. For stage /s/a and place /p, /s/a/x
    // becomes /p/x, while /s/ab is left as it is.
    for (size_t at = text.find(stage); at != std::string_view::npos; at = text.find(stage, at + 1)) {
        // The stage itself or a path below it, not another name that starts with its name.
        const size_t end = at + stage.size();
        const unsigned char next = end < text.size() ? static_cast<unsigned char>(text[end]) : ' ';
        if (at < from || std::isalnum(next) || next == '.' || next == '-' || next == '_')
            continue;
        out.append(text.substr(from, at - from)).append(place);
        from = end;
    }
    return out.append(text.substr(from));
}

std::string GetSystemErrorText(int code, const char* /*module*/)
{
    // glibc answers unknown codes with "Unknown error N"; the suite's text for that is fixed.
    char buffer[256];
    // This is the GNU form of strerror_r, which returns the text to use, either in buffer or
    // elsewhere, rather than an error code.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    if (!text || !*text || std::strncmp(text, "Unknown error", 13) == 0)
        return "Unknown Error!";
    std::string result(text);
    if (result.size() > kMaxMessage)
        result.resize(kMaxMessage);
    return result;
}

std::string GetLastErrorText(const char* module)
{
    return GetSystemErrorText(errno, module);
}

namespace File {

CFileException::CFileException(const char* format, ...)
{
    // errno is read before formatting, because the formatting calls may change it.
    const int code = errno;
    m_nError = code;
    va_list args;
    va_start(args, format);
    m_message = FormatMessage1K(format, args);
    va_end(args);
    AppendSystemText(m_message, code);
}

CFileException::CFileException(std::error_code error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_message = FormatMessage1K(format, args);
    va_end(args);
    // A zero error_code adds nothing. System or generic category codes are errno values, which set
    // m_nError and get their text from GetSystemErrorText; other categories append their own
    // message and do not set m_nError here.
    if (error) {
        if (error.category() == std::system_category() || error.category() == std::generic_category()) {
            m_nError = error.value();
            AppendSystemText(m_message, error.value());
        } else {
            m_message += "(" + error.message() + ")";
        }
    }
}

}  // namespace File

namespace Net {

// The message is errno's text at the moment of construction.
CHttpClientException::CHttpClientException() : CRunException(GetLastErrorText()) {}

}  // namespace Net

namespace COM {

namespace {

std::string ComMessage(long hr)
{
    // Masked to 32 bits, because long may be wider, and a negative value would otherwise carry
    // sign bits into the code.
    const unsigned long code = static_cast<unsigned long>(hr) & 0xFFFFFFFFul;
    char buffer[64];
    // Codes 0x80040201 to 0x8004FFFF get the numbered form, with the low 16 bits minus 0x200:
    // 0x80040205 gives #5. 0x80040200 itself, and every code outside that range, gets the
    // upper-case hex form.
    if (code >= 0x80040200ul && code <= 0x8004FFFFul && (code & 0xFFFFul) != 0x0200ul)
        snprintf(buffer, sizeof buffer, "IDispatch error #%d", static_cast<int>((code & 0xFFFFul) - 0x0200ul));
    else
        snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX", code);
    return buffer;
}

}  // namespace

CCOMException::CCOMException(long hr) : CRunException(ComMessage(hr)), m_hr(hr) {}

}  // namespace COM

}  // namespace Tamrovel
