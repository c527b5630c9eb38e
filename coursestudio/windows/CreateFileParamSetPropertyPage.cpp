/*
 * Builds the parameter page of the create-node-file wizard. For each create type it makes one
 * panel from kControls, laid out in the rows Logic::ControlsForType gives, and stacks the panels
 * in a simplebook, with a shared open-in-window group below. Each time the page is entered it
 * shows the controls of the type chosen on the first page. On finish it reads every field into a
 * NodeFileWizardInput, lets Logic::ValidateNodeFileParam check it and turn it into a
 * NodeFileParam, and writes m_result only when no message comes back. The browse buttons fill
 * their fields from file, folder and in-site-link choosers, and controls are always reached by id
 * through the page window.
 */
#include "coursestudio/windows/CreateFileParamSetPropertyPage.h"

#include "coursestudio/InsiteLinkDlgLogic.h"

#include "uikit/WxText.h"
#include "promptkit/SelectDir.h"
#include "coursestudio/windows/DialogMessageBox.h"
#include "uikit/DialogTitle.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <utility>

using Tamrovel::Ui::U8;

namespace fs = std::filesystem;
using Logic = CCreateNodeFileWizardLogic;

namespace {

// Tells CreateTypePanel which wx control to make for a spec.
enum class Kind { Label, Edit, Button, Radio, Check, Choice };

// One control of the parameter group: its id, kind and text. Which create type shows it, and in
// which row, is the logic's (ControlsForType).
struct ControlSpec {
    // Matched against the ids in Logic::PlacedControl; a PlacedControl whose id is not in this
    // table gets no control.
    int nId;
    Kind kind;
    // UTF-8 label or button text; empty for edits and the choice, which get no text of their own.
    const char* text;
};

// The order here does not set the layout; entries are only looked up by id.
const ControlSpec kControls[] = {
    {1247, Kind::Label, "系统将创建一个空白网页，您可以在内部编辑器中象使用Word一样编辑它。"},
    {1092, Kind::Label, "请您选择文件(&F)"},
    {Logic::IDC_FILE_EDIT, Kind::Edit, ""},
    {Logic::IDC_FILE_BROWSE, Kind::Button, "浏览(&B)..."},
    {1237, Kind::Label, "说明"},
    {Logic::IDC_COMMENT, Kind::Edit, ""},
    {1223, Kind::Label, "请您选择要新建文件的类型，并设置是否另存为网页"},
    {Logic::IDC_WORD, Kind::Radio, "&Word"},
    {Logic::IDC_POWERPOINT, Kind::Radio, "&PowerPoint"},
    {Logic::IDC_EXCEL, Kind::Radio, "&Excel"},
    {Logic::IDC_WEB_PAGE, Kind::Check, "保存为网页格式(&H)"},
    {1224, Kind::Label, "请您选择站点所在的目录，并指定站点首页"},
    {1225, Kind::Label, "所在目录"},
    {Logic::IDC_SITE_FOLDER, Kind::Edit, ""},
    {Logic::IDC_SITE_BROWSE, Kind::Button, "浏览(&B)..."},
    {1094, Kind::Label, "站点首页(&H)"},
    {Logic::IDC_HOME_PAGE, Kind::Edit, ""},
    {Logic::IDC_HOME_BROWSE, Kind::Button, "浏览(&R)..."},
    {1095, Kind::Label, "请您输入外部链接地址(&L)"},
    {Logic::IDC_LINK_EDIT, Kind::Edit, ""},
    {1097, Kind::Label, "请您选择方正奥思导出的课件目录(&D)"},
    {Logic::IDC_COURSEWARE_FOLDER, Kind::Edit, ""},
    {Logic::IDC_COURSEWARE_BROWSE, Kind::Button, "浏览(&B)..."},
    {1248, Kind::Label, "新建视频，您可以录制PowerPoint授课实况。"},
    {1151, Kind::Label, "请您选择要导入的目录(&D)"},
    {Logic::IDC_IMPORT_FOLDER, Kind::Edit, ""},
    {Logic::IDC_IMPORT_BROWSE, Kind::Button, "浏览(&B)..."},
    {1233, Kind::Label, "只导入以下指定类型的文件："},
    {Logic::IDC_FILTER, Kind::Choice, ""},
    {Logic::IDC_CUSTOM_LABEL, Kind::Label, "设置自定义类型（例如.doc;.htm）："},
    {Logic::IDC_CUSTOM_FILTER, Kind::Edit, ""},
    {1188, Kind::Label, "请您设置站内链接地址(&H)"},
    {Logic::IDC_IN_SITE_EDIT, Kind::Edit, ""},
    {Logic::IDC_IN_SITE_BROWSE, Kind::Button, "设置(&B)..."},
};

// Linear search over kControls; nullptr when the id has no entry.
const ControlSpec* FindSpec(int id)
{
    for (const ControlSpec& spec : kControls) {
        if (spec.nId == id)
            return &spec;
    }
    return nullptr;
}

// The create types page 2 knows, in the order of page 1.
constexpr int kCreateTypes = 9;

// The Office kinds list the newer formats too: the conversion reads both.
constexpr const char* kOpenFileFilter =
    "所有文件(*.*)|*.*|Office文件(*.doc, *.docx, *.ppt, *.pptx, *.xls, *.xlsx)|*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx|"
    "Word 文件(*.doc, *.docx)|*.doc;*.docx|PowerPoint文件(*.ppt, *.pptx)|*.ppt;*.pptx|"
    "Excel文件(*.xls, *.xlsx)|*.xls;*.xlsx|HTML文件(*.htm, *.html)|*.htm;*.html";
constexpr const char* kHomePageFilter = "HTML文件(*.htm, *.html, *shtml)|*.htm;*.html;*.shtml|所有文件(*.*)|*.*";

}  // namespace

