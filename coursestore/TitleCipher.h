#pragma once
// The course's title key and the stored form of section titles: the CP936 bytes of a title,
// zero-padded to whole blocks, enciphered with the suite's DES text cipher and written as
// upper-case hexadecimal. Every program that reads course databases forms the same key.

#include "foundation/Des.h"

#include <string>
#include <string_view>

class CTitleCipher {
public:
    // Key from the suite's fixed text (foundation/ServerValues.h; AppInfo.ini of the running
    // program may override it), the settings' province and school name, and the course Id.
    // Throws Tamrovel::CRunException when the school name has no CP936 form or the override is
    // not a valid fixed text.
    CTitleCipher(int province, std::string_view schoolName, long courseId);
    // The same with the fixed text given.
    CTitleCipher(int province, std::string_view schoolName, long courseId, std::string_view fixedText);

    // Stored form of a UTF-8 title. Throws Tamrovel::CRunException naming the title when a
    // character has no CP936 form or the title holds a control character (NUL, TAB, LF ...).
    std::string Encrypt(std::string_view plain) const;
    // UTF-8 title of a stored form, up to the first zero byte of the deciphered bytes. A control
    // character (stored by an older version) reads as a blank, so what is read can be stored.
    std::string Decrypt(std::string_view hex) const;

    // A stored title read back, and whether it deciphered to text.
    struct Title {
        std::string Text;  // UTF-8; what is not text stands as U+FFFD
        bool IsText = true;
    };
    // As Decrypt, without throwing: a stored form that is not whole blocks of hexadecimal digits,
    // or deciphered bytes that are not CP936 (the sign of another key or a damaged row), give
    // IsText false, what is not CP936 becoming U+FFFD. Control characters read as blanks.
    Title DecryptTitle(std::string_view hex) const;

    // 32 lower-case hexadecimal digits.
    const std::string& GetKey() const { return m_strKey; }

private:
    std::string Crypt(std::string bytes, bool decrypt) const;

    std::string m_strKey;
    Tamrovel::Des::Subkeys m_K1{};
    Tamrovel::Des::Subkeys m_K2{};
};
