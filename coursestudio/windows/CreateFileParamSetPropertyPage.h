#pragma once
// Page 2 of the new-section-file wizard, "创建栏目文件－－参数设置": the controls of the create
// type chosen on page 1, the new-window choice, and the checks of Finish.

#include "coursestudio/CreateNodeFileWizardLogic.h"
#include "promptkit/ReusePropertyPage.h"

#include <string>
#include <vector>

class CCreateNodeFileWizard;
class wxChoice;
class wxSimplebook;

class CCreateFileParamSetPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 365 };

    explicit CCreateFileParamSetPropertyPage(CCreateNodeFileWizard& wizard);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    // What the controls hold now.
    NodeFileWizardInput ReadInput() const;
    // The value of the filter combo's selection (CComboBoxStringValue::GetItemValue).
    std::string GetFilterValue() const;

protected:
    bool _OnPageFinish() override;

private:
    // The rows of one create type's controls, in a panel of the group's book.
    wxWindow* CreateTypePanel(wxWindow* parent, int createType);
    void ShowControlsOf(int createType);
    void UpdateCustomFilter();
    void UpdateOpenRadios();
    void BrowseFile();
    void BrowseHomePage();
    void BrowseFolder(int editId, const char* title);
    void BrowseInSiteLink();
    wxWindow* Control(int id) const;
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    bool IsChecked(int id) const;

    CCreateNodeFileWizard& m_wizard;
    wxSimplebook* m_pTypeBook = nullptr;
    wxChoice* m_pFilter = nullptr;
    std::vector<std::string> m_filterValues;
    // Every control that belongs to one create type (the open-type group is not among them).
    std::vector<wxWindow*> m_typeControls;
};
