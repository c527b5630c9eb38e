/*
 * Edits one node's page in a notebook of three panes under three tool bars: design (an editable
 * web view), source (a text box) and preview. ShowNode loads the page into the design pane and
 * keeps the body it first reads as m_strUnedited. SaveContent hands the current text and that
 * baseline to CEditorSave, copies resources, writes through the node and takes the saved text as
 * the new baseline. m_bSourceCurrent tells which of design and source holds the latest text, and
 * OnPageChanged moves the text between them as the tabs change. OnCommand lets the studio variant
 * take a command first, then runs a plain document command or one of the dialog-driven inserts.
 */
#include "coursestudio/windows/EditorView.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseContext.h"
#include "desktop/WebDownload.h"
#include "coursestore/NodeFile.h"
#include "coursestore/SiteTemplates.h"
#include "coursestudio/EditorCommands.h"
#include "coursestudio/EditorSave.h"
#include "coursestudio/ResourceGathering.h"
#include "coursestudio/windows/InputTextDlg.h"
#include "coursestudio/windows/InsertVideoDlg.h"
#include "coursestudio/windows/StudioPictures.h"
#include "coursestudio/windows/StudioVariantWindows.h"
#include "coursestudio/windows/TablePropertyDlg.h"
#include "uikit/WxText.h"
#include "foundation/UrlEncoding.h"
#include "promptkit/ThreadStatusDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/DialogTitle.h"

#include <wx/accel.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <utility>

using Tamrovel::Ui::U8;

namespace fs = std::filesystem;
using Tamrovel::Control::MFC::CommandValue;
using Tamrovel::Control::MFC::CWebBrowser2Ex;

