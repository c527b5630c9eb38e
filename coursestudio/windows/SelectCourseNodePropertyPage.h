#pragma once
// Page 3 of the new-course wizard, "新建课程向导－选择课程栏目": the initial sections of the SysData
// folder's InitialNodes.txt as a tick tree.

#include "coursestudio/InitialNodes.h"
#include "promptkit/ReusePropertyPage.h"

#include <wx/treelist.h>

#include <vector>

class CCreateProjectWizard;
class CTriStateTreeCtrl;

class CSelectCourseNodePropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 148, IDC_TREE = 1049 };

    explicit CSelectCourseNodePropertyPage(CCreateProjectWizard& wizard);

    bool OnInitDialog() override;
    // The lines with their Selected flags as stored at Next.
    const std::vector<InitialNode>& GetNodes() const { return m_nodes; }
    CTriStateTreeCtrl& Tree() { return *m_pTree; }
    // The tree item of a line of the file.
    wxTreeListItem ItemOfLine(int line) const;

protected:
    bool _OnPageNext() override;

private:
    CCreateProjectWizard& m_wizard;
    std::vector<InitialNode> m_nodes;
    std::vector<InitialNodeItem> m_items;
    std::vector<wxTreeListItem> m_treeItems;
    CTriStateTreeCtrl* m_pTree = nullptr;
};
