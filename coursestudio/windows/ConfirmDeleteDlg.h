#pragma once
// The confirm-delete dialog "确认删除": shown before a section with content or children is
// deleted; it lists every section below it. OK confirms.

#include <wx/dialog.h>

#include <string>
#include <vector>

class CNodeFile;

class CConfirmDeleteDlg : public wxDialog {
public:
    enum { IDC_LIST = 1154 };

    // descendants: the titles below the node, depth first (CBookTreeLogic::ListDescendants).
    CConfirmDeleteDlg(wxWindow* parent, const CNodeFile& node, const std::vector<std::string>& descendants);

    const CNodeFile* m_pNode;
};