namespace {

// A button of the tool bars: its tip, the text shown beside its picture (bar 208 only), the
// picture's file, and the prompt the frame's status bar shows while the button is pointed at.
struct Tool {
    // Also the command the button sends to OnCommand, and the key looked up by PlainCommands,
    // WorksOnSource and the variant's HasEditorTool.
    int id;
    const char* tip;
    // Empty on bars 189 and 203, which show the picture alone.
    const char* label;
    const char* picture;
    const char* prompt;
};

// Listed in the bar's order. The font name and size boxes are put after the first
// kToolsBeforeFontBoxes entries.
const Tool kFormatTools[] = {
    {CEditorView::ID_BOLD, "加粗", "", "Bold.bmp", "把选中的文字设为粗体"},
    {CEditorView::ID_ITALIC, "倾斜", "", "Italic.bmp", "把选中的文字设为斜体"},
    {CEditorView::ID_UNDERLINE, "下划线", "", "UnderLine.bmp", "给选中的文字加下划线"},
    {CEditorView::ID_FORE_COLOR, "字体颜色", "", "FontColor.bmp", "设置选中文字的颜色"},
    {CEditorView::ID_BACK_COLOR, "背景颜色", "", "BgColor.bmp", "设置选中文字的背景颜色"},
    // The font boxes stand here.
    {CEditorView::ID_JUSTIFY_LEFT, "居左", "", "LeftAlign.bmp", "使段落居左对齐"},
    {CEditorView::ID_JUSTIFY_CENTER, "居中", "", "CenterAlign.bmp", "使段落居中对齐"},
    {CEditorView::ID_JUSTIFY_RIGHT, "居右", "", "RightAlign.bmp", "使段落居右对齐"},
    {CEditorView::ID_ORDERED_LIST, "编号", "", "NumList.bmp", "把段落设为编号列表"},
    {CEditorView::ID_UNORDERED_LIST, "项目符号", "", "BulList.bmp", "把段落设为项目符号列表"},
    {CEditorView::ID_OUTDENT, "减少缩进量", "", "DeIndent.bmp", "减少段落的缩进量"},
    {CEditorView::ID_INDENT, "增加缩进量", "", "InIndent.bmp", "增加段落的缩进量"},
    {CEditorView::ID_SUPERSCRIPT, "上标", "", "Sup.bmp", "把选中的文字设为上标"},
    {CEditorView::ID_SUBSCRIPT, "下标", "", "Sub.bmp", "把选中的文字设为下标"},
};
// Five covers bold, italic, underline, font colour and background colour, so the two boxes follow
// the background colour button.
constexpr size_t kToolsBeforeFontBoxes = 5;

// Entries absent from PlainCommands (picture, Flash, media, file link, tables, line break, links,
// marquee and help) go to OnCommand's switch or to the variant.
const Tool kInsertTools[] = {
    {CEditorView::ID_INSERT_PICTURE, "插入图片", "", "InsertImg.bmp", "在光标处插入图片文件"},
    {CEditorView::ID_INSERT_FLASH, "插入Flash", "", "InsertFlash.bmp", "在光标处插入Flash动画"},
    {CEditorView::ID_INSERT_MEDIA, "插入媒体文件", "", "InsertMedia.bmp", "在光标处插入音频或视频文件"},
    {CEditorView::ID_INSERT_FILE_LINK, "插入其他文件链接", "", "InsertOtherFile.bmp", "在光标处插入指向其他文件的链接"},
    {CEditorView::ID_INSERT_TABLE, "插入表格", "", "InsertTable.bmp", "在光标处插入表格"},
    {CEditorView::ID_EDIT_TABLE, "修改表格", "", "EditTable.bmp", "修改选中表格的行数、列数和外观"},
    {CEditorView::ID_INSERT_INPUT, "插入文字框", "", "InsertInput.bmp", "在光标处插入文字框"},
    {CEditorView::ID_INSERT_TEXTAREA, "插入文字区", "", "InsertTextArea.bmp", "在光标处插入文字区"},
    {CEditorView::ID_INSERT_RADIO, "插入单选钮", "", "InsertRadio.bmp", "在光标处插入单选钮"},
    {CEditorView::ID_INSERT_CHECKBOX, "插入复选框", "", "InsertCheckBox.bmp", "在光标处插入复选框"},
    {CEditorView::ID_INSERT_BUTTON, "插入按钮", "", "InsertButton.bmp", "在光标处插入按钮"},
    {CEditorView::ID_INSERT_MARQUEE, "插入滚动文字", "", "InsertMarquee.bmp", "在光标处插入滚动文字"},
    {CEditorView::ID_INSERT_HR, "插入水平线", "", "InsertHR.bmp", "在光标处插入水平线"},
    {CEditorView::ID_INSERT_BR, "插入回车", "", "InsertBR.bmp", "在光标处插入回车（换行）"},
    {CEditorView::ID_INSERT_P, "插入段落", "", "InsertP.bmp", "在光标处插入新段落"},
    {CEditorView::ID_WEB_LINK, "超级链接", "", "InsertWebLink.bmp", "为选中的内容添加超级链接"},
    {CEditorView::ID_INSITE_LINK, "添加站内链接", "", "InsertInnerLink.bmp", "为选中的内容添加指向本课程栏目的链接"},
    {CEditorView::ID_UNLINK, "取消链接", "", "UnLink.bmp", "取消选中内容的超级链接"},
    {CEditorView::ID_POPUP_HELP, "添加浮动帮助", "", "InsertAnchor.bmp", "为选中的文字添加鼠标停留时显示的帮助"},
    {CEditorView::ID_HELP_PICTURE, "添加帮助文本", "", "InsertHelp.bmp", "在光标处插入显示帮助文本的图标"},
};

// The last five carry labels, and they are the ones WorksOnSource keeps enabled on the source
// pane.
const Tool kEditTools[] = {
    {CEditorView::ID_CUT, "剪切", "", "Cut.bmp", "剪切选中的内容，放到剪贴板上"},
    {CEditorView::ID_COPY, "拷贝", "", "Copy.bmp", "拷贝选中的内容，放到剪贴板上"},
    {CEditorView::ID_PASTE, "粘贴", "", "Paste.bmp", "在光标处粘贴剪贴板上的内容"},
    {CEditorView::ID_DELETE, "删除", "", "Delete.bmp", "删除选中的内容"},
    {CEditorView::ID_UNDO, "撤销", "", "Undo.bmp", "撤销上一次的操作"},
    {CEditorView::ID_REDO, "重复", "", "Redo.bmp", "重复上一次撤销的操作"},
    {CEditorView::ID_SELECT_ALL, "全选", "", "SelectAll.bmp", "选中页面的全部内容"},
    {CEditorView::ID_UNSELECT, "取消选中", "", "UnSelect.bmp", "取消选中"},
    {CEditorView::ID_SET_TEMPLATE, "设置模板", "设置模板", "SetTemplate.bmp", "用课程模板的一个页面代替页面的内容"},
    {CEditorView::ID_CLEAR_CONTENT, "清空内容", "清空内容", "EmptyTemplate.bmp", "清空页面的全部内容"},
    {CEditorView::ID_CLEAR_GARBAGE, "清除垃圾资源", "清垃圾资源", "ClearGarbage.bmp", "删除页面不再使用的资源文件"},
    {CEditorView::ID_SAVE, "保存(Ctrl + S)", "保存", "Save.bmp", "保存正在编辑的页面"},
    {CEditorView::ID_QUIT, "退出", "退出", "Quit.bmp", "退出编辑器，回到栏目的内容"},
};

// The document commands the tool bars run as they stand.
const std::map<int, const char*>& PlainCommands()
{
    // Built once, on the first call. An id missing here goes on to OnCommand's switch.
    static const std::map<int, const char*> commands = {
        {CEditorView::ID_BOLD, "bold"},
        {CEditorView::ID_ITALIC, "italic"},
        {CEditorView::ID_UNDERLINE, "underline"},
        {CEditorView::ID_JUSTIFY_LEFT, "justifyleft"},
        {CEditorView::ID_JUSTIFY_CENTER, "justifycenter"},
        {CEditorView::ID_JUSTIFY_RIGHT, "justifyright"},
        {CEditorView::ID_ORDERED_LIST, "insertorderedlist"},
        {CEditorView::ID_UNORDERED_LIST, "insertunorderedlist"},
        {CEditorView::ID_OUTDENT, "outdent"},
        {CEditorView::ID_INDENT, "indent"},
        {CEditorView::ID_SUPERSCRIPT, "superscript"},
        {CEditorView::ID_SUBSCRIPT, "subscript"},
        {CEditorView::ID_INSERT_INPUT, "InsertInputText"},
        {CEditorView::ID_INSERT_TEXTAREA, "InsertTextArea"},
        {CEditorView::ID_INSERT_RADIO, "InsertInputRadio"},
        {CEditorView::ID_INSERT_CHECKBOX, "InsertInputCheckbox"},
        {CEditorView::ID_INSERT_BUTTON, "InsertButton"},
        {CEditorView::ID_INSERT_HR, "InsertHorizontalRule"},
        {CEditorView::ID_INSERT_P, "InsertParagraph"},
        {CEditorView::ID_CUT, "Cut"},
        {CEditorView::ID_COPY, "Copy"},
        {CEditorView::ID_PASTE, "Paste"},
        {CEditorView::ID_DELETE, "Delete"},
        {CEditorView::ID_UNDO, "Undo"},
        {CEditorView::ID_REDO, "Redo"},
        {CEditorView::ID_SELECT_ALL, "SelectAll"},
        {CEditorView::ID_UNSELECT, "UnSelect"},
    };
    return commands;
}

// Commands that stay enabled on the source pane.
bool WorksOnSource(int id)
{
    // Each of these either leaves the page or reads or replaces the text through GetEditorContent
    // and SetEditorContent. Those follow whichever of the design and source panes holds the latest
    // text, so the commands need no design document.
    return id == CEditorView::ID_SAVE || id == CEditorView::ID_QUIT || id == CEditorView::ID_SET_TEMPLATE ||
           id == CEditorView::ID_CLEAR_CONTENT || id == CEditorView::ID_CLEAR_GARBAGE;
}

// The attribute values and resolved addresses of the elements the selector finds, flat in pairs.
const char* const kAddressScript = "const out = [];"
                                   "for (const el of document.querySelectorAll(selector)) {"
                                   "  const written = el.getAttribute(attribute);"
                                   "  if (written !== null) { out.push(written); out.push(el[attribute] || ''); }"
                                   "}"
                                   "return out;";

}  // namespace

