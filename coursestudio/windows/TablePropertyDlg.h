#pragma once
// The properties of a table to insert or change ("表格属性"). Rows and columns must be whole
// numbers; the other values are texts the editor puts into the table's attributes. Each colour
// line has a colour button beside it that shows the colour the line names and writes the colour
// chosen with it into the line.

#include <wx/dialog.h>

#include <string>
#include <utility>
#include <vector>

class wxColour;
class wxColourPickerCtrl;
class wxTextCtrl;

class CTablePropertyDlg : public wxDialog {
public:
    enum {
        IDC_ROWS = 1100,
        IDC_COLUMNS = 1101,
        IDC_WIDTH = 1102,
        IDC_SPACING = 1103,
        IDC_BORDER_COLOR = 1104,
        IDC_BORDER = 1105,
        IDC_PADDING = 1106,
        IDC_BACK_COLOR = 1107,
        IDC_PICK_BORDER = 1108,
        IDC_PICK_BACK = 1109
    };
    explicit CTablePropertyDlg(wxWindow* parent);

    bool TransferDataToWindow() override;
    // False (the dialog stays open) when rows or columns are not whole numbers from 1 to 1000.
    bool TransferDataFromWindow() override;

    int m_nRows = 2;
    int m_nColumns = 2;
    std::string m_strWidth = "50%";
    std::string m_strBorder = "1";
    std::string m_strCellSpacing = "0";
    std::string m_strCellPadding = "0";
    std::string m_strBorderColor;
    std::string m_strBackColor;

    wxColourPickerCtrl* Picker(int editId) const;
    // The colour a page's text names ("#ff0000", "ff0000", "red"); not IsOk() when it names none.
    static wxColour ColourOfText(const std::string& text);
    // What a picker shows while its line names no colour: a see-through colour, which GTK draws as
    // a checkerboard.
    static wxColour NoColour();

private:
    // The picker of the colour line shows the colour the line names.
    void ShowColour(int editId);
    wxTextCtrl* Edit(int id) const;
    // The six text values with their edits.
    std::vector<std::pair<int, std::string*>> TextFields();
};
