/*
 * Builds a tree of the course's sections beside a web pane and a link field. Under a hidden root
 * sit three items, and only the teacher item carries a CNodeIndex, pointing at a content-less
 * CNodeFile. Below it, each level is read through m_pReader when its item is first filled, and
 * each row read adds a CNodeFile to m_nodes and an item indexing it. Selecting a section drives
 * the pane, the pane's navigate-complete handler passes its address to ShowLink, and
 * TransferDataFromWindow turns the field and that address into m_strLink.
 */
#include "coursestudio/windows/InsiteLinkDlg.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/PageUtil.h"
#include "coursestudio/InsiteLinkDlgLogic.h"
#include "coursestudio/windows/StudioPictures.h"
#include "foundation/UrlEncoding.h"
#include "uikit/MessageBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

namespace {

// The item data: the section's index in the dialog's list.
class CNodeIndex : public wxTreeItemData {
public:
    // The tree owns and deletes this data; the CNodeFile it indexes stays owned by m_nodes.
    explicit CNodeIndex(size_t index) : index(index) {}
    size_t index;
};

}  // namespace

// The reader is only constructed here, from the course database path, province, school and course
// id; it is opened later in the body.
CSetSiteLinkDlg::CSetSiteLinkDlg(wxWindow* parent, ICourseContext& course, int editingId)
    : wxDialog(parent, 341, wxString::FromUTF8("设置站内链接"), wxDefaultPosition, wxSize(860, 560),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_course(course),
      m_nEditingId(editingId),
      m_pReader(std::make_unique<CCourseTreeReader>(course.GetDatabase().GetDatabasePath(),
                                                    course.GetAppInfo().GetProvince(),
                                                    course.GetAppInfo().GetSchoolName(), course.GetCourseInfo().Id))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(
        new wxStaticText(this, wxID_ANY,
                         wxString::FromUTF8("请您选择站内栏目，如果想设置指向HTML页内的链接，请您点击相应的页内链接")),
        0, wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pTree = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, wxSize(240, -1),
                             wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    row->Add(m_pTree, 0, wxEXPAND | wxRIGHT, 8);
    m_wndPane.Create("", 0, wxRect(0, 0, 400, 300), this, IDC_PANE);
    // Without a web view the pane is left out of the layout, and the tree fills the row.
    if (m_wndPane.GetWebView())
        row->Add(m_wndPane.GetWebView(), 1, wxEXPAND);
    sizer->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* linkRow = new wxBoxSizer(wxHORIZONTAL);
    linkRow->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("文件位置")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 8);
    m_pLink = new wxTextCtrl(this, IDC_LINK, wxEmptyString);
    linkRow->Add(m_pLink, 1);
    sizer->Add(linkRow, 0, wxEXPAND | wxALL, 8);
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    // SetSizer without Fit keeps the dialog at its constructed size.
    SetSizer(sizer);

    // Images 0 school, 1 course, 2 teacher, 3 a section with children, 4 a section.
    for (TreePicture picture : {TreePicture::School, TreePicture::Course, TreePicture::Teacher,
                                TreePicture::ClosedBranch, TreePicture::Section})
        m_imlTree.Add(LoadTreePicture(picture));
    m_pTree->SetImageList(&m_imlTree);
    const CourseInfo info = course.GetCourseInfo();
    const wxTreeItemId hidden = m_pTree->AddRoot("");
    m_schoolItem = m_pTree->AppendItem(hidden, wxString::FromUTF8(course.GetAppInfo().GetSchoolName()), ImageSchool);
    m_courseItem = m_pTree->AppendItem(hidden, wxString::FromUTF8(info.Name), ImageCourse);
    // The teacher item's node gets the fixed id passed here, and FillChildren reads the first
    // level by that id.
    m_nodes.push_back(std::make_unique<CNodeFile>(course, 3, info.TeacherName, NodeContentNone));
    // The school and course items carry no data, so NodeOf gives null for them and OnSelChanging
    // refuses them.
    m_rootItem = m_pTree->AppendItem(hidden, wxString::FromUTF8(info.TeacherName), ImageTeacher, -1, new CNodeIndex(0));
    // If opening fails, IsOpen stays false and FillChildren returns at once, leaving the root with
    // no children.
    try {
        m_pReader->Open();
    } catch (const std::exception&) {
        // Without the reader the tree shows only the root; the pane and OK still work.
    }
    FillChildren(m_rootItem);
    m_pTree->Expand(m_rootItem);

    // The address is reported after every completed navigation, so clicking an anchor in the page
    // updates the link too.
    m_wndPane.SetNavigateCompleteHandler([this](const std::string&) {
        std::string url;
        if (m_wndPane.GetURL(url))
            ShowLink(url);
    });
    m_pTree->Bind(wxEVT_TREE_ITEM_EXPANDING, &CSetSiteLinkDlg::OnExpanding, this);
    m_pTree->Bind(wxEVT_TREE_SEL_CHANGING, &CSetSiteLinkDlg::OnSelChanging, this);
    m_pTree->Bind(wxEVT_TREE_SEL_CHANGED, &CSetSiteLinkDlg::OnSelChanged, this);
    m_pTree->SelectItem(m_rootItem);
}

