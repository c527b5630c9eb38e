#pragma once
// Values that the suite and the course server must share. Each has a built-in value and can be
// overridden in the [ServerValues] section of AppInfo.ini (and the same section of the course
// server's settings). They are not secrets, but they are never logged.

#include <filesystem>
#include <string>

namespace Tamrovel {

struct ServerValues {
    // The two key texts of the request password cipher: 14 printable characters each.
    std::string requestKeyText1 = "Tamrovel#Key-1";
    std::string requestKeyText2 = "Course!Mgr@207";
    // The odd number the cipher's public exponent starts from.
    unsigned long requestStartExponent = 65537;
};

// Key names in the [ServerValues] section.
inline constexpr const char* kServerValuesSection = "ServerValues";
inline constexpr const char* kRequestKeyText1Key = "RequestKeyText1";
inline constexpr const char* kRequestKeyText2Key = "RequestKeyText2";
inline constexpr const char* kRequestStartExponentKey = "RequestStartExponent";

// The built-in values.
const ServerValues& DefaultServerValues();
// The built-in values with those the INI file sets (a missing file or key keeps the built-in
// value). A key text that is not 14 printable ASCII characters, or an even or zero exponent, is
// refused with CRunException naming the key (never the value).
ServerValues LoadServerValues(const std::filesystem::path& appInfoIni);

}  // namespace Tamrovel

// ---- The proof of the course pages ----
// A CourseMgr.dll reply proves that the server read the tick count and the random number back
// from the request value: its proof is the lower-case MD5 hex of the proof text, ":", the tick
// count and ":" and the random number (decimal). The proof text can be overridden by the key
// ProofText of the [ServerValues] section; it must be printable ASCII without blanks.

#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/MD5Digest.h"

namespace Tamrovel {

inline constexpr const char* kProofTextKey = "ProofText";
inline constexpr const char* kDefaultProofText = "Tamrovel/CourseMgr/Proof";

// The proof text of the INI file, or the built-in one when the file or the key is missing.
std::string LoadProofText(const std::filesystem::path& appInfoIni);

inline std::string MakeServerProof(unsigned tickCount, unsigned randomValue, const std::string& proofText)
{
    return MD5HexOfBytes(proofText + ":" + std::to_string(tickCount) + ":" + std::to_string(randomValue));
}

}  // namespace Tamrovel

// ---- The title cipher's fixed text ----
// The first part of every course's title key: 10 printable ASCII characters without blanks, the
// same in every program that reads course databases. The key TitleCipherText of the
// [ServerValues] section overrides it.

namespace Tamrovel {

inline constexpr const char* kTitleCipherTextKey = "TitleCipherText";
inline constexpr const char* kDefaultTitleCipherText = "TmrvTitle8";

// The fixed text of the INI file, or the built-in one when the file or the key is missing.
std::string LoadTitleCipherText(const std::filesystem::path& appInfoIni);

}  // namespace Tamrovel
