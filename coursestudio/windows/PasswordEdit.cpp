/*
 * Trims the typed password to what CChangePasswordDlgLogic::LimitPassword keeps, on every text
 * change.
 */
#include "coursestudio/windows/PasswordEdit.h"

#include "coursestudio/ChangePasswordDlgLogic.h"

CPasswordEdit::CPasswordEdit(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(200, -1), wxTE_PASSWORD)
{
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        const std::string typed = Text();
        const std::string kept = CChangePasswordDlgLogic::LimitPassword(typed);
        if (kept != typed) {
            // ChangeValue raises no new text event, so the trim does not run this handler again;
            // the caret then goes to the end.
            ChangeValue(wxString::FromUTF8(kept));
            SetInsertionPointEnd();
        }
        event.Skip();
    });
}