// chosenType is called on every activation and again at finish, so it always gives the first
// page's current choice. chooseInSiteLink may be empty, and then the in-site button does nothing.
// result is written only by a successful finish.
CCreateFileParamSetPropertyPage::CCreateFileParamSetPropertyPage(ChosenType chosenType,
                                                                 InSiteLinkChooser chooseInSiteLink,
                                                                 NodeFileParam& result)
    : CReusePropertyPage(IDD, "创建栏目文件－－参数设置"),
      m_chosenType(std::move(chosenType)),
      m_chooseInSiteLink(std::move(chooseInSiteLink)),
      m_result(result)
{
}

// The type panels must be built before the filters are filled, because m_pFilter is assigned
// inside CreateTypePanel when it makes the choice control.
bool CCreateFileParamSetPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    const int gap = page->FromDIP(8);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(gap);

    // The group holds one panel of rows per create type; the book is as large as the largest, so
    // the page keeps its size whichever type it shows.
    auto* group = new wxStaticBoxSizer(new wxStaticBox(page, 1091, U8("文件设置")), wxVERTICAL);
    // The book is a child of the static box, as controls placed in a wxStaticBoxSizer should be.
    m_pTypeBook = new wxSimplebook(group->GetStaticBox());
    for (int type = 0; type < kCreateTypes; ++type)
        m_pTypeBook->AddPage(CreateTypePanel(m_pTypeBook, type), wxString());
    group->Add(m_pTypeBook, 1, wxEXPAND | wxALL, gap);
    column->Add(group, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    // m_filterValues keeps the same order as the choice entries; GetFilterValue reads it by
    // selection index.
    for (const auto& [text, value] : Logic::ImportFilters()) {
        m_pFilter->Append(U8(text));
        m_filterValues.push_back(value);
    }
    m_pFilter->SetSelection(0);
    SetText(Logic::IDC_LINK_EDIT, "http://");

    auto* openGroup = new wxStaticBoxSizer(wxHORIZONTAL, page);
    wxStaticBox* openBox = openGroup->GetStaticBox();
    openGroup->Add(new wxCheckBox(openBox, Logic::IDC_NEW_WINDOW, U8("新窗口打开(&E)")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, gap);
    // The three radios take consecutive ids from IDC_OPEN_NORMAL, in the order normal, maximised,
    // full screen; UpdateOpenRadios and ReadInput rely on that order. wxRB_GROUP on the first
    // makes the three a group of their own.
    const char* openTexts[] = {"普通", "最大化", "全屏"};
    for (int i = 0; i < 3; ++i)
        openGroup->Add(new wxRadioButton(openBox, Logic::IDC_OPEN_NORMAL + i, U8(openTexts[i]), wxDefaultPosition,
                                         wxDefaultSize, i == 0 ? wxRB_GROUP : 0),
                       0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    column->Add(openGroup, 0, wxEXPAND | wxALL, gap);
    page->SetSizer(column);

    // The handlers are bound on the page by id, so they catch the command events that bubble up
    // from controls inside any of the nested type panels.
    page->Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateOpenRadios(); }, Logic::IDC_NEW_WINDOW);
    page->Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateCustomFilter(); }, Logic::IDC_FILTER);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseFile(); }, Logic::IDC_FILE_BROWSE);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseFolder(Logic::IDC_SITE_FOLDER, "请您选择导入目录"); },
        Logic::IDC_SITE_BROWSE);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseHomePage(); }, Logic::IDC_HOME_BROWSE);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseFolder(Logic::IDC_COURSEWARE_FOLDER, "请您选择方正奥思课件目录"); },
        Logic::IDC_COURSEWARE_BROWSE);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseFolder(Logic::IDC_IMPORT_FOLDER, "请您选择导入目录"); },
        Logic::IDC_IMPORT_BROWSE);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseInSiteLink(); }, Logic::IDC_IN_SITE_BROWSE);
    return true;
}

