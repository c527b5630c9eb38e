#pragma once
// Page 4 of the new-course wizard, "新建课程向导－选择课程模板": the installed site templates with
// their icons, the page previews of the chosen one and the arrows that step through them.

#include "promptkit/ReusePropertyPage.h"

#include <string>
#include <vector>

class CCreateProjectWizard;
class CTemplatePicture;
class wxBitmapButton;
class wxChoice;
class wxListCtrl;

class CSelectCourseTempletePropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 149, IDC_LIST = 1050, IDC_PAGES = 1051, IDC_PICTURE = 1053, IDC_PREV = 1174, IDC_NEXT = 1175 };

    explicit CSelectCourseTempletePropertyPage(CCreateProjectWizard& wizard);

    bool OnInitDialog() override;
    const std::string& GetTemplate() const { return m_strTemplate; }
    // The template selected in the list ("" for none).
    std::string GetSelectedName() const;
    // Selects the template's line as a click would.
    void SelectTemplate(int line);
    // Moves one page entry, as the arrow buttons do.
    void OnPrevPage();
    void OnNextPage();
    CTemplatePicture& Picture() { return *m_pPicture; }

protected:
    bool _OnPageNext() override;

private:
    void OnTemplateChanged();
    void FillPageCombo(const std::string& name);
    void ShowPreview();
    void UpdateArrowButtons();

    CCreateProjectWizard& m_wizard;
    std::vector<std::string> m_names;
    std::string m_strTemplate;
    wxListCtrl* m_pList = nullptr;
    wxChoice* m_pPages = nullptr;
    CTemplatePicture* m_pPicture = nullptr;
    wxBitmapButton* m_pPrev = nullptr;
    wxBitmapButton* m_pNext = nullptr;
};
