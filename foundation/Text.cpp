/*
 * Converts text between UTF-8 and CP936 or GB18030 through iconv, and checks, repairs and cuts
 * UTF-8 and CP936 byte strings. Every conversion takes its CConverter from ConverterFor, which
 * keeps one per thread for each direction and opens it on first use. CConverter::Convert runs
 * iconv through a 4096-byte output buffer and stops at the first sequence it cannot handle.
 * FromUtf8 and DecodeToUtf8 loop around Convert: at each stop they throw, write a character
 * reference or hand the byte to a callback, then step past it and resume. DecodeUtf8 is the one
 * strict UTF-8 decoder beneath IsValidUtf8, ToValidUtf8 and DecodeUtf8At.
 */
#include "foundation/Text.h"

#include "foundation/Exception.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <utility>

namespace Tamrovel {

namespace {

// iconv descriptors are not thread-safe; each thread keeps its own pair.
class CConverter {
public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        // iconv_open reports failure as (iconv_t)-1, not null; throwing here keeps a dead
        // descriptor from being cached by ConverterFor.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw CRunException(std::string("无法转换文字编码：") + from + " -> " + to);
    }
    ~CConverter() { iconv_close(m_cd); }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Converts as much as possible; returns false and leaves `in` at the offending sequence when
    // it cannot go on.
    bool Convert(const char*& in, size_t& inLeft, std::string& out)
    {
        // E2BIG only means this buffer filled up, so the loop flushes it and continues with the
        // input left.
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            // iconv advances inPtr to where it stopped; copying it back to `in` lets the caller
            // find the offending bytes.
            char* inPtr = const_cast<char*>(in);
            size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            // Output made before a failure is kept, so the text ahead of a bad sequence is not
            // lost.
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            in = inPtr;
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                // EILSEQ and EINVAL (a sequence cut short at the end) both stop here; null
                // arguments reset the shift state so the next call on this reused descriptor
                // starts clean.
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
};

// The ways text is converted here, each with its pair of iconv names (to, from).
enum ConversionWay { kToCp936, kFromCp936, kToGb18030, kFromGb18030, kConversionWays };

CConverter& ConverterFor(ConversionWay way)
{
    // Rows are indexed by ConversionWay; column 0 is the target and column 1 the source, the order
    // iconv_open takes.
    static constexpr const char* kNames[kConversionWays][2] = {
        {"CP936", "UTF-8"}, {"UTF-8", "CP936"}, {"GB18030", "UTF-8"}, {"UTF-8", "GB18030"}};
    // Each thread opens its own, when it first converts that way.
    thread_local std::unique_ptr<CConverter> converters[kConversionWays];
    std::unique_ptr<CConverter>& converter = converters[way];
    // When the constructor throws, the slot stays empty and the next call tries to open again.
    if (!converter)
        converter = std::make_unique<CConverter>(kNames[way][0], kNames[way][1]);
    return *converter;
}

// Length of the UTF-8 sequence starting at p (1 for a stray byte), and its code point.
size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t& cp)
{
    unsigned char c = p[0];
    // Length from the lead byte's high bits; a continuation byte or 0xF8..0xFF gives 0. Example:
    // 0xE4 >> 4 is 0xE, so 3.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Returning 1 rather than 0 lets every caller advance by at least one byte.
    if (len == 0 || len > left) {
        cp = 0xFFFD;
        return 1;
    }
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            cp = 0xFFFD;
            return 1;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Example: C0 80 decodes to 0, below kLeast[2] = 0x80, so the overlong pair is refused; ED A0
    // 80 gives 0xD800, a surrogate.
    if (cp < kLeast[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        cp = 0xFFFD;
        return 1;
    }
    return len;
}

enum class Unmappable { Refuse, CharRef };

// UTF-8 to the encoding of the way (to CP936 or GB18030).
std::string FromUtf8(ConversionWay way, std::string_view utf8, Unmappable mode)
{
    std::string out;
    out.reserve(utf8.size());
    const char* in = utf8.data();
    size_t left = utf8.size();
    CConverter& conv = ConverterFor(way);
    // In CharRef mode the refused sequence becomes "&#N;" and its bytes are skipped; a malformed
    // byte gives "&#65533;" and one byte. Example: U+1F642 becomes "&#128578;".
    while (!conv.Convert(in, left, out)) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(reinterpret_cast<const unsigned char*>(in), left, cp);
        if (mode == Unmappable::Refuse)
            throw CRunException("文字“" + std::string(utf8) + "”含有无法保存的字符，请修改后重试。");
        out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
        in += len;
        left -= len;
    }
    return out;
}

// Lead bytes of two-byte CP936 characters; any other byte counts as one byte on its own.
bool IsCp936Lead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

}  // namespace