// This runs each time the page is entered, so a different type chosen on the first page shows its
// own controls. The new-window box is cleared on every entry, which disables the open radios,
// while the texts typed earlier stay.
bool CCreateFileParamSetPropertyPage::OnSetActive()
{
    ShowControlsOf(m_chosenType());
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(Logic::IDC_NEW_WINDOW)))
        box->SetValue(false);
    UpdateOpenRadios();
    UpdateCustomFilter();
    return CReusePropertyPage::OnSetActive();
}

// FindWindow searches all descendants, including the panels the book is not showing; nullptr when
// no window has the id.
wxWindow* CCreateFileParamSetPropertyPage::Control(int id) const
{
    return GetWindow()->FindWindow(id);
}

// Empty string when the id is missing or is not a text control.
std::string CCreateFileParamSetPropertyPage::Text(int id) const
{
    const auto* edit = dynamic_cast<const wxTextCtrl*>(Control(id));
    return edit ? edit->GetValue().utf8_string() : std::string();
}

void CCreateFileParamSetPropertyPage::SetText(int id, const std::string& text)
{
    // ChangeValue sets the text without sending a text-changed event.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(id)))
        edit->ChangeValue(U8(text));
}

// A radio button's state is tried first, then a check box's; false for any other or missing
// control.
bool CCreateFileParamSetPropertyPage::IsChecked(int id) const
{
    if (const auto* radio = dynamic_cast<const wxRadioButton*>(Control(id)))
        return radio->GetValue();
    const auto* box = dynamic_cast<const wxCheckBox*>(Control(id));
    return box && box->GetValue();
}

// Consecutive entries with the same nTop form one row, so ControlsForType must list the controls
// of a row together. For example, tops 10, 10, 30 give two rows, the first holding two controls. A
// top that comes back after a different one starts a new row.
wxWindow* CCreateFileParamSetPropertyPage::CreateTypePanel(wxWindow* parent, int createType)
{
    auto* panel = new wxPanel(parent);
    const int gap = panel->FromDIP(8);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    // Controls of one row share their place in the logic's table; a label that leads a row of
    // several controls takes the width of the widest such label, so that the fields line up.
    std::vector<std::vector<const ControlSpec*>> table;
    int lastTop = -1;
    for (const Logic::PlacedControl& placed : Logic::ControlsForType(createType)) {
        if (placed.nTop != lastTop)
            table.emplace_back();
        lastTop = placed.nTop;
        // An id missing from kControls is skipped silently, and its row can end up empty.
        if (const ControlSpec* spec = FindSpec(placed.nId))
            table.back().push_back(spec);
    }
    std::vector<wxStaticText*> leadingLabels;
    bool firstOfficeRadio = true;
    for (const auto& specs : table) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const ControlSpec* spec : specs) {
            wxWindow* control = nullptr;
            int proportion = 0;
            switch (spec->kind) {
            case Kind::Label: {
                auto* label = new wxStaticText(panel, spec->nId, U8(spec->text));
                // A label alone in a row wraps at 440 DIP. A label that leads a row of several
                // controls is kept for the common width set after the loop.
                if (specs.size() == 1)
                    label->Wrap(panel->FromDIP(440));
                else if (spec == specs.front())
                    leadingLabels.push_back(label);
                control = label;
                break;
            }
            case Kind::Edit:
                control = new wxTextCtrl(panel, spec->nId, wxString(), wxDefaultPosition,
                                         wxSize(panel->FromDIP(260), -1));
                proportion = 1;
                break;
            case Kind::Button:
                control = new wxButton(panel, spec->nId, U8(spec->text));
                break;
            case Kind::Radio:
                // Only the first radio made in this panel gets wxRB_GROUP, so every radio of the
                // panel joins one group.
                control = new wxRadioButton(panel, spec->nId, U8(spec->text), wxDefaultPosition, wxDefaultSize,
                                            firstOfficeRadio ? wxRB_GROUP : 0);
                firstOfficeRadio = false;
                break;
            case Kind::Check:
                control = new wxCheckBox(panel, spec->nId, U8(spec->text));
                break;
            case Kind::Choice:
                // If more than one panel listed IDC_FILTER, m_pFilter would hold the last choice
                // made.
                control = m_pFilter = new wxChoice(panel, spec->nId);
                proportion = 1;
                break;
            }
            const bool last = spec == specs.back();
            // Each control but the last of its row gets the gap on its right.
            row->Add(control, proportion, wxALIGN_CENTER_VERTICAL | (last ? 0 : wxRIGHT), gap);
            // Every control of every panel is collected here; ShowControlsOf hides and disables
            // them all before showing one type.
            m_typeControls.push_back(control);
        }
        rows->Add(row, 0, wxEXPAND | wxBOTTOM, gap);
    }
    int labelWidth = 0;
    for (wxStaticText* label : leadingLabels)
        labelWidth = std::max(labelWidth, label->GetBestSize().x);
    for (wxStaticText* label : leadingLabels)
        label->SetMinSize(wxSize(labelWidth, -1));
    if (createType == CreateOfficeDocument) {
        // No Office kind is chosen until the teacher picks one: a hidden radio holds the group's check.
        auto* none = new wxRadioButton(panel, wxID_ANY, wxString());
        none->Hide();
        none->SetValue(true);
    }
    panel->SetSizer(rows);
    return panel;
}

