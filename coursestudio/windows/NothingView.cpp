/*
 * Builds the page shown for a section that has no content: a picture, a hint and a button in one
 * panel, which sits centred on the view's light-blue background. The view keeps no section state
 * of its own. Its button asks the host to run the tree's create-content command, so the tree acts
 * on whichever section is selected.
 */
#include "coursestudio/windows/NothingView.h"

#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/ViewHost.h"
#include "uikit/PictCtrl.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CNothingView::CNothingView(wxWindow* parent, IViewHost& host) : CBookShowView(parent, host)
{
    // The view and the group panel share one colour, so the panel's edges do not show against the
    // page.
    const wxColour background(244, 250, 255);
    SetBackgroundColour(background);
    auto* group = new wxPanel(this, IDC_FRAME);
    group->SetBackgroundColour(background);
    auto* picture = new Tamrovel::Control::MFC::CPictCtrl(group, IDC_PICTURE, wxSize(120, 120));
    // The picture's path is built from the host's SysData folder once, when the view is made.
    picture->Load(host.SysDataFolder() / "Images" / "sorry.jpg");
    auto* hint = new wxStaticText(group, wxID_ANY,
                                  wxString::FromUTF8("栏目暂无内容，点击“创建栏目文件”按钮创建栏目内容"));
    auto* create = new wxButton(group, IDC_CREATE, wxString::FromUTF8("创建栏目文件(&C)"));
    // The tree creates the content of the selected section; the wizard's first page chooses its kind.
    create->Bind(wxEVT_BUTTON, [&host](wxCommandEvent&) { host.RunCommand(CBookTreeView::ID_CREATE_NODE_FILE); });

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(picture, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    column->Add(hint, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    column->Add(create, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    group->SetSizer(column);
    // The group goes in with proportion 0 and no flags, so it keeps its fitted size and
    // CentreGroup places it.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(group);
    CentreGroup(outer);
}
