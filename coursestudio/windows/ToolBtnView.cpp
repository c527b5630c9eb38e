/*
 * A right-pane panel that describes one file or video section and offers its actions. ShowNode
 * hands the node to CToolBtnViewLogic, copies the texts the logic produces into the labels and
 * buttons, and re-centres the control box. The buttons then act on the remembered node: they ask
 * the logic what to do, and the host for other views or for media support. Copies and HTML
 * conversions run under a CThreadStatusDlg, and any error string they return is shown in a message
 * box afterwards.
 */
#include "coursestudio/windows/ToolBtnView.h"

#include "coursestore/NodeFile.h"
#include "coursestore/NodeFileParam.h"
#include "coursestore/VideoNode.h"
#include "coursestudio/BookTreeLogic.h"
#include "uikit/WxText.h"
#include "promptkit/ThreadStatusDlg.h"
#include "uikit/DialogTitle.h"
#include "uikit/MessageBox.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>

using Tamrovel::Ui::U8;

namespace {

// One colour for the view and for the inner box, so the box never shows as a patch of a different
// colour.
const wxColour kBack(244, 250, 255);

}  // namespace

CToolBtnView::CToolBtnView(wxWindow* parent, IViewHost& host) : wxPanel(parent, wxID_ANY), m_host(host)
{
    SetBackgroundColour(kBack);
    // The controls sit in a box that stays centred in the view.
    m_pBox = new wxPanel(this, 1047);
    m_pBox->SetBackgroundColour(kBack);
    // Two columns, labels on the left and values on the right. Column 1 grows, so long file names
    // and the comment take any extra width.
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 8));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(m_pBox, 1140, U8("类  型：")));
    m_pKind = new wxStaticText(m_pBox, IDC_KIND, wxString());
    grid->Add(m_pKind, 1, wxEXPAND);
    grid->Add(new wxStaticText(m_pBox, 1238, U8("文件名：")));
    m_pFileName = new wxStaticText(m_pBox, IDC_FILE_NAME, wxString());
    grid->Add(m_pFileName, 1, wxEXPAND);
    grid->Add(new wxStaticText(m_pBox, 1239, U8("说  明：")));
    m_pComment = new wxTextCtrl(m_pBox, IDC_COMMENT, wxString(), wxDefaultPosition, wxSize(300, 80),
                                wxTE_MULTILINE | wxTE_READONLY);
    grid->Add(m_pComment, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_pView = new wxButton(m_pBox, IDC_VIEW, wxString());
    m_pEdit = new wxButton(m_pBox, IDC_EDIT, wxString());
    m_pSaveAsHtml = new wxButton(m_pBox, IDC_SAVE_AS_HTML, U8("转化为HTML(&H)"));
    for (wxButton* button : {m_pView, m_pEdit, m_pSaveAsHtml})
        buttons->Add(button, 0, wxRIGHT, 8);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxALIGN_CENTER | wxALL, 10);
    m_pBox->SetSizerAndFit(column);
    // Hidden until PlaceControls finds an Office file; that check runs after every ShowNode and
    // resize.
    m_pSaveAsHtml->Hide();

    m_pView->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnView(); });
    m_pEdit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); });
    m_pSaveAsHtml->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveAsHtml(); });
    // Skip first so the panel's own size handling still runs, then re-centre the box in the new
    // client area.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceControls();
    });
}

void CToolBtnView::ShowNode(CNodeFile* node)
{
    // Each button handler returns at once while this is null.
    m_pNode = node;
    m_logic.ShowNode(node);
    const CToolBtnViewLogic::Texts& texts = m_logic.Shown();
    m_pKind->SetLabel(U8(texts.strKind));
    m_pFileName->SetLabel(U8(texts.strFileName));
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so filling the comment fires no handlers.
    m_pComment->ChangeValue(U8(texts.strComment));
    m_pView->SetLabel(U8(texts.strViewButton));
    m_pEdit->SetLabel(U8(texts.strEditButton));
    PlaceControls();
}

void CToolBtnView::PlaceControls()
{
    m_pSaveAsHtml->Show(IsOffice());
    // Layout and Fit come before the box size is read, because a new label or the HTML button's
    // visibility changes that size.
    m_pBox->GetSizer()->Layout();
    m_pBox->Fit();
    const wxSize client = GetClientSize();
    const wxSize box = m_pBox->GetSize();
    // Centring: a client of 600x400 and a box of 340x200 put the box at (130, 100). A client
    // smaller than the box gives negative offsets, so both sides are clipped equally.
    m_pBox->Move((client.x - box.x) / 2, (client.y - box.y) / 2);
    Refresh();
}

