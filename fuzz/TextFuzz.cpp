// Text decoding of bytes from files and servers: CP936 and UTF-8 in any state. Decoded text is
// always well-formed UTF-8, a text that fits CP936 goes there and back unchanged, and a cut never
// splits a character or passes its limit.
#include "FuzzKit.h"

#include "foundation/Text.h"

using namespace Tamrovel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes = Fuzz::Bytes(data, size);
    const size_t limit = size == 0 ? 0 : data[0] % (size + 1);

    // The bytes as CP936.
    const std::string decoded = FromCp936(bytes);
    Fuzz::Check(IsValidUtf8(decoded), "CP936 decodes to UTF-8");
    const std::string cut = CutCp936Bytes(bytes, limit);
    Fuzz::Check(cut.size() <= limit && bytes.starts_with(cut), "a CP936 cut is a prefix within the limit");

    // The bytes as UTF-8.
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8At(bytes, i, cp);
        Fuzz::Check(length >= 1 && length <= bytes.size() - i, "a decoded character lies inside the text");
        std::string again;
        AppendUtf8(again, cp);
        Fuzz::Check(cp == 0xFFFD || again == bytes.substr(i, length), "a decoded character encodes as it stood");
        i += length;
    }
    ToCp936CharRefs(bytes);
    if (!IsValidUtf8(bytes) || !FitsCp936(bytes))
        return 0;
    const std::string cp936 = ToCp936(bytes);
    Fuzz::Check(Cp936Size(bytes) == cp936.size(), "the CP936 size is the size of the CP936 text");
    Fuzz::Check(ToCp936CharRefs(bytes) == cp936, "a text that fits CP936 needs no character reference");
    Fuzz::Check(FromCp936(cp936) == bytes, "a text that fits CP936 reads back unchanged");
    const std::string head = CutToCp936Bytes(bytes, limit);
    Fuzz::Check(bytes.starts_with(head) && IsValidUtf8(head) && Cp936Size(head) <= limit,
                "a UTF-8 cut is whole characters within the limit");
    return 0;
}
