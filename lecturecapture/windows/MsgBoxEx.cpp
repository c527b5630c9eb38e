#include "lecturecapture/windows/MsgBoxEx.h"

#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
// After msgdlg.h, which declares the generic box's base.
#include <wx/generic/msgdlgg.h>

namespace Tamrovel::Recorder {

namespace {

ScreenRect ToScreenRect(const wxRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

// The generic box, because it can be placed: GTK's own box only centres on its top-level parent.
class CCentredMessageBox : public wxGenericMessageDialog {
public:
    CCentredMessageBox(wxWindow* owner, const wxString& prompt, const wxString& title, long style)
        : wxGenericMessageDialog(owner ? wxGetTopLevelParent(owner) : nullptr, prompt, title, style),
          m_owner(owner)
    {
    }

protected:
    void DoCentre(int direction) override
    {
        if (!m_owner) {
            wxGenericMessageDialog::DoCentre(direction);
            return;
        }
        const int index = wxDisplay::GetFromWindow(m_owner);
        const wxRect display = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
        const wxSize size = GetSize();
        const ScreenRect box = CMsgBoxExLogic::CentreOver(ToScreenRect(m_owner->GetScreenRect()), size.x, size.y,
                                                          ToScreenRect(display));
        Move(box.x, box.y);
    }

private:
    wxWindow* m_owner;
};

long StyleOf(int buttons)
{
    long style = wxCENTRE;
    switch (buttons & 7) {
    case vbOKCancel:
        style |= wxOK | wxCANCEL;
        break;
    case vbYesNo:
        style |= wxYES_NO;
        break;
    default:
        style |= wxOK;
        break;
    }
    switch (buttons & 0x70) {
    case vbCritical:
        style |= wxICON_ERROR;
        break;
    case vbQuestion:
        style |= wxICON_QUESTION;
        break;
    case vbExclamation:
        style |= wxICON_WARNING;
        break;
    case vbInformation:
        style |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    return style;
}

}  // namespace

int MsgBoxEx(wxWindow* owner, const std::string& prompt, int buttons, const std::string& title,
             const std::vector<std::string>& captions)
{
    const long style = StyleOf(buttons);
    CCentredMessageBox box(owner, wxString::FromUTF8(prompt), wxString::FromUTF8(title), style);
    auto caption = [&](size_t i) { return wxString::FromUTF8(captions[i]); };
    if ((style & wxYES_NO) && !captions.empty())
        box.SetYesNoLabels(caption(0), captions.size() > 1 ? caption(1) : wxString(_("No")));
    else if ((style & wxCANCEL) && !captions.empty())
        box.SetOKCancelLabels(caption(0), captions.size() > 1 ? caption(1) : wxString(_("Cancel")));
    else if (!captions.empty())
        box.SetOKLabel(caption(0));
    switch (box.ShowModal()) {
    case wxID_YES:
        return vbYes;
    case wxID_NO:
        return vbNo;
    case wxID_OK:
        return vbOK;
    default:
        return (style & wxYES_NO) ? vbNo : vbCancel;
    }
}

}  // namespace Tamrovel::Recorder