// The view starts at its pane's size (as every view does, CBookShowView) and is laid out at once.
CEditorView::CEditorView(wxWindow* parent, IViewHost& host)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize()),
      m_host(host)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    CreateToolBars(this, sizer);
    // The pages added below give the pane numbers used by m_nCurPane, SelectPane, EnableCommands
    // and OnPageChanged: 0 design, 1 source, 2 preview.
    m_pTab = new wxNotebook(this, 1035, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
    auto* designPage = new wxPanel(m_pTab);
    auto* previewPage = new wxPanel(m_pTab);
    // Only the design pane gets this setting, and it is set before Create; the preview pane keeps
    // its default.
    m_wndDesign.SetPageScripts(false);
    m_wndDesign.Create("", 0, wxRect(0, 0, 100, 100), designPage, 1036);
    m_wndPreview.Create("", 0, wxRect(0, 0, 100, 100), previewPage, 1042);
    // A pane whose web view was not made leaves its page empty, rather than adding a null window
    // to the sizer.
    for (auto [page, pane] : {std::pair{designPage, &m_wndDesign}, std::pair{previewPage, &m_wndPreview}}) {
        auto* paneSizer = new wxBoxSizer(wxVERTICAL);
        if (pane->GetWebView())
            paneSizer->Add(pane->GetWebView(), 1, wxEXPAND);
        page->SetSizer(paneSizer);
    }
    m_pSource = new wxTextCtrl(m_pTab, 1037, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_RICH2 | wxHSCROLL);
    m_pTab->AddPage(designPage, wxString::FromUTF8("设计"), true);
    m_pTab->AddPage(m_pSource, wxString::FromUTF8("源文件"));
    m_pTab->AddPage(previewPage, wxString::FromUTF8("预览"));
    sizer->Add(m_pTab, 1, wxEXPAND);
    SetSizer(sizer);
    // Laid out at the view's size at once: GTK would otherwise first place the pane tabs in wx's
    // small default size, less room than its notebook needs, which it complains of.
    Layout();
    m_pTab->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CEditorView::OnPageChanged, this);
    // Accelerator keys raise the same event type as tool buttons, so the keys below reach
    // OnCommand with the button ids.
    Bind(wxEVT_TOOL, &CEditorView::OnCommand, this);
    Bind(wxEVT_CHOICE, &CEditorView::OnFontBox, this);
    // WebKit binds no key to its undo: Ctrl+Z, and Ctrl+Y or the desktop's Ctrl+Shift+Z, are the
    // 撤销 and 重复 buttons.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'Z', ID_UNDO},
        {wxACCEL_CTRL, 'Y', ID_REDO},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', ID_REDO},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
    // Both panes start blank. CanLeave takes a blank design pane as no page to save.
    m_wndDesign.NavigateAndWait("about:blank");
    m_wndPreview.NavigateAndWait("about:blank");
    EnableCommands();
}

CEditorView::~CEditorView() = default;

void CEditorView::CreateToolBars(wxWindow* parent, wxSizer* sizer)
{
    // Bars 189 and 203 show pictures with tips; bar 208 its texts to the right of the pictures.
    const long pictureStyle = wxTB_HORIZONTAL | wxTB_FLAT;
    const long textStyle = pictureStyle | wxTB_TEXT | wxTB_HORZ_LAYOUT;
    // A tool the current variant lacks is not added, so a bar may hold fewer buttons than its
    // table. EnableCommands and OnCommand go by the bars, not the tables.
    const auto addTools = [](wxToolBar* bar, const Tool* first, const Tool* last) {
        for (const Tool* tool = first; tool != last; ++tool) {
            if (CStudioVariantWindows::Current().HasEditorTool(tool->id))
                bar->AddTool(tool->id, wxString::FromUTF8(tool->label), LoadEditorToolPicture(tool->picture),
                             wxNullBitmap, wxITEM_NORMAL, wxString::FromUTF8(tool->tip),
                             wxString::FromUTF8(tool->prompt));
        }
    };
    const auto makeBar = [&](int id, long style) {
        auto* bar = new wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, style);
        bar->SetToolBitmapSize(wxSize(16, 15));
        return bar;
    };
    m_pFormatBar = makeBar(189, pictureStyle);
    // The boxes answer to their command ids through OnFontBox; window ids stay below 32767.
    auto addChoice = [&](int width, const std::vector<std::pair<std::string, std::string>>& entries, int selected) {
        auto* box = new wxChoice(m_pFormatBar, wxID_ANY, wxDefaultPosition, wxSize(width, -1));
        for (const auto& entry : entries)
            box->Append(wxString::FromUTF8(entry.first));
        // The name box starts on its first entry and the size box on entry kDefaultFontSize of
        // EditorFontSizes. Entries are appended in list order, so a box index is also a list
        // index.
        box->SetSelection(selected);
        m_pFormatBar->AddControl(box);
        return box;
    };
    addTools(m_pFormatBar, std::begin(kFormatTools), std::begin(kFormatTools) + kToolsBeforeFontBoxes);
    m_pFontName = addChoice(107, EditorFontNames(), 0);
    m_pFontSize = addChoice(90, EditorFontSizes(), kDefaultFontSize);
    addTools(m_pFormatBar, std::begin(kFormatTools) + kToolsBeforeFontBoxes, std::end(kFormatTools));
    m_pInsertBar = makeBar(203, pictureStyle);
    addTools(m_pInsertBar, std::begin(kInsertTools), std::end(kInsertTools));
    m_pEditBar = makeBar(208, textStyle);
    addTools(m_pEditBar, std::begin(kEditTools), std::end(kEditTools));
    // Each bar is realized after its last tool or box is added, then stacked over the notebook:
    // format, insert, edit.
    for (wxToolBar* bar : {m_pFormatBar, m_pInsertBar, m_pEditBar}) {
        bar->Realize();
        sizer->Add(bar, 0, wxEXPAND);
    }
}

