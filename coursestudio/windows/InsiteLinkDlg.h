#pragma once
// "设置站内链接": the course's sections on the left, the chosen section's content on the right;
// the address the pane shows (a clicked anchor included) is the link. The frame's
// ITreeViewHost::ChooseInSiteLink runs it for the editor and the new-section-file wizard:
//     CSetSiteLinkDlg dialog(parent, session, selectedNodeId);
//     if (dialog.ShowModal() == wxID_OK) link = dialog.m_strLink;

#include "coursestore/CourseTreeReader.h"
#include "coursestore/NodeFile.h"
#include "htmlpane/WebBrowser2Ex.h"

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>

class ICourseContext;
class wxTextCtrl;

class CSetSiteLinkDlg : public wxDialog {
public:
    enum { IDC_TREE = 1191, IDC_PANE = 1133, IDC_LINK = 1199 };
    enum Image { ImageSchool = 0, ImageCourse = 1, ImageTeacher = 2, ImageParent = 3, ImageSection = 4 };
    // editingId: the section being edited, which cannot be its own target.
    CSetSiteLinkDlg(wxWindow* parent, ICourseContext& course, int editingId);

    bool TransferDataFromWindow() override;

    std::string m_strLink;

    wxTreeCtrl* GetTree() const { return m_pTree; }
    Tamrovel::Control::MFC::CWebBrowser2Ex& GetPane() { return m_wndPane; }
    // The item of a section in the tree (its level read), or an invalid item.
    wxTreeItemId FindItem(int nodeId) const;

private:
    void FillChildren(const wxTreeItemId& item);
    void OnExpanding(wxTreeEvent& event);
    void OnSelChanging(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    CNodeFile* NodeOf(const wxTreeItemId& item) const;
    // The field shows the link readable; the link itself is kept as the pane gave it.
    void ShowLink(const std::string& link);

    ICourseContext& m_course;
    int m_nEditingId;
    // The course's tree read level by level: a level is read when its item is first expanded.
    std::unique_ptr<CCourseTreeReader> m_pReader;
    CNodeFileList m_nodes;
    wxImageList m_imlTree{18, 18, true, 5};
    wxTreeCtrl* m_pTree;
    wxTextCtrl* m_pLink;
    std::string m_strShownLink;
    Tamrovel::Control::MFC::CWebBrowser2Ex m_wndPane;
    wxTreeItemId m_schoolItem, m_courseItem, m_rootItem;
};
