#pragma once
// Text for the windows: the suite keeps UTF-8, wx controls take wxString.

#include <wx/string.h>

#include <string_view>

namespace Tamrovel::Ui {

inline wxString U8(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace Tamrovel::Ui
