#pragma once
// The open-type dialog "设置打开类型": which radio stands for which Book.OpenType.

#include <array>

class COpenTypeDlgLogic {
public:
    // Radios in the order of the open types 0 to 3: 不打开新窗口, 新窗口普通, 新窗口最大化, 新窗口全屏.
    static constexpr std::array<int, 4> RadioIds{1243, 1228, 1229, 1246};

    // The radio checked for a stored open type; any value but 0-3 checks the first.
    static int RadioForOpenType(int openType);
    // The open type of the checked radio (0 when none or another control).
    static int OpenTypeForRadio(int radioId);
};
