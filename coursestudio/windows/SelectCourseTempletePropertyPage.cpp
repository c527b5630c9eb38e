/*
 * Wizard page that lists the site templates with their icons and previews a template's pages.
 * Selecting a template refills the page choice: the whole-preview entry comes first, then the
 * template's own pages. Changing the choice, or pressing an arrow button, reloads the picture and
 * updates the arrows. m_names and the list rows share indices, and each row's image index equals
 * its row. Next needs a selected template and stores its name in m_strTemplate.
 */
#include "coursestudio/windows/SelectCourseTempletePropertyPage.h"

#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/TemplatePicture.h"
#include "coursestudio/windows/WizardPageColumn.h"
#include "uikit/WxText.h"
#include "coursestore/AppInfo.h"
#include "coursestore/SiteTemplates.h"
#include "uikit/MessageBox.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using Tamrovel::Ui::U8;

CSelectCourseTempletePropertyPage::CSelectCourseTempletePropertyPage(CCreateProjectWizard& wizard)
    : CReusePropertyPage(IDD, "新建课程向导－选择课程模板"),
      m_wizard(wizard)
{
}

bool CSelectCourseTempletePropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    wxBoxSizer* sizer = StartWizardPage(page);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    // With single selection, GetNextItem from -1 finds at most one selected row.
    m_pList = new wxListCtrl(page, IDC_LIST, wxDefaultPosition, page->FromDIP(wxSize(150, 260)),
                             wxLC_LIST | wxLC_SINGLE_SEL);
    columns->Add(m_pList, 0, wxEXPAND | wxRIGHT, 8);
    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, U8("预    览")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pPages = new wxChoice(page, IDC_PAGES, wxDefaultPosition, page->FromDIP(wxSize(160, -1)));
    row->Add(m_pPages, 1, wxRIGHT, 6);
    m_pPrev = new wxBitmapButton(page, IDC_PREV, wxArtProvider::GetBitmap(wxART_GO_BACK, wxART_BUTTON));
    m_pNext = new wxBitmapButton(page, IDC_NEXT, wxArtProvider::GetBitmap(wxART_GO_FORWARD, wxART_BUTTON));
    row->Add(m_pPrev, 0, wxRIGHT, 2);
    row->Add(m_pNext);
    right->Add(row, 0, wxEXPAND | wxBOTTOM, 6);
    m_pPicture = new CTemplatePicture(page, IDC_PICTURE, wxDefaultPosition, page->FromDIP(wxSize(320, 230)));
    right->Add(m_pPicture, 1, wxEXPAND);
    columns->Add(right, 1, wxEXPAND);
    sizer->Add(columns, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    const CSiteTemplates templates = m_wizard.GetAppInfo().GetSiteTemplates();
    templates.GetTemplateNames(m_names);
    // The mask flag is on, so the black mask colour set on each icon is drawn as transparent.
    auto* images = new wxImageList(18, 18, true);
    for (const std::string& name : m_names) {
        // wxLogNull keeps wx from reporting a missing or unreadable icon file while this object
        // lives, for one loop pass.
        wxLogNull quiet;
        wxImage icon(U8(templates.GetIconPath(name).string()), wxBITMAP_TYPE_BMP);
        // A loaded icon is scaled to the 18 by 18 of the image list. A failed one becomes a new
        // image, all black with black as its mask, so it draws as nothing but row i still has
        // image i.
        if (icon.IsOk()) {
            icon.SetMaskColour(0, 0, 0);
            icon.Rescale(18, 18);
        } else {
            icon = wxImage(18, 18);
            icon.SetMaskColour(0, 0, 0);
        }
        images->Add(wxBitmap(icon));
    }
    // AssignImageList passes ownership of the image list to the list control.
    m_pList->AssignImageList(images, wxIMAGE_LIST_SMALL);
    for (size_t i = 0; i < m_names.size(); ++i)
        m_pList->InsertItem(static_cast<long>(i), U8(m_names[i]), static_cast<int>(i));

    page->Bind(
        wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnTemplateChanged(); }, IDC_LIST);
    page->Bind(
        wxEVT_CHOICE,
        [this](wxCommandEvent&) {
            ShowPreview();
            UpdateArrowButtons();
        },
        IDC_PAGES);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnPrevPage(); }, IDC_PREV);
    page->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnNextPage(); }, IDC_NEXT);

    // FillPageCombo is called directly for the first template. With no templates the choice stays
    // empty, its selection is -1, the picture is cleared and both arrows are disabled.
    if (!m_names.empty()) {
        m_pList->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        FillPageCombo(m_names[0]);
    }
    ShowPreview();
    UpdateArrowButtons();
    return true;
}