// Returns null for an invalid item, an item without a CNodeIndex, or an index past the end of
// m_nodes.
CNodeFile* CSetSiteLinkDlg::NodeOf(const wxTreeItemId& item) const
{
    auto* data = item.IsOk() ? dynamic_cast<CNodeIndex*>(m_pTree->GetItemData(item)) : nullptr;
    return data && data->index < m_nodes.size() ? m_nodes[data->index].get() : nullptr;
}

void CSetSiteLinkDlg::FillChildren(const wxTreeItemId& item)
{
    CNodeFile* node = NodeOf(item);
    // A level is read at most once: an item that already has children is left alone.
    if (!node || !m_pReader->IsOpen() || m_pTree->GetChildrenCount(item, false) > 0)
        return;
    // One query a level: each row carries its child count, which decides the expander.
    std::vector<CourseTreeRow> rows;
    try {
        // A failed read leaves the level empty, though the item may still show its expander.
        rows = m_pReader->GetChildren(node->GetId());
    } catch (const std::exception&) {
        return;
    }
    // Each row carries its child count: a section with children shows the parent picture before
    // its level is read.
    for (CourseTreeRow& row : rows) {
        // m_nodes only grows, so every index stored in the tree stays valid for the dialog's life.
        m_nodes.push_back(std::make_unique<CNodeFile>(m_course, row.Id, row.Title, row.Type));
        const wxTreeItemId child = m_pTree->AppendItem(item, wxString::FromUTF8(row.Title),
                                                       row.ChildCount > 0 ? ImageParent : ImageSection, -1,
                                                       new CNodeIndex(m_nodes.size() - 1));
        // The expander appears before the children exist, so expanding the item is what reads
        // them.
        m_pTree->SetItemHasChildren(child, row.ChildCount > 0);
    }
}

// Depth-first over items already in the tree; a section on an unread level is not found and an
// invalid item comes back.
wxTreeItemId CSetSiteLinkDlg::FindItem(int nodeId) const
{
    std::vector<wxTreeItemId> pending{m_rootItem};
    while (!pending.empty()) {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        if (const CNodeFile* node = NodeOf(item); node && node->GetId() == nodeId)
            return item;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_pTree->GetFirstChild(item, cookie); child.IsOk();
             child = m_pTree->GetNextChild(item, cookie))
            pending.push_back(child);
    }
    return {};
}

void CSetSiteLinkDlg::OnExpanding(wxTreeEvent& event)
{
    FillChildren(event.GetItem());
}

void CSetSiteLinkDlg::OnSelChanging(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    // Keeps the school and course items unselectable, since they stand for no section.
    if (!item.IsOk() || item == m_schoolItem || item == m_courseItem)
        event.Veto();
}

void CSetSiteLinkDlg::OnSelChanged(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    CNodeFile* node = NodeOf(item);
    if (!node)
        return;
    // Expanding a section with children reads its level through OnExpanding.
    if (m_pTree->ItemHasChildren(item))
        m_pTree->Expand(item);
    // Choosing the section being edited only shows a message; the pane and the link field keep
    // their previous state.
    if (node->GetId() == m_nEditingId) {
        Tamrovel::Ui::ShowMessage(
            this, {"不可以链接到自己。请您选择一个其他栏目", "提示", Tamrovel::MessageIcon::Information});
        return;
    }
    const std::string path = node->GetContentPath();
    // A section without a content path gets a blank page with a notice, and the link is cleared.
    if (path.empty()) {
        m_wndPane.NavigateAndWait("about:blank");
        m_wndPane.SetBrowserBodyInnerHTML("<p style=font-size:14px>该栏目内容不是可以选择内部链接的HTML页。</p>");
        ShowLink("");
        return;
    }
    // A page out of the course or through a link is neither shown nor offered as a link.
    if (const std::string why = node->ContentRefusal(); !why.empty()) {
        m_wndPane.ShowNotShownAndWait(Tamrovel::PathToFileUrl(path), why);
        ShowLink("");
        return;
    }
    // A path containing "://" is navigated as it stands; anything else is turned into a file URL
    // first.
    const bool address = path.find("://") != std::string::npos;
    // A local non-HTML file gets its file URL as the link at once; the pane still navigates to it,
    // and a completed navigation reports its address through ShowLink.
    if (!address && !Tamrovel::IsHtmlFile(path))
        ShowLink(Tamrovel::PathToFileUrl(path));
    m_wndPane.NavigateAndWait(address ? path : Tamrovel::PathToFileUrl(path));
}

void CSetSiteLinkDlg::ShowLink(const std::string& link)
{
    m_strShownLink = link;
    // m_strShownLink keeps the link as given, while the field shows its readable form.
    m_pLink->ChangeValue(wxString::FromUTF8(ShownSiteLink(link)));
}

bool CSetSiteLinkDlg::TransferDataFromWindow()
{
    // Returning false after the message keeps the dialog open for another choice.
    m_strLink = SiteLinkOfField(m_pLink->GetValue().utf8_string(), m_strShownLink);
    std::string message;
    if (!AcceptSiteLink(m_strLink, message)) {
        Tamrovel::Ui::ShowMessage(this, {message, "提示", Tamrovel::MessageIcon::Information});
        return false;
    }
    return true;
}
