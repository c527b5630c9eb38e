#pragma once
// The one mapping from the programs' command numbers to wx ids, for every window's menus, tool bars
// and accelerators. wx asserts that a menu item's id stays below 32767 on every platform; the
// commands are numbered from 32768 (the framework's own from 57344), so each becomes the same id
// in every window that offers it.

namespace Tamrovel::Ui {

constexpr int WxCommandId(int command)
{
    if (command >= 57344)
        return command - 30000;
    if (command >= 32768)
        return command - 10000;
    return command;
}

}  // namespace Tamrovel::Ui
