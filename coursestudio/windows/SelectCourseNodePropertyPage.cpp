/*
 * Page 3 reads InitialNodes.txt, builds an item tree from its lines and shows it in a tri-state
 * tree control. m_items and m_treeItems run in parallel: item i's tree item is m_treeItems[i], and
 * Line indexes m_nodes. At Next the tree's check states are read back in the same order and stored
 * into m_nodes.
 */
#include "coursestudio/windows/SelectCourseNodePropertyPage.h"

#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/TriStateTreeCtrl.h"
#include "coursestudio/windows/WizardPageColumn.h"
#include "uikit/WxText.h"
#include "coursestore/AppInfo.h"
#include "uikit/MessageBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

using Tamrovel::Ui::U8;

CSelectCourseNodePropertyPage::CSelectCourseNodePropertyPage(CCreateProjectWizard& wizard)
    : CReusePropertyPage(IDD, "新建课程向导－选择课程栏目"),
      m_wizard(wizard)
{
}

bool CSelectCourseNodePropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    wxBoxSizer* sizer = StartWizardPage(page);
    m_pTree = new CTriStateTreeCtrl(page, IDC_TREE, wxDefaultPosition, page->FromDIP(wxSize(460, 240)));
    sizer->Add(m_pTree, 1, wxEXPAND | wxALL, 8);
    m_pTree->LoadStateImage();

    // When the file cannot be loaded, an error message shows and the whole wizard is cancelled;
    // true is still returned.
    if (!LoadInitialNodes(m_wizard.GetAppInfo().GetSysDataFolder() / "InitialNodes.txt", m_nodes)) {
        Tamrovel::Ui::ShowMessage(&m_wizard, {CreateProjectText::SystemFileError, "错误", Tamrovel::MessageIcon::Error});
        m_wizard.CancelWizard();
        return true;
    }
    m_items = BuildNodeTree(m_nodes);
    for (const InitialNodeItem& item : m_items) {
        // Parent indexes m_treeItems, which is filled as the loop goes, so each parent must come
        // before its children in m_items.
        const wxTreeListItem parent = item.Parent < 0 ? m_pTree->GetRootItem() : m_treeItems[item.Parent];
        m_treeItems.push_back(m_pTree->AddNode(parent, m_nodes[item.Line].Title));
    }
    const std::vector<TickState> states = ApplyNodeChecks(m_items, m_nodes);
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Only leaves are checked here; a parent is never given Ticked directly, only expanded.
        if (m_items[i].Children.empty() && states[i] == TickState::Ticked)
            m_pTree->CheckItem(m_treeItems[i]);
        if (!m_items[i].Children.empty())
            m_pTree->Expand(m_treeItems[i]);
    }
    return true;
}

wxTreeListItem CSelectCourseNodePropertyPage::ItemOfLine(int line) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Line == line)
            return m_treeItems[i];
    }
    return wxTreeListItem();
}

bool CSelectCourseNodePropertyPage::_OnPageNext()
{
    std::vector<TickState> states;
    for (const wxTreeListItem& item : m_treeItems) {
        // A result of 1 maps to Ticked, 2 to Mixed and any other value to Clear.
        const int checked = m_pTree->IsItemChecked(item);
        states.push_back(checked == 1 ? TickState::Ticked : checked == 2 ? TickState::Mixed : TickState::Clear);
    }
    StoreNodeChecks(m_items, states, m_nodes);
    // This page never refuses Next.
    return true;
}
