/*
 * Hashes UTF-8 text as the low byte of each UTF-16 unit, one byte per unit, and returns the MD5
 * hex of those bytes.
 */
#include "lecturecapture/MD5.h"

#include "foundation/MD5Digest.h"
#include "foundation/Text.h"

namespace Tamrovel::Recorder {

std::string CMD5::MD5(std::string_view text) const
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        // DecodeUtf8At returns how many bytes the character took, which advances i.
        i += DecodeUtf8At(text, i, cp);
        // Above the BMP a character takes two units. For U+1F600, v is 0xF600, the units are
        // 0xD83D and 0xDE00, and the bytes are 0x3D and 0x00.
        if (cp > 0xFFFF) {
            // Two UTF-16 units, each losing its high byte.
            const char32_t v = cp - 0x10000;
            bytes += static_cast<char>((0xD800 + (v >> 10)) & 0xFF);
            bytes += static_cast<char>((0xDC00 + (v & 0x3FF)) & 0xFF);
        } else {
            // A BMP character gives one byte; U+4E2D gives 0x2D, and ASCII gives its own byte.
            bytes += static_cast<char>(cp & 0xFF);
        }
    }
    return MD5HexOfBytes(bytes);
}

}  // namespace Tamrovel::Recorder