std::string ToCp936(std::string_view utf8)
{
    return FromUtf8(kToCp936, utf8, Unmappable::Refuse);
}

// The branch follows the code point's size. Example: U+4E2D gives E4 B8 AD.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// i must be below text.size(), since the decoder reads the byte at i before it checks what is
// left.
size_t DecodeUtf8At(std::string_view text, size_t i, char32_t& cp)
{
    return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data() + i), text.size() - i, cp);
}

std::string ToCp936CharRefs(std::string_view utf8)
{
    return FromUtf8(kToCp936, utf8, Unmappable::CharRef);
}

namespace {

// To UTF-8; each byte that starts no character of the converter's encoding goes through `stray`.
template <typename Stray>
std::string DecodeToUtf8(CConverter& conv, std::string_view bytes, Stray&& stray)
{
    std::string out;
    // Room for growth: a two-byte CP936 character mostly becomes three UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 2);
    const char* in = bytes.data();
    size_t left = bytes.size();
    while (!conv.Convert(in, left, out)) {
        // Only the first refused byte is passed on; the next byte is tried again as the start of a
        // character.
        stray(out, static_cast<unsigned char>(*in));
        ++in;
        --left;
    }
    return out;
}

template <typename Stray>
std::string Cp936ToUtf8(std::string_view cp936, Stray&& stray)
{
    return DecodeToUtf8(ConverterFor(kFromCp936), cp936, std::forward<Stray>(stray));
}

}  // namespace

std::string FromCp936(std::string_view cp936)
{
    return Cp936ToUtf8(cp936, [](std::string& out, unsigned char) { out += "\xEF\xBF\xBD"; });
}

std::string FromCp936Shown(std::string_view cp936)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return Cp936ToUtf8(cp936, [](std::string& out, unsigned char byte) {
        out += "\\x";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    });
}

std::string FromGb18030(std::string_view gb18030)
{
    // As a browser reads it: the single byte 0x80 is the euro sign, which CP936 also gives it.
    return DecodeToUtf8(ConverterFor(kFromGb18030), gb18030, [](std::string& out, unsigned char byte) {
        // iconv refuses a lone 0x80 in GB18030; here it becomes U+20AC, any other stray byte
        // U+FFFD.
        out += byte == 0x80 ? "\xE2\x82\xAC" : "\xEF\xBF\xBD";
    });
}

// ToValidUtf8 runs first so a malformed byte turns into U+FFFD, which has a GB18030 form, rather
// than a reference.
std::string ToGb18030(std::string_view utf8)
{
    // Every Unicode character has a GB18030 form; a reference stands only for what a converter
    // might lack.
    return FromUtf8(kToGb18030, ToValidUtf8(utf8), Unmappable::CharRef);
}

bool IsCp936Text(std::string_view cp936)
{
    bool whole = true;
    // The converted text is thrown away; only whether the callback ran matters.
    Cp936ToUtf8(cp936, [&whole](std::string&, unsigned char) { whole = false; });
    return whole;
}

bool FitsCp936(std::string_view utf8)
{
    // Any CRunException counts as not fitting, including the one thrown when the converter cannot
    // be opened.
    try {
        ToCp936(utf8);
        return true;
    } catch (const CRunException&) {
        return false;
    }
}

size_t Cp936Size(std::string_view utf8)
{
    return ToCp936(utf8).size();
}

std::string CutToCp936Bytes(std::string_view utf8, size_t maxBytes)
{
    // Throws when a character has no CP936 form. Text that fits is returned as given; otherwise
    // the CP936 bytes are cut on a character boundary and converted back.
    std::string cp = ToCp936(utf8);
    if (cp.size() <= maxBytes)
        return std::string(utf8);
    return FromCp936(CutCp936Bytes(cp, maxBytes));
}

std::string CutCp936Bytes(std::string_view cp936, size_t maxBytes)
{
    size_t i = 0;
    while (i < cp936.size()) {
        // A lead byte as the very last byte counts as one. Example: two two-byte characters,
        // maxBytes 3: the first ends at 2, the second would end at 4 > 3, so two bytes stay.
        size_t len = IsCp936Lead(static_cast<unsigned char>(cp936[i])) && i + 1 < cp936.size() ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return std::string(cp936.substr(0, i));
}

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(p, left, cp);
        // The decoder yields U+FFFD both for a bad byte and for a real EF BF BD; only the latter
        // is well-formed, so its bytes decide.
        if (cp == 0xFFFD && !(len == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD))
            return false;
        p += len;
        left -= len;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8At(text, i, cp);
        // A U+FFFD here is a stray byte (len 1) or a real U+FFFD (len 3); both write EF BF BD.
        if (cp == 0xFFFD)
            AppendUtf8(out, cp);
        else
            out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace Tamrovel
