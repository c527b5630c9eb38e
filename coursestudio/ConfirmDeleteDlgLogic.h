#pragma once
// The confirm-delete dialog "确认删除": the text of its list of the sections below the one
// being deleted.

#include <string>
#include <vector>

class CConfirmDeleteDlgLogic {
public:
    // One title a line, depth first as given; the note "<该栏目没有有内容的子栏目>" for none.
    static std::string ListText(const std::vector<std::string>& descendants);
};