wxToolBar* CEditorView::GetToolBar(int index) const
{
    // Any index other than 0 or 1 gives the edit bar.
    return index == 0 ? m_pFormatBar : index == 1 ? m_pInsertBar : m_pEditBar;
}

void CEditorView::EnableCommands()
{
    // Design enables every tool. Source enables only the WorksOnSource commands. Preview disables
    // all of them and hides the bars, which is why the layout is redone at the end.
    const bool design = m_nCurPane == 0;
    for (wxToolBar* bar : {m_pFormatBar, m_pInsertBar, m_pEditBar}) {
        for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const int id = bar->GetToolByPos(static_cast<int>(i))->GetId();
            bar->EnableTool(id, design || (m_nCurPane == 1 && WorksOnSource(id)));
        }
        bar->Show(m_nCurPane != 2);
    }
    // The font boxes act on the design document only, so they follow the design pane alone.
    m_pFontName->Enable(design);
    m_pFontSize->Enable(design);
    Layout();
}

void CEditorView::LoadPane(CWebBrowser2Ex& pane, const std::string& text)
{
    // The page is loaded for its address, then its body gets the file's text as ReadPageText reads
    // it, so that the pane never guesses the file's encoding.
    pane.NavigateAndWait(Tamrovel::PathToFileUrl(m_strPagePath));
    pane.SetBrowserBodyInnerHTML(text);
}

void CEditorView::ShowNode(CNodeFile* node)
{
    // The previous page is dropped without a question; asking to save it is CanLeave's part,
    // before this call. A null node leaves the view empty.
    Leave();
    m_pNode = node;
    if (!node)
        return;
    m_strPagePath = node->GetContentPath();
    // Kept with a trailing slash, in the form passed on to CEditorSave, CResourceGathering and
    // InSiteLinkTarget.
    m_strNodeResourceFolder = node->GetCourse().GetNodeResourceFolder().string() + "/";
    // Cleared before SelectPane, so that a switch away from the source tab does not copy the
    // source box into the design pane.
    m_bSourceCurrent = false;
    SelectPane(0);
    const std::string text = ReadPageText(m_strPagePath);
    // Design mode is off while the page loads and turned on after. A failure to turn it on is
    // reported, but the page stays loaded.
    m_wndDesign.SetBrowserDesignMode(false);
    LoadPane(m_wndDesign, text);
    if (!m_wndDesign.SetBrowserDesignMode(true))
        Tamrovel::Ui::ShowMessage(this, {"启动编辑模式失败!", "错误", Tamrovel::MessageIcon::Error});
    // The baseline is the body as the design document holds it after loading, not the file's raw
    // text, so an untouched page compares equal at the first save question.
    m_strUnedited.clear();
    ReadContent(m_strUnedited);
    if (m_wndDesign.GetWebView())
        m_wndDesign.GetWebView()->SetFocus();
}

bool CEditorView::GetEditorContent(std::string& html)
{
    // While the source box holds the latest edit, its text is the content; otherwise the design
    // pane's body is.
    if (m_bSourceCurrent) {
        html = m_pSource->GetValue().utf8_string();
        return true;
    }
    return m_wndDesign.GetBrowserBodyInnerHTML(html);
}

bool CEditorView::SetEditorContent(const std::string& html)
{
    if (m_bSourceCurrent) {
        m_pSource->ChangeValue(wxString::FromUTF8(html));
        return true;
    }
    return m_wndDesign.SetBrowserBodyInnerHTML(html);
}

void CEditorView::SyncSourcePane(bool toSource)
{
    std::string html;
    // Toward the source, the box keeps its old text if the design body cannot be read. Toward the
    // design, the box's text replaces the body and the result is not checked.
    if (toSource) {
        if (m_wndDesign.GetBrowserBodyInnerHTML(html))
            m_pSource->ChangeValue(wxString::FromUTF8(html));
    } else {
        m_wndDesign.SetBrowserBodyInnerHTML(m_pSource->GetValue().utf8_string());
    }
}

void CEditorView::ShowPreview()
{
    std::string html;
    // Loaded at the page's own address as LoadPane does, then given the current text of whichever
    // pane holds it.
    m_wndPreview.NavigateAndWait(Tamrovel::PathToFileUrl(m_strPagePath));
    if (GetEditorContent(html))
        m_wndPreview.SetBrowserBodyInnerHTML(html);
}

void CEditorView::SelectPane(int pane)
{
    // When the tab must move, the switch happens in the change handler. When the tab and
    // m_nCurPane already agree, only the tool states are refreshed.
    if (m_pTab->GetSelection() != pane) {
        m_pTab->SetSelection(pane);  // OnPageChanged does the switch
        return;
    }
    if (m_nCurPane == pane)
        EnableCommands();
}

void CEditorView::OnPageChanged(wxBookCtrlEvent& event)
{
    const int pane = event.GetSelection();
    // A negative selection, the pane already current, or a change arriving while one is still in
    // progress is ignored. The flag covers the waits below.
    if (pane < 0 || pane == m_nCurPane || m_bChangingPane)
        return;
    m_bChangingPane = true;
    // Leaving the preview blanks it; ShowPreview loads it again on return.
    if (m_nCurPane == 2)
        m_wndPreview.NavigateAndWait("about:blank");
    // Example: design to source copies the design body into the box and marks source current.
    // Source to preview syncs nothing and previews the box's text. Preview to design then copies
    // the box into the design body and clears the mark. Design to preview copies nothing.
    if (pane == 0 && m_bSourceCurrent) {
        SyncSourcePane(false);
        m_bSourceCurrent = false;
    } else if (pane == 1 && !m_bSourceCurrent) {
        SyncSourcePane(true);
        m_bSourceCurrent = true;
    } else if (pane == 2) {
        ShowPreview();
    }
    m_nCurPane = pane;
    EnableCommands();
    m_bChangingPane = false;
}