void CToolBtnView::OnView()
{
    if (!m_pNode)
        return;
    // The logic decides from the node type and whether a player is available. At most one of the
    // three is acted on, in this order: message, then copy, then view switch.
    const CToolBtnViewLogic::ViewAction action = CToolBtnViewLogic::ViewButtonAction(m_pNode->GetType(),
                                                                                     m_host.Media().bPlayer);
    if (!action.strMessage.empty())
        Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this),
                                  {action.strMessage, "提示", Tamrovel::MessageIcon::Information});
    else if (action.bSaveCopy)
        SaveCopy();
    else if (action.view)
        m_host.ShowRightView(*action.view, m_pNode);
}

void CToolBtnView::SaveCopy()
{
    // The node is read once into a local, so the whole method works on the same node.
    CNodeFile* node = m_pNode;
    if (!node)
        return;
    // The pane stays on the file while the teacher chooses; the folder chosen is offered next time.
    std::filesystem::path folder = m_logic.GetCopyFolder();
    if (folder.empty())
        folder = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Downloads).utf8_string();
    wxFileDialog dialog(wxGetTopLevelParent(this), Tamrovel::Ui::FileDialogTitle("保存", wxFD_SAVE), U8(folder.string()),
                        U8(CToolBtnViewLogic::CopyName(*node)), U8("所有文件(*.*)|*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::filesystem::path target = dialog.GetPath().utf8_string();
    // The folder is remembered before the copy starts, so it is offered again even when the copy
    // fails.
    m_logic.SetCopyFolder(target.parent_path());
    std::string error;
    {
        // The status dialog lives only inside this block. It goes out of scope before the error
        // box is shown.
        Tamrovel::Dialog::MFC::CThreadStatusDlg status(wxGetTopLevelParent(this));
        status.SetTitle("保存");
        error = CToolBtnViewLogic::SaveCopy(*node, target, &status);
    }
    if (!error.empty())
        Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this), {error, "错误", Tamrovel::MessageIcon::Error});
}

void CToolBtnView::OnEdit()
{
    CNodeFile* node = m_pNode;
    if (!node)
        return;
    try {
        if (node->GetType() == NodeContentFile) {
            // The outside editor starts only when the host actually switched to the prompt view. A
            // refused switch leaves the file untouched.
            if (m_host.ShowRightView(ViewPrompt, node, PromptOutsideEditor))
                node->EditWithOutsideProgram();
        } else if (node->GetType() == NodeContentVideo) {
            if (!m_host.ShowRightView(ViewPrompt, node, PromptRecorder))
                return;
            // Asked now if nothing asked before; the recorder prompt stays shown either way.
            const MediaSupport media = m_host.Media();
            const std::string refusal = CToolBtnViewLogic::RecordRefusal(media.bEncoder, media.bPlayer);
            if (!refusal.empty()) {
                Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this),
                                          {refusal, "提示", Tamrovel::MessageIcon::Information});
                return;
            }
            // CreateContent receives the video creation type and the media support that was
            // checked just above.
            NodeFileParam param;
            param.nCreateType = CreateVideo;
            param.nOpenType = 0;
            param.media = media;
            node->CreateContent(param);
        }
    } catch (const CNothingRecordedException& notice) {
        // The teacher closed the recorder: nothing failed, and the old recording is as it was.
        Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this), {notice.what(), "提示", Tamrovel::MessageIcon::Information});
    } catch (const Tamrovel::CException& error) {
        // What failed, in the words of the step that failed: not every failure here is the database's.
        Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this), {error.what(), "错误", Tamrovel::MessageIcon::Error});
    } catch (const std::exception&) {
        // Any other standard exception gets the fixed database message, with no detail from the
        // exception itself.
        Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this), {"数据库操作失败！", "错误", Tamrovel::MessageIcon::Error});
    }
}

void CToolBtnView::SaveAsHtml()
{
    CNodeFile* node = m_pNode;
    // IsOffice is checked again because the method is public, so it can be called while the button
    // is hidden.
    if (!node || !IsOffice())
        return;
    std::string error;
    {
        // LibreOffice runs for seconds: under the status box with Cancel while the frame paints.
        Tamrovel::Dialog::MFC::CThreadStatusDlg status(wxGetTopLevelParent(this));
        status.SetTitle("转化为HTML");
        error = CToolBtnViewLogic::SaveAsHtml(*node, &status);
    }
    if (!error.empty()) {
        Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this), {error, "错误", Tamrovel::MessageIcon::Error});
        return;
    }
    // Asks for the node's view kind after a successful conversion, so the pane switches to the
    // view that the section now needs.
    m_host.ShowRightView(node->GetViewKind(), node);
}
