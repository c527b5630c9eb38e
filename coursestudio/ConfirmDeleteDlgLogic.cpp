/*
 * Each descendant title is followed by a newline, so a non-empty list text ends with one.
 */
#include "coursestudio/ConfirmDeleteDlgLogic.h"

std::string CConfirmDeleteDlgLogic::ListText(const std::vector<std::string>& descendants)
{
    if (descendants.empty())
        return "<该栏目没有有内容的子栏目>";
    std::string text;
    for (const std::string& title : descendants)
        text += title + "\n";
    return text;
}
