#pragma once
// A message box a converter's dialog shows: its text, caption and icon.

#include <string>

struct ConverterMessage {
    enum class Icon { None, Information, Warning, Error };
    std::string Text;
    std::string Caption;
    Icon Kind = Icon::None;
};
