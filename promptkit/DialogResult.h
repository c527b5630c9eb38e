#pragma once
// The answers of the library's modal dialogs and the wizard's button flags, as the programs know them.

namespace Tamrovel::Dialog::MFC {

enum DialogResult { IDOK = 1, IDCANCEL = 2, ID_WIZBACK = 12323, ID_WIZNEXT = 12324, ID_WIZFINISH = 12325 };

enum WizardButtons : unsigned long { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4, PSWIZB_DISABLEDFINISH = 8 };

// Colours given as 0x00BBGGRR.
using COLORREF = unsigned long;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16);
}

}  // namespace Tamrovel::Dialog::MFC
