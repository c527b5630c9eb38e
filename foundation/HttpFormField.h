#pragma once
// One field of a form that CHttpClient posts: a text field or a file field.

#include "foundation/ByteBuffer.h"

#include <filesystem>
#include <string>

namespace Tamrovel::Net {

struct CHttpFormField {
    enum Kind { kindText = 1, kindFile = 2 };

    std::string name;
    int kind = kindText;
    std::string value;     // text fields
    CByteBuffer data;      // file fields
    std::string fileName;  // file fields
    // File fields whose bytes stay in a file until the request sends them (large uploads).
    std::filesystem::path sourcePath;
};

}  // namespace Tamrovel::Net
