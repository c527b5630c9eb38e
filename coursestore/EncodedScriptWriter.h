#pragma once
// Writer of a recording's command lists (s.esf); the layout is described in EncodedScriptReader.h.

#include <filesystem>
#include <string>
#include <vector>

namespace Tamrovel {

class CEncodedScriptWriter {
public:
    // Writes the two list texts as the recorder builds them: items each followed by ";", pointer
    // items without "MoveMouse". Texts are UTF-8 and stored as CP936. A main list longer than the
    // two-byte trailer can describe (65535 bytes) or a text CP936 cannot hold is refused with a
    // CRunException and the existing file is kept. The file is replaced only when complete.
    static void WriteLists(const std::filesystem::path& file, const std::string& mainList,
                           const std::string& pointerList);

    // The same from lists of items as CEncodedScriptReader gives them back (pointer items with or
    // without their leading "MoveMouse").
    static void Write(const std::filesystem::path& file, const std::vector<std::string>& mainList,
                      const std::vector<std::string>& pointerList);

    // The bytes of an s.esf for the two list texts (throws as WriteLists).
    static std::string Encode(const std::string& mainList, const std::string& pointerList);

    static constexpr size_t kMaxMainListBytes = 0xFFFF;
};

}  // namespace Tamrovel