bool CEditorView::ReadAddresses(PageAddresses& addresses)
{
    // Runs kAddressScript with the selector and attribute and appends each written value with its
    // resolved address. The i + 1 bound drops an odd last item.
    auto read = [&](const char* selector, const char* attribute, std::vector<ElementAddress>& list) {
        CScriptValue value;
        if (!m_wndDesign.CallScript(
                kAddressScript, {{"selector", std::string(selector)}, {"attribute", std::string(attribute)}}, &value) ||
            !value.IsArray())
            return false;
        for (size_t i = 0; i + 1 < value.items.size(); i += 2)
            list.push_back({value.items[i].text, value.items[i + 1].text});
        return true;
    };
    // Images, embeds and anchors with a name or id and an href are read in turn. The first failure
    // shows its own message and stops with false.
    if (!read("img", "src", addresses.images)) {
        Tamrovel::Ui::ShowMessage(this, {"获取图片路径失败!", "错误", Tamrovel::MessageIcon::Error});
        return false;
    }
    if (!read("embed", "src", addresses.embeds)) {
        Tamrovel::Ui::ShowMessage(this, {"获取嵌入资源路径失败!", "错误", Tamrovel::MessageIcon::Error});
        return false;
    }
    if (!read("a[name][href], a[id][href]", "href", addresses.anchors)) {
        Tamrovel::Ui::ShowMessage(this, {"获取链接路径失败!", "错误", Tamrovel::MessageIcon::Error});
        return false;
    }
    m_wndDesign.GetURL(addresses.pageUrl);
    return true;
}

// Returns 1 when saved or when there is nothing to save (no node, or Prepare declines). Returns 0
// on a failure or a No answer, and -1 only on Cancel when canCancel offered it.
int CEditorView::SaveContent(bool writeBack, bool ask, bool canCancel)
{
    if (!m_pNode)
        return 1;
    // Every wait below (the panes' scripts, the save box) lets timers through: a course check
    // refused meanwhile would close the course under this save, so the check waits until it ends.
    const IViewHost::CCourseCheckPause pause(m_host);
    std::string content;
    // content is the latest text of whichever pane holds it.
    if (!GetEditorContent(content)) {
        Tamrovel::Ui::ShowMessage(this, {"获得编辑器内容失败！", "错误", Tamrovel::MessageIcon::Error});
        return 0;
    }
    // The addresses come from the design pane's document: the source text goes there first.
    if (m_bSourceCurrent && !ReadContent(content)) {
        Tamrovel::Ui::ShowMessage(this, {"处理编辑器外部资源失败！", "错误", Tamrovel::MessageIcon::Error});
        return 0;
    }
    CEditorSave save(m_strPagePath, m_strNodeResourceFolder);
    PageAddresses addresses;
    {
        // The busy cursor lasts only while the addresses are read.
        wxBusyCursor wait;
        if (!ReadAddresses(addresses))
            return 0;
    }
    // A false Prepare ends with 1 before any question, copy or write.
    if (!save.Prepare(content, addresses, m_strUnedited))
        return 1;
    if (ask) {
        const auto answer = Tamrovel::Ui::ShowMessage(
            this, {"该文件内容已改变，您需要保存已修改的内容吗？", "提示", Tamrovel::MessageIcon::Question},
            canCancel ? Tamrovel::MessageButtons::YesNoCancel : Tamrovel::MessageButtons::YesNo);
        // Gives -1 only when Cancel was both offered and chosen.
        if (answer == Tamrovel::MessageAnswer::Cancel && canCancel)
            return -1;
        // A box closed without an answer where the page cannot stay keeps the changes: it saves.
        if (answer == Tamrovel::MessageAnswer::No) {
            // No drops the changes: the editor holds the page as saved, and is not asked again.
            DropChanges();
            return 0;
        }
    }
    // The progress box appears only when CEditorSave has resources to copy.
    if (save.CopyCount() > 0)
        CopyResourcesWithProgress(save);
    // Written through the node's SavePage. A false return shows CEditorSave's write message and
    // gives 0 before the course is marked changed.
    if (!save.Write([this](std::string_view text) { return m_pNode->SavePage(text); })) {
        Tamrovel::Ui::ShowMessage(this, {save.WriteFailureMessage(), "错误", Tamrovel::MessageIcon::Error});
        return 0;
    }
    m_host.MarkCourseChanged();
    // Failures the save recorded apart from the write only warn; the result is still 1.
    if (!save.FailureMessage().empty())
        Tamrovel::Ui::ShowMessage(this, {save.FailureMessage(), "警告", Tamrovel::MessageIcon::Warning});
    // The rewritten addresses go back into the editor; a page saved as it stands keeps its caret
    // and what Ctrl+Z undoes, which a new body would drop.
    const bool rewritten = writeBack && save.Content() != content;
    if (rewritten && !SetEditorContent(save.Content())) {
        Tamrovel::Ui::ShowMessage(this, {"更新编辑器源码失败！！", "错误", Tamrovel::MessageIcon::Error});
        return 0;
    }
    // What the editor holds now is saved: leaving it asks nothing until the next edit.
    if (!rewritten || !ReadContent(m_strUnedited))
        m_strUnedited = content;
    return 1;
}

