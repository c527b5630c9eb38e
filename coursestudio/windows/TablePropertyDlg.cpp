/*
 * Builds the table dialog as a three-column grid: a label, an edit and, on the two colour lines, a
 * picker. The edits hold the values; each picker and its edit keep each other in step through two
 * bound handlers. Controls are found by id, so kFields, TextFields and the enum must name the same
 * ids.
 */
#include "coursestudio/windows/TablePropertyDlg.h"
#include "uikit/MessageBox.h"

#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// One grid line: the edit's id and its label; the array's order is the order of the lines.
struct Field {
    int id;
    const char* label;
};

constexpr Field kFields[] = {{CTablePropertyDlg::IDC_ROWS, "行数(&R)"},
                             {CTablePropertyDlg::IDC_COLUMNS, "列数(&C)"},
                             {CTablePropertyDlg::IDC_WIDTH, "表格宽度(&W)"},
                             {CTablePropertyDlg::IDC_BORDER, "表格边框(&B)"},
                             {CTablePropertyDlg::IDC_SPACING, "单元格间隔(&S)"},
                             {CTablePropertyDlg::IDC_PADDING, "单元格间距(&P)"},
                             {CTablePropertyDlg::IDC_BORDER_COLOR, "边框颜色(&D)"},
                             {CTablePropertyDlg::IDC_BACK_COLOR, "背景颜色(&G)"}};

// Trims both ends first: " 12 " gives 12, while "0", "1001" or "abc" fail and leave value as it
// was.
bool ReadCount(wxString text, int& value)
{
    long number = 0;
    if (!text.Trim().Trim(false).ToLong(&number) || number < 1 || number > 1000)
        return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

CTablePropertyDlg::CTablePropertyDlg(wxWindow* parent) : wxDialog(parent, 281, wxString::FromUTF8("表格属性"))
{
    // Three columns, so each line must add exactly three items; lines without a picker fill the
    // third cell with a spacer.
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    for (const Field& field : kFields) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(field.label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, field.id, wxEmptyString, wxDefaultPosition, wxSize(120, -1)));
        if (field.id == IDC_BORDER_COLOR || field.id == IDC_BACK_COLOR) {
            // The picker shows the colour its line names and writes the colour chosen into it.
            auto* picker = new wxColourPickerCtrl(this, field.id == IDC_BORDER_COLOR ? IDC_PICK_BORDER : IDC_PICK_BACK,
                                                  NoColour());
            grid->Add(picker, 0, wxALIGN_CENTER_VERTICAL);
            picker->Bind(wxEVT_COLOURPICKER_CHANGED, [this, field](wxColourPickerEvent& event) {
                // ChangeValue sends no text event, so writing the picked colour does not run
                // ShowColour again; red is written as "#FF0000".
                Edit(field.id)->ChangeValue(event.GetColour().GetAsString(wxC2S_HTML_SYNTAX));
            });
            Edit(field.id)->Bind(wxEVT_TEXT, [this, field](wxCommandEvent& event) {
                ShowColour(field.id);
                // Skipped so any other text handler of the edit still runs.
                event.Skip();
            });
        } else {
            grid->AddSpacer(0);
        }
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, 8);
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
}

std::vector<std::pair<int, std::string*>> CTablePropertyDlg::TextFields()
{
    return {{IDC_WIDTH, &m_strWidth},
            {IDC_BORDER, &m_strBorder},
            {IDC_SPACING, &m_strCellSpacing},
            {IDC_PADDING, &m_strCellPadding},
            {IDC_BORDER_COLOR, &m_strBorderColor},
            {IDC_BACK_COLOR, &m_strBackColor}};
}

wxTextCtrl* CTablePropertyDlg::Edit(int id) const
{
    return static_cast<wxTextCtrl*>(FindWindow(id));
}

wxColourPickerCtrl* CTablePropertyDlg::Picker(int editId) const
{
    return static_cast<wxColourPickerCtrl*>(FindWindow(editId == IDC_BORDER_COLOR ? IDC_PICK_BORDER : IDC_PICK_BACK));
}

void CTablePropertyDlg::ShowColour(int editId)
{
    const wxColour colour = ColourOfText(Edit(editId)->GetValue().utf8_string());
    // A line that names no colour, empty or not, shows the see-through colour.
    Picker(editId)->SetColour(colour.IsOk() ? colour : NoColour());
}

wxColour CTablePropertyDlg::ColourOfText(const std::string& text)
{
    wxString value = wxString::FromUTF8(text).Trim().Trim(false);
    // A page may name a colour by its six digits alone, as browsers read it.
    if (value.length() == 6 && value.find_first_not_of("0123456789abcdefABCDEF") == wxString::npos)
        value = "#" + value;
    wxColour colour;
    // An empty line is turned away before Set is tried.
    if (value.empty() || !colour.Set(value))
        return wxColour();
    return colour;
}

wxColour CTablePropertyDlg::NoColour()
{
    return wxColour(255, 255, 255, wxALPHA_TRANSPARENT);
}

bool CTablePropertyDlg::TransferDataToWindow()
{
    Edit(IDC_ROWS)->ChangeValue(wxString::Format("%d", m_nRows));
    Edit(IDC_COLUMNS)->ChangeValue(wxString::Format("%d", m_nColumns));
    // Rows and columns are ints and not part of TextFields, so they are written on their own.
    for (auto [id, value] : TextFields())
        Edit(id)->ChangeValue(wxString::FromUTF8(*value));
    // Filling the edits with ChangeValue fired no text events, so the pickers are set here by
    // hand.
    ShowColour(IDC_BORDER_COLOR);
    ShowColour(IDC_BACK_COLOR);
    return true;
}

bool CTablePropertyDlg::TransferDataFromWindow()
{
    int rows = 0, columns = 0;
    if (!ReadCount(Edit(IDC_ROWS)->GetValue(), rows) || !ReadCount(Edit(IDC_COLUMNS)->GetValue(), columns)) {
        // Both counts are checked before any member changes, so a refused OK leaves every value as
        // it was.
        Tamrovel::Ui::ShowMessage(this, {"请输入一个整数。", "表格属性", Tamrovel::MessageIcon::Warning});
        return false;
    }
    m_nRows = rows;
    m_nColumns = columns;
    for (auto [id, value] : TextFields())
        *value = Edit(id)->GetValue().utf8_string();
    return true;
}