// Hidden controls are also disabled. For a type outside 0 to kCreateTypes-1 every control stays
// hidden and the book keeps its page.
void CCreateFileParamSetPropertyPage::ShowControlsOf(int createType)
{
    for (wxWindow* control : m_typeControls) {
        control->Hide();
        control->Disable();
    }
    for (const Logic::PlacedControl& placed : Logic::ControlsForType(createType)) {
        if (wxWindow* control = Control(placed.nId)) {
            control->Enable();
            control->Show();
        }
    }
    if (createType >= 0 && createType < kCreateTypes)
        m_pTypeBook->ChangeSelection(static_cast<size_t>(createType));
    GetWindow()->Layout();
}

// Empty string when there is no choice control or no selection.
std::string CCreateFileParamSetPropertyPage::GetFilterValue() const
{
    const int selection = m_pFilter ? m_pFilter->GetSelection() : wxNOT_FOUND;
    return selection >= 0 && selection < static_cast<int>(m_filterValues.size()) ? m_filterValues[selection] : "";
}

void CCreateFileParamSetPropertyPage::UpdateCustomFilter()
{
    // The custom filter is enabled only while the self-defining entry is chosen and the filter is
    // shown for the current type. Otherwise its text is cleared, so ReadInput hands on an empty
    // custom filter.
    const bool custom = GetFilterValue() == Logic::SelfDefining && Control(Logic::IDC_FILTER)->IsShown();
    Control(Logic::IDC_CUSTOM_LABEL)->Enable(custom);
    Control(Logic::IDC_CUSTOM_FILTER)->Enable(custom);
    if (!custom)
        SetText(Logic::IDC_CUSTOM_FILTER, "");
}

// The radios are enabled only while the new-window box is checked; their checked states are kept
// either way.
void CCreateFileParamSetPropertyPage::UpdateOpenRadios()
{
    const bool newWindow = IsChecked(Logic::IDC_NEW_WINDOW);
    for (int id : {Logic::IDC_OPEN_NORMAL, Logic::IDC_OPEN_MAXIMIZED, Logic::IDC_OPEN_FULL_SCREEN})
        Control(id)->Enable(newWindow);
}