bool CEditorView::ReadContent(std::string& content)
{
    // With the source box current, the box's text first replaces the design body and is read back.
    // content then has the design document's form, and the design pane now holds the source text.
    if (!m_bSourceCurrent)
        return m_wndDesign.GetBrowserBodyInnerHTML(content);
    // The source text as the design pane's document holds it: the addresses are read there, and
    // the text compares with the one read at loading.
    const std::string source = m_pSource->GetValue().utf8_string();
    return m_wndDesign.SetBrowserBodyInnerHTML(source) && m_wndDesign.GetBrowserBodyInnerHTML(content);
}

void CEditorView::CopyResourcesWithProgress(CEditorSave& save)
{
    // Copies and downloads run as a job under the status box; its Cancel stops the worker between
    // files, and what was not fetched keeps its address.
    Tamrovel::Dialog::MFC::CThreadStatusDlg status(wxGetTopLevelParent(this), true);
    status.SetTitle("保存");
    // The job reports one status line and returns true whatever CopyResources meets; the outcome
    // stays in save.
    status.Run([&](Tamrovel::CThreadTask&) {
        status.OnStatus("正在保存...", 0);
        save.CopyResources(Tamrovel::DownloadLimits{}, &status);
        return true;
    });
}

bool CEditorView::CanLeave(bool canCancel)
{
    // Only the question: the page stays in the editor until the pane leaves the view (Leave), so
    // that a command which asked first to have the page saved (a compose, an export) finds it
    // editable afterwards.
    std::string url;
    // No node, or a design pane already on about:blank, leaves nothing to ask about.
    if (!m_pNode || (m_wndDesign.GetURL(url) && url == "about:blank"))
        return true;
    // Asks with writeBack false. Only Cancel (-1) keeps the page; a failed save (0) still lets it
    // go.
    return SaveContent(false, true, canCancel) != -1;
}

void CEditorView::Leave()
{
    if (!m_pNode)
        return;
    // Design mode is turned off before the pane is blanked. m_strUnedited is left as it is, since
    // ShowNode sets it again.
    m_wndDesign.SetBrowserDesignMode(false);
    m_wndDesign.NavigateAndWait("about:blank");
    m_wndPreview.NavigateAndWait("about:blank");
    m_pSource->ChangeValue(wxEmptyString);
    m_bSourceCurrent = false;
    m_pNode = nullptr;
}

void CEditorView::DropChanges()
{
    // The baseline goes back into the pane holding the text; the result is not checked.
    SetEditorContent(m_strUnedited);
    // Read back as the document holds it, so that the text compares equal at the next question.
    ReadContent(m_strUnedited);
    // A preview on show is rebuilt from the restored text.
    if (m_nCurPane == 2)
        ShowPreview();
}

bool CEditorView::ClearUnusedResources(std::vector<std::string>* linksLeft)
{
    std::string content;
    if (!m_pNode || !GetEditorContent(content))
        return false;
    // Works on the current text of whichever pane holds it. linksLeft receives the links
    // CResourceGathering leaves in place.
    return CResourceGathering(m_strPagePath, m_strNodeResourceFolder).ClearUnusedResources(content, linksLeft);
}

void CEditorView::RunDocumentCommand(const std::string& name)
{
    m_wndDesign.ExecuteIHTMLDocumentCmd(name);
}

bool CEditorView::InsertSnippet(const std::string& html)
{
    // Empty html inserts nothing and gives false.
    return !html.empty() && m_wndDesign.InsertBrowserText(html);
}

void CEditorView::OnFontBox(wxCommandEvent& event)
{
    const bool name = event.GetEventObject() == m_pFontName;
    const auto& entries = name ? EditorFontNames() : EditorFontSizes();
    const int index = event.GetSelection();
    // The box shows entry.first. The value sent to the document is entry.second of the same index,
    // since the box was filled in list order.
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        return;
    CommandValue value = entries[index].second;
    m_wndDesign.ExecuteIHTMLDocumentCmd(name ? "fontname" : "fontsize", false, value);
}

void CEditorView::ChooseColour(bool fore)
{
    // Each of the fore and back colours keeps its last choice, and the dialog opens on it next
    // time.
    unsigned long& colour = fore ? m_clrFore : m_clrBack;
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    wxColourDialog dialog(this, &data);
    if (m_wndDesign.ShowKeepingSelection(dialog) != wxID_OK)
        return;
    const wxColour chosen = dialog.GetColourData().GetColour();
    // Packed as 0x00BBGGRR: red 0x12, green 0x34, blue 0x56 is kept as 0x563412, and unpacked the
    // same way above for the dialog's start colour.
    colour = chosen.Red() | (chosen.Green() << 8) | (chosen.Blue() << 16);
    CommandValue value = static_cast<long>(colour);
    m_wndDesign.ExecuteIHTMLDocumentCmd(fore ? "ForeColor" : "BackColor", false, value);
}

