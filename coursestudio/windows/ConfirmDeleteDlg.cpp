/*
 * Builds the confirm-delete dialog: a warning line, then a read-only multi-line box with the
 * descendant titles, then an OK/Cancel row, sized to fit its contents and centred on the parent.
 */
#include "coursestudio/windows/ConfirmDeleteDlg.h"

#include "coursestudio/ConfirmDeleteDlgLogic.h"
#include "uikit/WxText.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

CConfirmDeleteDlg::CConfirmDeleteDlg(wxWindow* parent, const CNodeFile& node, const std::vector<std::string>& descendants)
    : wxDialog(parent, wxID_ANY, U8("确认删除")),
      m_pNode(&node)
{
    auto* text = new wxStaticText(this, wxID_ANY, U8("该栏目及以下子栏目有内容,删除后，将不可恢复，您确定继续吗？"));
    auto* list = new wxTextCtrl(this, IDC_LIST, U8(CConfirmDeleteDlgLogic::ListText(descendants)), wxDefaultPosition,
                                FromDIP(wxSize(360, 160)), wxTE_MULTILINE | wxTE_READONLY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 0, wxALL, FromDIP(10));
    // Only the list takes proportion 1, so when the dialog is resized the title box grows while
    // the warning and the buttons keep their height.
    column->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(column);
    CentreOnParent();
}
