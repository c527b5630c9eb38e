#pragma once
// A password edit that takes at most the CP936 bytes the course server keeps.

#include <wx/textctrl.h>

class CPasswordEdit : public wxTextCtrl {
public:
    CPasswordEdit(wxWindow* parent, wxWindowID id);
    std::string Text() const { return GetValue().utf8_string(); }
};