void CEditorView::InsertPicture(bool flash)
{
    // Flash accepts only *.swf. Pictures offer a combined filter, one filter per type and all
    // files.
    const wxString filter = flash ? wxString("*.swf|*.swf")
                                  : wxString::FromUTF8(
                                        "所有图片文件(*.gif;*.png;*.jpg;*.jpeg;*.ico;*.emf;*.wmf)|"
                                        "*.gif;*.png;*.jpg;*.jpeg;*.ico;*.emf;*.wmf|GIF 文件(*.gif)|*.gif|"
                                        "JPEG 文件(*.jpg,*.jpeg)|*.jpg;*.jpeg|PNG 文件(*.png)|*.png|所有文件(*.*)|*");
    wxFileDialog dialog(this, Tamrovel::Ui::FileDialogTitle(flash ? "插入Flash动画" : "插入图片", wxFD_OPEN),
                        wxEmptyString, wxEmptyString, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (m_wndDesign.ShowKeepingSelection(dialog) != wxID_OK)
        return;
    const std::string path = dialog.GetPath().utf8_string();
    InsertSnippet(flash ? FlashSnippet(path) : PictureSnippet(path));
}

void CEditorView::InsertMedia()
{
    CInsertVideoDlg dialog(this);
    if (m_wndDesign.ShowKeepingSelection(dialog) == wxID_OK)
        InsertSnippet(VideoSnippet(dialog.m_strPath, dialog.m_bAutoPlay, dialog.m_bShowControls));
}

void CEditorView::InsertFileLink()
{
    wxFileDialog dialog(this, Tamrovel::Ui::FileDialogTitle("插入文件链接", wxFD_OPEN), wxEmptyString, wxEmptyString,
                        wxString::FromUTF8("全部文件 (*.*)|*|WORD文件 (*.doc;*.docx)|*.doc;*.docx|"
                                           "PowerPoint文件 (*.ppt;*.pptx)|*.ppt;*.pptx|"
                                           "Excel文件 (*.xls;*.xlsx)|*.xls;*.xlsx"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // A file chosen while no node is loaded inserts nothing.
    if (m_wndDesign.ShowKeepingSelection(dialog) != wxID_OK || !m_pNode)
        return;
    const std::string path = dialog.GetPath().utf8_string();
    ResourceCopy record;
    // record says whether the file must be copied and gives the address the link will use. A
    // failed resolution inserts nothing.
    if (!CResourceGathering(m_strPagePath, m_strNodeResourceFolder).ResolveResource(Tamrovel::PathToFileUrl(path), record))
        return;
    // A non-empty list back from CopyResources counts as a failed copy, and no link is inserted.
    if (record.bCopy && !CopyResources({record}, Tamrovel::DownloadLimits{}).empty()) {
        Tamrovel::Ui::ShowMessage(this, {"拷贝文件失败：" + path, "错误", Tamrovel::MessageIcon::Error});
        return;
    }
    // The link's text is the file's name without its folder.
    InsertSnippet(FileLinkSnippet(record.strNewAddress, fs::path(path).filename().string()));
}

void CEditorView::InsertTable()
{
    CTablePropertyDlg dialog(this);
    if (m_wndDesign.ShowKeepingSelection(dialog) != wxID_OK)
        return;
    InsertSnippet(TableSnippet(dialog.m_nRows, dialog.m_nColumns, dialog.m_strWidth, dialog.m_strCellSpacing,
                               dialog.m_strCellPadding, dialog.m_strBorderColor, dialog.m_strBackColor,
                               dialog.m_strBorder));
}

void CEditorView::EditTable()
{
    // Needs a selected table. The dialog then opens on that table's current values.
    if (!m_wndDesign.HasSelectTable()) {
        Tamrovel::Ui::ShowMessage(this, {"请您先选中一个表格！", "提示", Tamrovel::MessageIcon::Information});
        return;
    }
    CTablePropertyDlg dialog(this);
    m_wndDesign.GetSelectedTableInfo(&dialog.m_nRows, &dialog.m_nColumns, &dialog.m_strWidth, &dialog.m_strBackColor,
                                     &dialog.m_strBorderColor, &dialog.m_strBorder, &dialog.m_strCellSpacing,
                                     &dialog.m_strCellPadding);
    if (m_wndDesign.ShowKeepingSelection(dialog) != wxID_OK)
        return;
    if (!m_wndDesign.EditSelectedTable(dialog.m_nRows, dialog.m_nColumns, dialog.m_strWidth, dialog.m_strBackColor,
                                       dialog.m_strBorderColor, dialog.m_strBorder, dialog.m_strCellSpacing,
                                       dialog.m_strCellPadding))
        Tamrovel::Ui::ShowMessage(this, {"表格修改失败, 请您检查参数是否合法！", "错误", Tamrovel::MessageIcon::Error});
}

void CEditorView::InsertTextSnippet(int id)
{
    // Popup help wraps the selected text, so it needs a selection first.
    if (id == ID_POPUP_HELP && !m_wndDesign.HasSelection()) {
        Tamrovel::Ui::ShowMessage(this, {"对不起，请您先选中一段内容！", "提示", Tamrovel::MessageIcon::Information});
        return;
    }
    CInputTextDlg dialog(this);
    // The prompt follows the id: marquee, popup help, or the help picture's text.
    dialog.m_strLabel = id == ID_INSERT_MARQUEE ? "请您输入滚动文字"
                        : id == ID_POPUP_HELP   ? "请输入帮助的内容"
                                                : "请您输入帮助内容";
    // Cancel or an empty text inserts nothing.
    if (m_wndDesign.ShowKeepingSelection(dialog) != wxID_OK || dialog.m_strText.empty())
        return;
    if (id == ID_INSERT_MARQUEE) {
        InsertSnippet(MarqueeSnippet(dialog.m_strText));
    } else if (id == ID_POPUP_HELP) {
        std::string selected;
        if (m_wndDesign.GetSelectedText(&selected))
            InsertSnippet(PopupHelpSnippet(dialog.m_strText, selected));
    } else {
        // With no node the picture's address is just "/Images/Help.gif".
        const std::string sysData = m_pNode ? m_pNode->GetCourse().GetAppInfo().GetSysDataFolder().string() : "";
        InsertSnippet(HelpPictureSnippet(sysData + "/Images/Help.gif", dialog.m_strText));
    }
}

void CEditorView::InsertInSiteLink()
{
    if (!m_wndDesign.HasSelection()) {
        Tamrovel::Ui::ShowMessage(this, {"对不起，请您先选中一段内容！", "提示", Tamrovel::MessageIcon::Information});
        return;
    }
    std::string target;
    // The host's chooser runs inside AskKeepingSelection. A false answer, an empty target or
    // about:blank in any letter case adds no link.
    const bool chosen = m_wndDesign.AskKeepingSelection([&] { return m_host.ChooseInSiteLink(this, target); });
    if (!chosen || target.empty() || wxString::FromUTF8(target).IsSameAs("about:blank", false))
        return;
    std::string selected;
    if (m_wndDesign.GetSelectedText(&selected))
        InsertSnippet(InSiteLinkSnippet(InSiteLinkTarget(target, m_strNodeResourceFolder), selected));
}

void CEditorView::SetTemplate()
{
    std::string content;
    // Asks only when the editor holds text; an empty page is replaced without a question.
    if (GetEditorContent(content) && !content.empty() &&
        Tamrovel::Ui::ShowMessage(this,
                                  {"重新设置模板将丢失已有的内容，您继续吗？", "提示", Tamrovel::MessageIcon::Question},
                                  Tamrovel::MessageButtons::OkCancel) != Tamrovel::MessageAnswer::Ok)
        return;
    if (!m_pNode)
        return;
    ICourseContext& course = m_pNode->GetCourse();
    const fs::path folder = course.GetAppInfo().GetSiteTemplates().GetPageFolder(course.GetTemplateName());
    wxFileDialog dialog(this, Tamrovel::Ui::FileDialogTitle("选择模板", wxFD_OPEN), wxString::FromUTF8(folder.string()),
                        wxEmptyString, wxString::FromUTF8("模板文件(.htm)|*.htm"), wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Both the chosen path and the template folder are normalized lexically before the check. So
    // folder/sub/../x.htm counts as folder/x.htm, while a path that climbs out of the folder is
    // refused.
    const std::string path = fs::path(dialog.GetPath().utf8_string()).lexically_normal().string();
    if (!IsPathUnderFolder(folder.lexically_normal().string(), path, '/')) {
        Tamrovel::Ui::ShowMessage(this,
                                  {"对不起，您选择的模板不合法，请您重新选择!", "警告", Tamrovel::MessageIcon::Warning});
        return;
    }
    // The template's text replaces the whole content of the pane holding the text; the result is
    // not checked.
    SetEditorContent(ReadPageText(path));
}

void CEditorView::ClearContent()
{
    if (Tamrovel::Ui::ShowMessage(this, {"您确定清空已有内容吗？", "提示", Tamrovel::MessageIcon::Question},
                                  Tamrovel::MessageButtons::OkCancel) != Tamrovel::MessageAnswer::Ok)
        return;
    if (!SetEditorContent(""))
        Tamrovel::Ui::ShowMessage(this, {"写入内容失败!", "错误", Tamrovel::MessageIcon::Error});
}

void CEditorView::OnCommand(wxCommandEvent& event)
{
    // The order is: a disabled button's command stops here, then the variant, then PlainCommands,
    // then the switch below.
    const int id = event.GetId();
    // A key comes whatever the pane shown: a command its button does not offer there does nothing.
    for (wxToolBar* bar : {m_pFormatBar, m_pInsertBar, m_pEditBar}) {
        if (bar->FindById(id) && !bar->GetToolEnabled(id))
            return;
    }
    // The variant takes the command first, and a true answer means it was handled.
    if (CStudioVariantWindows::Current().OnEditorCommand(*this, id))
        return;
    if (auto plain = PlainCommands().find(id); plain != PlainCommands().end()) {
        RunDocumentCommand(plain->second);
        return;
    }
    switch (id) {
    case ID_FORE_COLOR:
    case ID_BACK_COLOR:
        ChooseColour(id == ID_FORE_COLOR);
        break;
    case ID_INSERT_PICTURE:
    case ID_INSERT_FLASH:
        InsertPicture(id == ID_INSERT_FLASH);
        break;
    case ID_INSERT_MEDIA:
        InsertMedia();
        break;
    case ID_INSERT_FILE_LINK:
        InsertFileLink();
        break;
    case ID_INSERT_TABLE:
        InsertTable();
        break;
    case ID_EDIT_TABLE:
        EditTable();
        break;
    case ID_INSERT_BR:
        m_wndDesign.InsertBrowserText("<BR>");
        break;
    case ID_WEB_LINK:
    case ID_UNLINK:
        m_wndDesign.ExecuteIHTMLDocumentCmd(id == ID_WEB_LINK ? "CreateLink" : "UnLink", true);
        // Both link commands end by clearing the selection.
        RunDocumentCommand("UnSelect");
        break;
    case ID_INSITE_LINK:
        InsertInSiteLink();
        break;
    case ID_INSERT_MARQUEE:
    case ID_POPUP_HELP:
    case ID_HELP_PICTURE:
        InsertTextSnippet(id);
        break;
    case ID_SET_TEMPLATE:
        SetTemplate();
        break;
    case ID_CLEAR_CONTENT:
        ClearContent();
        break;
    case ID_CLEAR_GARBAGE: {
        std::vector<std::string> links;
        if (!ClearUnusedResources(&links)) {
            Tamrovel::Ui::ShowMessage(this, {"清除垃圾资源文件失败", "失败", Tamrovel::MessageIcon::Information});
            break;
        }
        // A link is never followed nor removed: the teacher learns which ones stay and why.
        std::string text = "清除垃圾资源文件成功";
        if (!links.empty()) {
            // Example: two links left give "清除垃圾资源文件成功。", then "以下2项是链接，已留在原处：" on a new line,
            // then one line per link.
            text += "。\n以下" + std::to_string(links.size()) + "项是链接，已留在原处：";
            for (const std::string& link : links)
                text += "\n" + link;
        }
        Tamrovel::Ui::ShowMessage(this, {text, "成功", Tamrovel::MessageIcon::Information});
        break;
    }
    case ID_SAVE:
        // Writes the rewritten addresses back into the editor and asks nothing.
        SaveContent(true, false, true);
        break;
    case ID_QUIT:
        // The question offers Cancel. A cancel keeps the editor; any other answer lets the host
        // show the node's own view.
        if (CNodeFile* node = m_pNode; node && CanLeave(true))
            m_host.ShowRightView(node->GetViewKind(), node);
        break;
    default:
        // Other ids go on to the handlers of the parent windows.
        event.Skip();
        break;
    }
}
