#pragma once
// Text for the tree's windows: the program keeps UTF-8, wx controls take wxString.

#include <wx/string.h>

#include <string>

inline wxString U8(const std::string& text)
{
    return wxString::FromUTF8(text);
}
