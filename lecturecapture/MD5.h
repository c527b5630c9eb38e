#pragma once
// The recorder's MD5 of a text: each character gives the low byte of its UTF-16 code (so ASCII
// text digests as its bytes), then the RFC 1321 digest as 32 lower-case hex digits.

#include <string>
#include <string_view>

namespace Tamrovel::Recorder {

class CMD5 {
public:
    // text is UTF-8.
    std::string MD5(std::string_view text) const;
};

}  // namespace Tamrovel::Recorder