std::string CSelectCourseTempletePropertyPage::GetSelectedName() const
{
    const long line = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // No selected row gives an empty name, which every caller here takes to mean no template.
    return line < 0 ? std::string() : m_names[static_cast<size_t>(line)];
}

void CSelectCourseTempletePropertyPage::SelectTemplate(int line)
{
    // The row is selected, then OnTemplateChanged is called directly, so the page choice and
    // preview follow at once.
    m_pList->SetItemState(line, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    OnTemplateChanged();
}

void CSelectCourseTempletePropertyPage::OnTemplateChanged()
{
    const std::string name = GetSelectedName();
    if (name.empty())
        return;
    FillPageCombo(name);
    ShowPreview();
    UpdateArrowButtons();
}

void CSelectCourseTempletePropertyPage::FillPageCombo(const std::string& name)
{
    m_pPages->Clear();
    // Entry 0 is always the whole preview; entries from 1 on are the page names in the order
    // GetPageNames returns them.
    m_pPages->Append(U8(CreateProjectText::WholePreview));
    std::vector<std::string> pages;
    m_wizard.GetAppInfo().GetSiteTemplates().GetPageNames(name, pages);
    for (const std::string& pageName : pages)
        m_pPages->Append(U8(pageName));
    m_pPages->SetSelection(0);
}

void CSelectCourseTempletePropertyPage::ShowPreview()
{
    const std::string name = GetSelectedName();
    // The selected entry's index and its text both go with the template name to
    // TemplatePreviewPath.
    const int entry = m_pPages->GetSelection();
    // A missing preview leaves the picture empty, without a message.
    if (name.empty() || !m_pPicture->Load(TemplatePreviewPath(m_wizard.GetAppInfo().GetSiteTemplates(), name, entry,
                                                              m_pPages->GetStringSelection().utf8_string())))
        m_pPicture->Clear();
}

void CSelectCourseTempletePropertyPage::UpdateArrowButtons()
{
    const int entry = m_pPages->GetSelection();
    m_pPrev->Enable(entry > 0);
    // Take the whole preview plus two pages, which is a count of 3: at entry 0 only Next is
    // enabled, at entry 1 both are, at entry 2 only Prev is, and at entry -1 neither is.
    m_pNext->Enable(entry >= 0 && entry + 1 < static_cast<int>(m_pPages->GetCount()));
}

void CSelectCourseTempletePropertyPage::OnPrevPage()
{
    // SetSelection raises no wxEVT_CHOICE, so the preview and the arrows are refreshed here by
    // hand.
    if (m_pPages->GetSelection() > 0)
        m_pPages->SetSelection(m_pPages->GetSelection() - 1);
    ShowPreview();
    UpdateArrowButtons();
}

void CSelectCourseTempletePropertyPage::OnNextPage()
{
    // At the last entry the selection stays put, and the preview is reloaded unchanged.
    if (m_pPages->GetSelection() + 1 < static_cast<int>(m_pPages->GetCount()))
        m_pPages->SetSelection(m_pPages->GetSelection() + 1);
    ShowPreview();
    UpdateArrowButtons();
}

bool CSelectCourseTempletePropertyPage::_OnPageNext()
{
    const std::string name = GetSelectedName();
    // With no template selected, a warning shows and the wizard stays on this page.
    if (name.empty()) {
        Tamrovel::Ui::ShowMessage(GetWindow(),
                                  {CreateProjectText::SelectTemplate, "警告", Tamrovel::MessageIcon::Warning});
        return false;
    }
    m_strTemplate = name;
    return true;
}
