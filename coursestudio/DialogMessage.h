#pragma once
// A message box a dialog's check asks for: the window shows it with the caption and icon, then
// puts the focus on the control named (0: none) and keeps the dialog open.

#include <string>

struct DialogMessage {
    enum Icon { None, Information, Exclamation };
    std::string Text;
    std::string Caption = "提示";
    Icon Kind = None;
    int FocusId = 0;
    explicit operator bool() const { return !Text.empty(); }
};
