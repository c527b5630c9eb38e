#include "foundation/UrlEncoding.h"

#include "foundation/Hex.h"
#include "foundation/StringUtil.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Only ASCII letters and digits count here; bytes from 0x80 up, such as parts of multibyte
// characters, never do, so the encoders that use this escape them.
bool IsAlphanumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// High nibble first, in upper case: byte 0xE4 becomes "%E4" and byte 0x0A becomes "%0A".
void AppendEscape(std::string& out, unsigned char c)
{
    out += '%';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0f];
}

// Each byte for which keep is true stays; every other one is escaped.
template <typename Keep>
std::string Escape(std::string_view text, Keep keep)
{
    std::string out;
    // Reserving the input size is enough only when nothing is escaped; each escape adds two more
    // bytes and the string grows past the reservation.
    out.reserve(text.size());
    for (const char byte : text) {
        // The byte is cast to unsigned so that values from 0x80 shift and compare as 128..255
        // rather than as negative numbers.
        const auto c = static_cast<unsigned char>(byte);
        if (keep(c))
            out += byte;
        else
            AppendEscape(out, c);
    }
    return out;
}

}  // namespace

std::string EncodeQueryValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char byte : value) {
        const auto c = static_cast<unsigned char>(byte);
        // "a b-c" becomes "a+b%2Dc". A literal '+' is escaped to "%2B", so DecodeUrl with
        // plusIsSpace brings it back as '+' and not as a blank.
        if (IsAlphanumeric(c))
            out += byte;
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            out += '+';
        else
            AppendEscape(out, c);
    }
    return out;
}

std::string EncodeUrlPath(std::string_view path)
{
    return Escape(path, [](unsigned char c) {
        return IsAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    });
}

std::string EscapeRequestUrl(std::string_view url)
{
    // Printable ASCII from '!' to '~' stays, except '#'. An existing "%20" passes through
    // unchanged, a blank becomes "%20", and '#' becomes "%23".
    return Escape(url, [](unsigned char c) { return c > 0x20 && c < 0x7F && c != '#'; });
}

std::string EscapeUrlCharacters(std::string_view text, std::string_view characters)
{
    return Escape(text, [characters](unsigned char c) {
        // An empty list keeps every byte, so the text comes back unchanged.
        return characters.find(static_cast<char>(c)) == std::string_view::npos;
    });
}

std::string DecodeUrl(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The i + 2 < size test makes sure both digits exist: a trailing "%4" or a "%zz" is copied
        // as it stands. "%41" yields 'A', and i then skips the two digits.
        if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            // The two digits are joined as high and low nibble; "%00" puts a NUL byte into the
            // output.
            out += static_cast<char>(HexDigitValue(text[i + 1]) << 4 | HexDigitValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> DecodeUrlStrict(std::string_view text)
{
    // Each search resumes three bytes past a '%', after its two digits. "a%20b" passes and decodes
    // to "a b"; "a%zz" or a trailing "%4" gives nullopt.
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 3)) {
        if (i + 2 >= text.size() || HexDigitValue(text[i + 1]) < 0 || HexDigitValue(text[i + 2]) < 0)
            return std::nullopt;
    }
    return DecodeUrl(text, false);
}

std::string PathToFileUrl(std::string_view path)
{
    // Text that already holds a scheme separator is taken to be a URL.
    if (path.find("://") != std::string_view::npos)
        return std::string(path);
    std::error_code ec;
    // The error_code overload keeps a failure from throwing; the path is then used as it was
    // given.
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        absolute = fs::path(path);
    const std::string text = absolute.lexically_normal().string();
    return "file://" + EncodeUrlPath(text.empty() || text[0] != '/' ? "/" + text : text);
}

std::string FileUrlToPath(std::string_view text)
{
    // The scheme is compared without case, so "FILE:" matches too; any other text comes back
    // untouched.
    if (!StartsWithNoCase(text, "file:"))
        return std::string(text);
    std::string_view rest = text.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // Any other host keeps its "//" and comes back as "//host/path" after decoding.
        if (host.empty() || EqualsNoCase(host, "localhost"))
            rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
        else
            return "//" + DecodeUrl(rest, false);
    }
    // Without "//", as in "file:/tmp/x", everything after the scheme is decoded; '+' stays, as it
    // does in paths.
    return DecodeUrl(rest, false);
}

}  // namespace Tamrovel