// Every field is read whatever type is shown; which ones matter is decided by
// ValidateNodeFileParam.
NodeFileWizardInput CCreateFileParamSetPropertyPage::ReadInput() const
{
    NodeFileWizardInput input;
    input.nCreateType = m_chosenType();
    input.strOutsideFile = Text(Logic::IDC_FILE_EDIT);
    input.strComment = Text(Logic::IDC_COMMENT);
    const int officeRadios[] = {Logic::IDC_WORD, Logic::IDC_POWERPOINT, Logic::IDC_EXCEL};
    // The last checked Office radio wins. When none is checked, nOfficeType keeps the default from
    // NodeFileWizardInput.
    for (int kind = 0; kind < 3; ++kind) {
        if (IsChecked(officeRadios[kind]))
            input.nOfficeType = kind;
    }
    input.bSaveAsWebPage = IsChecked(Logic::IDC_WEB_PAGE);
    input.strSiteFolder = Text(Logic::IDC_SITE_FOLDER);
    input.strSiteHomePage = Text(Logic::IDC_HOME_PAGE);
    input.strLink = Text(Logic::IDC_LINK_EDIT);
    input.strCoursewareFolder = Text(Logic::IDC_COURSEWARE_FOLDER);
    input.strImportFolder = Text(Logic::IDC_IMPORT_FOLDER);
    input.strFilterValue = GetFilterValue();
    input.strCustomFilter = Text(Logic::IDC_CUSTOM_FILTER);
    // The field text and the link kept from the chooser are both handed to SiteLinkOfField, which
    // gives the link passed on.
    input.strInSiteLink = SiteLinkOfField(Text(Logic::IDC_IN_SITE_EDIT), m_strInSiteLink);
    // New window counts only when the box is both enabled and checked.
    input.bNewWindow = Control(Logic::IDC_NEW_WINDOW)->IsEnabled() && IsChecked(Logic::IDC_NEW_WINDOW);
    // nOpenRadio takes the index 0 to 2 of the checked open radio, following the id order from
    // IDC_OPEN_NORMAL.
    for (int i = 0; i < 3; ++i) {
        if (IsChecked(Logic::IDC_OPEN_NORMAL + i))
            input.nOpenRadio = i;
    }
    return input;
}

// Returning false keeps the wizard on this page and leaves m_result unchanged.
bool CCreateFileParamSetPropertyPage::_OnPageFinish()
{
    NodeFileWizardInput input = ReadInput();
    NodeFileParam param;
    const DialogMessage message = Logic::ValidateNodeFileParam(input, param);
    if (message) {
        // The validator takes the input by reference and may rewrite strOutsideFile; the field is
        // given that text before the message shows.
        SetText(Logic::IDC_FILE_EDIT, input.strOutsideFile);
        ShowDialogMessage(GetWindow(), message);
        return false;
    }
    m_result = param;
    return true;
}

void CCreateFileParamSetPropertyPage::BrowseFile()
{
    // No start folder is given, so the toolkit picks one.
    wxFileDialog dialog(GetWindow(), Tamrovel::Ui::FileDialogTitle("选择文件", wxFD_OPEN), wxString(), wxString(),
                        U8(kOpenFileFilter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        SetText(Logic::IDC_FILE_EDIT, dialog.GetPath().utf8_string());
}

void CCreateFileParamSetPropertyPage::BrowseHomePage()
{
    const std::string site = Text(Logic::IDC_SITE_FOLDER);
    // The home page must lie inside the site folder, so a site folder is asked for first, and the
    // file dialog starts in it.
    if (site.empty()) {
        ShowDialogMessage(GetWindow(),
                          {{"请您先选择站点目录", "提示", Tamrovel::MessageIcon::Information}, Logic::IDC_SITE_FOLDER});
        return;
    }
    wxFileDialog dialog(GetWindow(), Tamrovel::Ui::FileDialogTitle("选择首页", wxFD_OPEN), U8(site), wxString(),
                        U8(kHomePageFilter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string page = dialog.GetPath().utf8_string();
    // A page outside the site folder is refused and the field keeps its old text; the message
    // carries the id of the home-page field.
    if (!Logic::IsInsideFolder(site, page)) {
        ShowDialogMessage(GetWindow(), {{"首页不在站点目录内，请您重新选择", "提示", Tamrovel::MessageIcon::Information},
                                        Logic::IDC_HOME_PAGE});
        return;
    }
    SetText(Logic::IDC_HOME_PAGE, page);
}

void CCreateFileParamSetPropertyPage::BrowseFolder(int editId, const char* title)
{
    fs::path chosen;
    // The folder chooser starts from the folder already in the field; on cancel the field is left
    // as it was.
    if (SelectDir(chosen, GetWindow(), title, fs::path(Text(editId))))
        SetText(editId, chosen.string());
}

void CCreateFileParamSetPropertyPage::BrowseInSiteLink()
{
    std::string link = SiteLinkOfField(Text(Logic::IDC_IN_SITE_EDIT), m_strInSiteLink);
    // The chooser starts from the link the field stands for now. With no chooser, or when it is
    // cancelled, nothing changes.
    if (!m_chooseInSiteLink || !m_chooseInSiteLink(GetWindow(), link))
        return;
    // Shown as the link dialog shows it; the address itself is kept for as long as the text stays.
    m_strInSiteLink = link;
    SetText(Logic::IDC_IN_SITE_EDIT, ShownSiteLink(link));
}
